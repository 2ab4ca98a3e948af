/*
 * Serves HTTP on one epoll loop thread with a pool of workers. The loop accepts, reads, parses and
 * writes; a parsed request goes to a worker, or is answered on the loop when onLoop_ says so, and
 * its reply returns through the shared outbox. A connection moves from Reading to Working to
 * Writing, then back to Reading or on to Closing. Connections and deadlines belong to the loop
 * thread, while the job queue and outbox have their own mutexes. bind() must come before run(),
 * and stop() makes run() drain and return.
 */
#include "server/HttpFront.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace t2::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kDiscardPerEvent = 64 * 1024; // a closing client's input, then other sockets' turn
// The listener is level-triggered, so a backlog beyond this many is reported again on the next
// turn, after other sockets have been served.
constexpr int kAcceptPerEvent = 256;

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

// Content-Length gives the body's size even with headOnly, as a HEAD reply describes the body it
// leaves out.
std::string formatReply(const HttpResponse& r, bool keepAlive, bool headOnly) {
    std::string out;
    out.reserve(128 + r.body.size());
    out.append("HTTP/1.1 ").append(std::to_string(r.status)).append(" ").append(reason(r.status));
    out.append("\r\nContent-Type: ").append(r.contentType);
    out.append("\r\nContent-Length: ").append(std::to_string(r.body.size()));
    out.append(keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
    if (!headOnly) out.append(r.body);
    return out;
}

// Changes ASCII letters alone, so the result does not depend on the locale.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The token must be given in lower case, as just the list is lowered. In "Keep-Alive, Close" the
// pieces are compared as "keep-alive" and "close"; a piece must match whole.
bool hasToken(std::string_view list, std::string_view token) {
    const std::string l = lower(list);
    std::size_t start = 0;
    while (start <= l.size()) {
        const auto comma = std::min(l.find(',', start), l.size());
        if (trim(std::string_view(l).substr(start, comma - start)) == token) return true;
        start = comma + 1;
    }
    return false;
}

std::string peerAddress(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        // An IPv4 client on an IPv6 socket is written in plain IPv4 form, from the last four of
        // the sixteen bytes. This way it shares one per-address count and can match trustedProxy.
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        }
    }
    return text;
}

// The client a proxy names: the last entry of X-Forwarded-For, the one the proxy itself saw.
std::string forwardedClient(std::string_view header) {
    const auto comma = header.rfind(',');
    const std::string_view last = trim(comma == std::string_view::npos ? header : header.substr(comma + 1));
    // An empty result makes tryParse() keep the socket's own peer as the client.
    if (last.empty() || last.size() > INET6_ADDRSTRLEN) return {};
    for (char c : last)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' || c == ':'))
            return {};
    return std::string(last);
}

} // namespace

HttpFront::HttpFront(FrontOptions options, Handler handler, OnLoop onLoop)
    : options_(std::move(options)), handler_(std::move(handler)), onLoop_(std::move(onLoop)) {
    // Without a worker, queued jobs would wait for good; a connection limit of zero would turn
    // every client away.
    options_.workers = std::max(1, options_.workers);
    options_.maxPerAddress = std::max(1, options_.maxPerAddress);
    options_.maxConnections = std::max(1, options_.maxConnections);
}

HttpFront::~HttpFront() {
    {
        // Reply callbacks may outlive this object, since they hold the outbox and not the front.
        // Once closed is set, put() drops what they bring, and the wake descriptor is closed with
        // the outbox's last holder.
        std::lock_guard lock(outbox_->mutex);
        outbox_->closed = true;
    }
    for (auto& [fd, c] : connections_) close(fd);
    if (listenFd_ >= 0) close(listenFd_);
    if (epollFd_ >= 0) close(epollFd_);
}

HttpFront::Outbox::~Outbox() {
    if (wakeFd >= 0) close(wakeFd);
}

void HttpFront::Outbox::put(Done d) {
    std::lock_guard lock(mutex);
    if (closed) return;
    // Three replies put before the loop collects them cost one write to the eventfd. The test and
    // the push share the lock with collectReplies(), so a reply cannot slip in behind a swap
    // unannounced.
    const bool wakeLoop = done.empty(); // else the loop has been roused already
    done.push_back(std::move(d));
    if (wakeLoop) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = write(wakeFd, &one, sizeof one);
    }
}

int HttpFront::bind() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string where = options_.host + ":" + std::to_string(options_.port);
    if (getaddrinfo(options_.host.c_str(), std::to_string(options_.port).c_str(), &hints, &found) != 0 || !found)
        throw std::runtime_error("cannot resolve " + options_.host);
    std::string why = "no address";
    // Takes the first resolved address that can be both bound and listened on; the last bind or
    // listen failure is kept for the error text.
    for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 4096) == 0) {
            listenFd_ = fd;
        } else {
            why = std::strerror(errno);
            close(fd);
        }
    }
    freeaddrinfo(found);
    if (listenFd_ < 0) throw std::runtime_error("cannot listen on " + where + ": " + why);

    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks the socket for its real port, because with port 0 the system picks one and the caller
    // learns it from the return value.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
    const int port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                       : reinterpret_cast<sockaddr_in&>(bound).sin_port);

    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    outbox_->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || outbox_->wakeFd < 0) throw std::runtime_error("cannot set up the event loop");
    for (int fd : {listenFd_, outbox_->wakeFd}) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &e);
    }
    return port;
}

void HttpFront::wake() {
    std::lock_guard lock(outbox_->mutex);
    if (outbox_->wakeFd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto ignored = write(outbox_->wakeFd, &one, sizeof one);
}

void HttpFront::stop() {
    // The flag is set before the wake-up, so the loop sees it when it comes round.
    stopping_ = true;
    wake();
}

// Blocks until a stop has drained, returning true, or until epoll_wait fails, returning false. It
// works once per object: the listener and the job queue are closed on the way out after a stop.
bool HttpFront::run() {
    if (epollFd_ < 0) throw std::runtime_error("run() before bind()");
    for (int i = 0; i < options_.workers; ++i)
        workers_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "t2-worker");
            workerLoop();
        });

    bool draining = false, failed = false;
    Clock::time_point drainUntil;
    epoll_event events[256];
    for (;;) {
        if (stopping_ && !draining) {
            draining = true;
            // Requests already being worked on or written get at most this long to finish.
            // Connections still reading are closed at once, and those in Closing are not waited
            // for.
            drainUntil = Clock::now() + options_.requestTimeout;
            epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
            close(listenFd_);
            listenFd_ = -1;
            // The descriptors are gathered first because closeConnection() erases from the map
            // this loop walks.
            std::vector<int> waiting;
            for (auto& [fd, c] : connections_)
                if (c.state == State::Reading) waiting.push_back(fd);
            for (int fd : waiting) closeConnection(fd);
        }
        if (draining) {
            const bool busy = std::any_of(connections_.begin(), connections_.end(), [](const auto& entry) {
                return entry.second.state == State::Working || entry.second.state == State::Writing;
            });
            if (!busy || Clock::now() > drainUntil) break;
        }

        int timeoutMs = 100;
        if (!deadlines_.empty()) {
            // Sleeps until the nearest deadline but no longer than 100 ms, so drain and accept
            // pauses are looked at too. A deadline 30 ms away gives 30, one already past gives 0.
            // Rounding up avoids waking just before it.
            const auto until = std::chrono::ceil<std::chrono::milliseconds>(deadlines_.front().first - Clock::now());
            timeoutMs = static_cast<int>(std::clamp<std::int64_t>(until.count(), 0, timeoutMs));
        }
        const int n = epoll_wait(epollFd_, events, 256, timeoutMs);
        // After EINTR n is -1, so the event loop below is skipped and the housekeeping still runs.
        if (n < 0 && errno != EINTR) {
            failed = true;
            break;
        }
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            const std::uint32_t ev = events[i].events;
            if (fd == listenFd_) {
                accept();
                continue;
            }
            if (fd == outbox_->wakeFd) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto ignored = read(fd, &count, sizeof count);
                collectReplies();
                continue;
            }
            // An earlier event of this batch may have closed this connection.
            const auto it = connections_.find(fd);
            if (it == connections_.end()) continue;
            Connection& c = it->second;
            // Neither direction works any more, so no reply could be delivered. If a worker still
            // has the request, collectReplies() later drops its answer.
            if (ev & (EPOLLERR | EPOLLHUP)) {
                closeConnection(fd);
                continue;
            }
            // Copied because onReadable() may erase the connection and leave c dangling.
            const std::uint64_t id = c.id;
            if (ev & (EPOLLIN | EPOLLRDHUP)) {
                if (c.state == State::Reading || c.state == State::Closing) onReadable(c);
                else c.unread = true; // read once the reply is out
            }
            if (ev & EPOLLOUT) {
                const auto again = connections_.find(fd); // reading may have closed it, or written
                if (again != connections_.end() && again->second.id == id && again->second.state == State::Writing)
                    onWritable(again->second);
            }
        }
        // Jobs parsed during the whole batch go over under one lock.
        handOver();
        collectReplies(); // the ones answered on the loop itself in this turn
        expire();
        if (acceptPaused_ && listenFd_ >= 0 && Clock::now() >= acceptResume_) {
            acceptPaused_ = false;
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.fd = listenFd_;
            // Setting the events again reports a waiting backlog on the next epoll_wait.
            epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &e);
        }
    }

    handOver();
    {
        // Set under the lock so that a worker between testing its condition and falling asleep
        // cannot miss it. Workers finish the jobs still queued before they leave, but replies put
        // from here on are not sent.
        std::lock_guard lock(jobsMutex_);
        jobsClosed_ = true;
    }
    jobsReady_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
    std::vector<int> open;
    for (auto& [fd, c] : connections_) open.push_back(fd);
    for (int fd : open) closeConnection(fd);
    return !failed;
}

void HttpFront::accept() {
    for (int i = 0; i < kAcceptPerEvent; ++i) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of sockets: stop accepting for a moment instead of spinning on the backlog.
                acceptPaused_ = true;
                acceptResume_ = Clock::now() + std::chrono::milliseconds(100);
                // With no events set the listener stays registered yet silent; run() arms it again
                // after the pause.
                epoll_event e{};
                e.data.fd = listenFd_;
                epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &e);
                return;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            continue; // the client gave up before we took it
        }
        std::string peer = peerAddress(address);
        // Many clients share the proxy's address, so it is left out of the per-address count.
        // closeConnection() must use the same test, or the counts would drift.
        const bool fromProxy = !options_.trustedProxy.empty() && peer == options_.trustedProxy;
        if (static_cast<int>(connections_.size()) >= options_.maxConnections ||
            (!fromProxy && perAddress_[peer] >= options_.maxPerAddress)) {
            // The lookup above created a zero entry for a new address; removing it keeps the map
            // to addresses with open connections.
            if (!fromProxy && perAddress_[peer] == 0) perAddress_.erase(peer);
            close(fd);
            continue;
        }
        if (!fromProxy) ++perAddress_[peer];
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection& c = connections_[fd];
        c.fd = fd;
        // The system reuses descriptor numbers, so deadlines and replies carry this id as well, to
        // tell a later connection from an earlier one on the same number.
        c.id = nextId_++;
        c.peer = std::move(peer);
        // Registered once, edge-triggered, for as long as the socket lives: the loop is told when
        // something changes and keeps track itself of what it has left unread.
        epoll_event e{};
        e.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        e.data.fd = fd;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &e);
        c.unread = true; // a request may have come with the connection
        waitForRequest(c);
    }
}

// May parse, refuse and close before it returns, so callers must not touch c afterwards. c.in is
// kept, as it can already hold the next request.
void HttpFront::waitForRequest(Connection& c) {
    c.state = State::Reading;
    c.out.clear();
    c.sent = 0;
    // One limit covers both the idle wait and the whole request; arriving bytes do not extend it.
    c.deadline = Clock::now() + options_.requestTimeout;
    deadlines_.push_back({c.deadline, {c.fd, c.id}});
    // A request may have come right behind the last one, read already or still in the socket.
    if (c.unread) onReadable(c);
    else finishReading(c);
}

// Tries the buffered bytes, then closes a connection whose client has finished sending without
// completing a request. If a whole request was found the state is no longer Reading, and its reply
// still goes out.
void HttpFront::finishReading(Connection& c) {
    const int fd = c.fd;
    const std::uint64_t id = c.id;
    if (!c.in.empty()) tryParse(c); // may refuse, write and close: look the connection up again
    const auto it = connections_.find(fd);
    if (it != connections_.end() && it->second.id == id && it->second.peerDone && it->second.state == State::Reading)
        closeConnection(fd);
}

void HttpFront::onReadable(Connection& c) {
    const int fd = c.fd;
    // At this size tryParse() cannot ask for more: either a limit is broken and it refuses, or the
    // request is complete. With limits of 8000 and 1000 the cap is 9001, one byte over the largest
    // request. That matters because bytes left in the socket raise no new edge by themselves.
    const std::size_t cap = options_.maxHeaderBytes + options_.maxBodyBytes + 1;
    c.unread = true;
    // Bytes count towards this limit in the Closing state alone; after four full chunks the rest
    // waits for the next event or the deadline.
    for (std::size_t discarded = 0; discarded < kDiscardPerEvent;) {
        char buffer[kReadChunk];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            // The client has sent all it will: a whole request already read still gets its reply.
            if (c.state == State::Closing) return closeConnection(fd);
            c.peerDone = true;
            c.unread = false;
            break;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return closeConnection(fd);
            c.unread = false;
            break;
        }
        if (c.state == State::Closing) {
            discarded += static_cast<std::size_t>(n); // only waiting for the client to go
            continue;
        }
        c.in.append(buffer, static_cast<std::size_t>(n));
        // Less than asked for: the socket is empty now, and new bytes bring a new event.
        if (static_cast<std::size_t>(n) < sizeof buffer) {
            c.unread = false;
            break;
        }
        if (c.in.size() >= cap) break; // too much for one request: refused below, the rest unread
    }
    if (c.state == State::Reading) finishReading(c);
}

// Starts from the first byte on each call and stores nothing until a request is complete, so a
// partial one just returns. The views point into c.in, which refuse() clears; every refusal
// therefore returns at once.
void HttpFront::tryParse(Connection& c) {
    const std::string_view in = c.in;
    const auto lineEnd = in.find("\r\n");
    // An unfinished line is measured too, so a long one is refused before its end arrives.
    if ((lineEnd == std::string_view::npos ? in.size() : lineEnd) > options_.maxLineBytes) return refuse(c, 414);
    const auto headerEnd = in.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos) {
        if (in.size() > options_.maxHeaderBytes) refuse(c, 431);
        return;
    }
    if (headerEnd + 4 > options_.maxHeaderBytes) return refuse(c, 431);

    // Request line: METHOD SP TARGET SP VERSION, the target printable ASCII without spaces.
    const std::string_view line = in.substr(0, lineEnd);
    const auto sp1 = line.find(' ');
    // A missing first space carries npos into sp2, so one test below covers no space, one space
    // and more than two.
    const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return refuse(c, 400);
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (method.empty() || !std::all_of(method.begin(), method.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }))
        return refuse(c, 400);
    if (target.empty() || target[0] != '/' ||
        !std::all_of(target.begin(), target.end(), [](char ch) { return ch > 0x20 && ch < 0x7F; }))
        return refuse(c, 400);
    // "HTTP/2.0" gets 505, while a word that is no HTTP version at all gets 400.
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return refuse(c, version.rfind("HTTP/", 0) == 0 ? 505 : 400);

    bool keepAlive = version == "HTTP/1.1";
    std::size_t bodyBytes = 0;
    bool haveLength = false;
    std::string forwarded;
    // Without headers lineEnd equals headerEnd and the loop does not run. Otherwise the last
    // header ends at the line break found at headerEnd, so find() succeeds each time.
    for (std::size_t at = lineEnd + 2; at < headerEnd;) {
        const auto end = in.find("\r\n", at);
        const std::string_view header = in.substr(at, end - at);
        at = end + 2;
        const auto colon = header.find(':');
        // Refuses a line without a name, a folded line that starts with a blank, and a blank
        // before the colon, as in "Host : x".
        if (colon == std::string_view::npos || colon == 0 || header[0] == ' ' || header[0] == '\t' ||
            trim(header.substr(0, colon)).size() != colon)
            return refuse(c, 400);
        const std::string name = lower(header.substr(0, colon));
        const std::string_view value = trim(header.substr(colon + 1));
        if (name == "content-length") {
            std::size_t length = 0;
            // Nine digits reach 999999999 at most, which fits a 32-bit size, so the sum below
            // cannot overflow.
            if (value.empty() || value.size() > 9 ||
                !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                return refuse(c, 400);
            for (char ch : value) length = length * 10 + static_cast<std::size_t>(ch - '0');
            // A repeated length is accepted if it agrees with the first.
            if (haveLength && length != bodyBytes) return refuse(c, 400);
            haveLength = true;
            bodyBytes = length;
        } else if (name == "transfer-encoding") {
            return refuse(c, 501); // no route takes a body; a fixed length is enough
        } else if (name == "connection") {
            // Within one header close wins over keep-alive; between several headers the later one
            // decides.
            if (hasToken(value, "close")) keepAlive = false;
            else if (hasToken(value, "keep-alive")) keepAlive = true;
        } else if (name == "x-forwarded-for") {
            // Repeated headers are joined in order, so the last entry of the last one is the one
            // forwardedClient() takes.
            if (!forwarded.empty()) forwarded += ',';
            forwarded.append(value);
        }
    }
    // Checked before waiting, so an oversized body is refused without being read.
    if (bodyBytes > options_.maxBodyBytes) return refuse(c, 413);
    // With headerEnd at 60 and a 5-byte body the request is 60 + 4 + 5 = 69 bytes; later bytes
    // belong to the next one.
    const std::size_t total = headerEnd + 4 + bodyBytes;
    if (c.in.size() < total) return; // the body is still on its way

    Job job{c.fd, c.id, keepAlive && !stopping_, {}};
    job.request.method = std::string(method);
    const auto question = target.find('?');
    job.request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) job.request.query = std::string(target.substr(question + 1));
    job.request.client = c.peer;
    // The header counts just when the connection comes from the configured proxy; from other peers
    // it is ignored.
    if (!options_.trustedProxy.empty() && c.peer == options_.trustedProxy) {
        if (std::string client = forwardedClient(forwarded); !client.empty()) job.request.client = std::move(client);
    }
    job.request.body = c.in.substr(headerEnd + 4, bodyBytes);
    // Ends the life of method, target and the other views, so the job has its own copies by now.
    c.in.erase(0, total);
    c.state = State::Working; // nothing more is read until the reply is out
    // Runs the handler on the loop thread, holding up other connections meanwhile. The reply still
    // passes through the outbox, so nothing is written to c from inside the parser.
    if (onLoop_ && onLoop_(job.request)) return serve(job);
    handing_.push_back(std::move(job));
}

void HttpFront::handOver() {
    if (handing_.empty()) return;
    bool wakeOne;
    {
        std::lock_guard lock(jobsMutex_);
        for (auto& job : handing_) jobs_.push_back(std::move(job));
        wakeOne = idleWorkers_ > 0;
    }
    handing_.clear();
    // One wake-up at most: waking a sleeping thread is the dearest thing the loop does, so a
    // woken worker wakes the next one while jobs are left, and busy workers look again anyway.
    if (wakeOne) jobsReady_.notify_one();
}

// Answers with an error and ends the connection: after a bad request there is no telling where the
// next one begins, so the buffer is dropped. c may be gone on return.
void HttpFront::refuse(Connection& c, int status) {
    // A request line of its own in the log, like every request the service answers; what the
    // client sent is not written (it may be anything).
    std::fprintf(stderr, "refused - %d -\n", status);
    HttpResponse r;
    r.status = status;
    r.body = status == 414   ? "request line too long\n"
             : status == 431 ? "headers too long\n"
             : status == 413 ? "body too long\n"
                             : "request refused\n";
    c.in.clear();
    startWriting(c, formatReply(r, false, false), true);
}

// Sends at once instead of waiting for an event, because the socket is usually writable and its
// edge may have passed already. The reply gets a deadline of its own, and c may be closed on
// return.
void HttpFront::startWriting(Connection& c, std::string bytes, bool closeAfter) {
    c.state = State::Writing;
    c.out = std::move(bytes);
    c.sent = 0;
    c.closeAfter = closeAfter;
    c.deadline = Clock::now() + options_.requestTimeout;
    deadlines_.push_back({c.deadline, {c.fd, c.id}});
    onWritable(c);
}

void HttpFront::onWritable(Connection& c) {
    while (c.sent < c.out.size()) {
        // MSG_NOSIGNAL turns writing to a departed client into an error here; a SIGPIPE would by
        // default end the process.
        const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return; // the socket's EPOLLOUT edge brings us back
            return closeConnection(c.fd);
        }
        c.sent += static_cast<std::size_t>(n);
    }
    if (!c.closeAfter && !stopping_) return waitForRequest(c);
    // Half-close and read what the client still sends until it goes: closing with unread input
    // would reset the connection and could lose the reply on its way.
    shutdown(c.fd, SHUT_WR);
    c.state = State::Closing;
    c.in.clear();
    c.out.clear();
    c.deadline = Clock::now() + options_.requestTimeout;
    deadlines_.push_back({c.deadline, {c.fd, c.id}});
    // Input noted as unread earlier may bring no new edge, so it is read now.
    if (c.unread) onReadable(c);
}

// Erases the entry, so any reference to the connection is invalid afterwards. An unknown
// descriptor is ignored.
void HttpFront::closeConnection(int fd) {
    const auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    if (options_.trustedProxy.empty() || it->second.peer != options_.trustedProxy) {
        const auto count = perAddress_.find(it->second.peer);
        if (count != perAddress_.end() && --count->second <= 0) perAddress_.erase(count);
    }
    connections_.erase(it);
}

void HttpFront::collectReplies() {
    std::vector<Done> ready;
    {
        std::lock_guard lock(outbox_->mutex);
        // Swapping keeps the lock short, and handlers can add replies while these are being
        // written.
        ready.swap(outbox_->done);
    }
    for (auto& d : ready) {
        const auto it = connections_.find(d.fd);
        // The client may have left while the handler ran, and its descriptor may now belong to a
        // newer connection.
        if (it == connections_.end() || it->second.id != d.id || it->second.state != State::Working) continue;
        startWriting(it->second, std::move(d.bytes), !d.keepAlive || stopping_);
    }
}

void HttpFront::expire() {
    const auto now = Clock::now();
    // Every deadline is the current time plus the same timeout, so the queue is in time order and
    // looking at its front is enough.
    while (!deadlines_.empty() && deadlines_.front().first <= now) {
        const auto [when, key] = deadlines_.front();
        deadlines_.pop_front();
        const auto it = connections_.find(key.first);
        // Replaced deadlines stay queued and are recognised here by a differing time. A request
        // being worked on is left alone; its reply sets a new deadline.
        if (it == connections_.end() || it->second.id != key.second || it->second.deadline != when ||
            it->second.state == State::Working)
            continue;
        closeConnection(key.first);
    }
}

void HttpFront::workerLoop() {
    for (;;) {
        Job job;
        bool wakeNext;
        {
            std::unique_lock lock(jobsMutex_);
            ++idleWorkers_;
            // The count covers workers inside this wait, and it changes under the lock, so
            // handOver() can tell whether a wake-up is of use.
            jobsReady_.wait(lock, [this] { return jobsClosed_ || !jobs_.empty(); });
            --idleWorkers_;
            // Woken with nothing queued means the queue is closed; jobs left at closing time are
            // still taken first.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // With three jobs and three idle workers, the loop wakes the first, which wakes the
            // second, which wakes the third.
            wakeNext = !jobs_.empty() && idleWorkers_ > 0;
        }
        if (wakeNext) jobsReady_.notify_one();
        serve(job);
    }
}

// Runs on a worker or on the loop thread. The callback holds copies of what it needs, so a handler
// may keep it and answer after this call has returned.
void HttpFront::serve(const Job& job) {
    const bool headOnly = job.request.method == "HEAD";
    Reply reply = [outbox = outbox_, fd = job.fd, id = job.id, keepAlive = job.keepAlive,
                   headOnly](HttpResponse response) {
        outbox->put(Done{fd, id, keepAlive, formatReply(response, keepAlive, headOnly)});
    };
    try {
        handler_(job.request, reply);
    } catch (const std::exception&) { reply(HttpResponse{500, "internal error\n"}); }
}

} // namespace t2::server
