/*
 * Runs HTTP GET requests without blocking, on one curl multi handle that advances only when poll
 * is called. get ties an easy handle to a new HttpRequest and lists it in active_ as a raw
 * pointer; the caller's shared_ptr is what keeps the request alive, and dropping the last one
 * cancels the transfer. During poll, onBody gathers the body, and completeFinished turns curl's
 * results into a status and an error text. A request that cannot start is returned already
 * finished with an error. Nothing here locks, so the client and its requests belong on one thread.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <curl/curl.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool curlReady() {
    // Once per process and never undone: other code of the game may use curl too.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

CURL* easyOf(void* p) { return static_cast<CURL*>(p); }
CURLM* multiOf(void* p) { return static_cast<CURLM*>(p); }

// The address without its query, for the log: queries may carry keys.
std::string forLog(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

// Checked here as well as by curl's own scheme limit, so a refusal reads the same on
// every curl build and never touches the file system.
bool webAddress(const std::string& url) {
    const auto starts = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

std::string tooLargeText(size_t maxBytes) { return "response larger than " + std::to_string(maxBytes) + " bytes"; }

} // namespace

HttpOptions HttpOptions::fromSettings(const Settings& s) {
    HttpOptions o;
    o.caFile = s.getString("net.ca_file");
    // Zero means "no limit" to curl; a request that can hang for ever is never wanted.
    o.connectTimeoutS = std::max(1, s.getInt("net.connect_timeout_s", int(o.connectTimeoutS)));
    o.timeoutS = std::max(1, s.getInt("net.timeout_s", int(o.timeoutS)));
    // A setting of zero or less keeps the default; converted to size_t, a negative number would
    // become an enormous limit.
    const int maxBytes = s.getInt("net.max_response_bytes", int(o.maxResponseBytes));
    if (maxBytes > 0) o.maxResponseBytes = size_t(maxBytes);
    o.followRedirects = s.getBool("net.follow_redirects", o.followRedirects);
    // curl reads -1 as unlimited redirects, so negative settings are raised to 0.
    o.maxRedirects = std::max(0, s.getInt("net.max_redirects", int(o.maxRedirects)));
    return o;
}

// ---------------------------------------------------------------------------------

HttpRequest::HttpRequest(HttpClient* client, std::string url, size_t maxBytes)
    : client_(client), url_(std::move(url)), maxBytes_(maxBytes), curlError_(CURL_ERROR_SIZE, '\0') {}

// client_ is still set only while the transfer is unfinished. cancel must come first, because an
// easy handle has to leave the multi handle before it is cleaned up.
HttpRequest::~HttpRequest() {
    if (client_) client_->cancel(*this);
    releaseHandle();
}

// curl calls this for each piece of the body, with the request as self. The limit is tested by
// subtraction, which cannot wrap because the body never grows past maxBytes_: with a limit of 100
// and 90 bytes held, 10 more are accepted and 11 stop the transfer.
size_t HttpRequest::onBody(char* data, size_t size, size_t count, void* self) {
    auto& r = *static_cast<HttpRequest*>(self);
    const size_t n = size * count;
    if (n > r.maxBytes_ - r.body_.size()) {
        r.tooLarge_ = true;
        return 0; // anything short of n stops the transfer
    }
    r.body_.append(data, n);
    return n;
}

// Clearing client_ keeps the destructor from calling back into a client that no longer lists this
// request and may be gone. A status of 0 means no complete answer arrived.
void HttpRequest::finish(long status, std::string error) {
    client_ = nullptr;
    status_ = status;
    error_ = std::move(error);
    done_ = true;
}

// May be called repeatedly, as the pointer is reset. The handle must already be out of the multi
// handle.
void HttpRequest::releaseHandle() {
    if (easy_) curl_easy_cleanup(easyOf(easy_));
    easy_ = nullptr;
}

// ---------------------------------------------------------------------------------

HttpClient::HttpClient(const Settings* settings)
    : settings_(settings), multi_(curlReady() ? curl_multi_init() : nullptr) {
    if (!multi_) logError("HTTP client: curl could not be started; every request will fail");
}

// Requests may outlive the client, so each unfinished one is detached, emptied and marked done
// here. The multi handle goes last, once no easy handle is attached.
HttpClient::~HttpClient() {
    for (HttpRequest* r : active_) {
        curl_multi_remove_handle(multiOf(multi_), easyOf(r->easy_));
        r->releaseHandle();
        r->body_.clear();
        r->finish(0, "cancelled");
    }
    active_.clear();
    if (multi_) curl_multi_cleanup(multiOf(multi_));
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url) {
    // Settings are read for each request, so a change applies from the next one.
    return get(std::move(url), settings_ ? HttpOptions::fromSettings(*settings_) : HttpOptions{});
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url, const HttpOptions& o) {
    std::shared_ptr<HttpRequest> r(new HttpRequest(this, std::move(url), o.maxResponseBytes));
    if (!webAddress(r->url_)) {
        r->finish(0, "only http and https addresses are allowed");
        logWarning("GET " + forLog(r->url_) + ": " + r->error_);
        return r;
    }
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
        r->finish(0, "curl unavailable");
        return r;
    }
    r->easy_ = easy;

    // Every option must take: a request that silently lost its certificate check or
    // its scheme limit must not run.
    bool set = true;
    // After the first failure the remaining options are skipped and set stays false. curl reads
    // the value as a variadic argument, so its type must match exactly: long, pointer or
    // curl_off_t, hence 1L and not 1.
    auto opt = [&](CURLoption what, auto value) { set = set && curl_easy_setopt(easy, what, value) == CURLE_OK; };
    opt(CURLOPT_URL, r->url_.c_str());
    opt(CURLOPT_HTTPGET, 1L);
    opt(CURLOPT_PRIVATE, static_cast<void*>(r.get()));
    // curl keeps this pointer without copying, so the buffer lives in the request, beside the
    // handle that writes to it.
    opt(CURLOPT_ERRORBUFFER, r->curlError_.data());
    opt(CURLOPT_WRITEFUNCTION, &HttpRequest::onBody);
    opt(CURLOPT_WRITEDATA, static_cast<void*>(r.get()));
    opt(CURLOPT_NOSIGNAL, 1L);
    opt(CURLOPT_USERAGENT, "T2");
#if LIBCURL_VERSION_NUM >= 0x075500
    opt(CURLOPT_PROTOCOLS_STR, "http,https");
    // Limits redirects as well, so a web address cannot lead on to another scheme such as file.
    opt(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    opt(CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    opt(CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    opt(CURLOPT_SSL_VERIFYPEER, 1L);
    opt(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o.caFile.empty()) opt(CURLOPT_CAINFO, o.caFile.c_str());
    opt(CURLOPT_CONNECTTIMEOUT, o.connectTimeoutS);
    opt(CURLOPT_TIMEOUT, o.timeoutS);
    // Stops early when the server announces too large a size; onBody catches the answers whose
    // length is not known beforehand.
    opt(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(o.maxResponseBytes));
    opt(CURLOPT_FOLLOWLOCATION, o.followRedirects ? 1L : 0L);
    opt(CURLOPT_MAXREDIRS, o.maxRedirects);

    if (!set) {
        r->releaseHandle();
        r->finish(0, "request options not accepted");
        return r;
    }
    if (curl_multi_add_handle(multiOf(multi_), easy) != CURLM_OK) {
        r->releaseHandle();
        r->finish(0, "request not started");
        return r;
    }
    active_.push_back(r.get());
    return r;
}

// Moves the transfers on by one step without waiting, so it has to be called repeatedly until
// requests are done.
void HttpClient::poll() {
    if (active_.empty()) return;
    int running = 0;
    const CURLMcode rc = curl_multi_perform(multiOf(multi_), &running);
    if (rc != CURLM_OK) logError(std::string("HTTP client: ") + curl_multi_strerror(rc));
    completeFinished();
}

void HttpClient::completeFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multiOf(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result; // msg is gone once the handle is removed
        void* priv = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        auto* r = static_cast<HttpRequest*>(priv);

        long status = 0;
        std::string error;
        // Tested before the general failure, because curl reports a transfer stopped by onBody as
        // a mere write error.
        if (r->tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
            error = tooLargeText(r->maxBytes_);
        } else if (result != CURLE_OK) {
            error = r->curlError_[0] ? std::string(r->curlError_.data()) : curl_easy_strerror(result);
        } else {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            // A complete answer outside 200 to 299 is an error but keeps its status and body: a
            // 404 gives "HTTP 404" with the server's page still readable.
            if (status < 200 || status > 299) error = "HTTP " + std::to_string(status);
        }
        if (status == 0) r->body_.clear(); // no whole answer: drop what came of it

        curl_multi_remove_handle(multiOf(multi_), easy);
        r->releaseHandle();
        std::erase(active_, r);
        if (!error.empty()) logWarning("GET " + forLog(r->url_) + ": " + error);
        r->finish(status, std::move(error));
    }
}

// Only unlinks the request; the destructor that calls it frees the handle afterwards.
void HttpClient::cancel(HttpRequest& r) {
    if (r.easy_) curl_multi_remove_handle(multiOf(multi_), easyOf(r.easy_));
    std::erase(active_, &r);
    r.client_ = nullptr;
}

// ---------------------------------------------------------------------------------

HttpClient& installNet(Engine& engine) {
    if (HttpClient* existing = engine.service<HttpClient>()) return *existing;
    // The client goes after the scenes, so the components' requests have already
    // cancelled themselves; any held elsewhere end as "cancelled".
    return engine.adoptSystem(std::make_unique<HttpClient>(&engine.settings()));
}

// Holds just a reference, so the request must outlive the wait.
WaitUntil untilDone(const HttpRequest& request) {
    return waitUntil([&request] { return request.isDone(); });
}

// The condition owns a share of the request, so the caller may drop its own pointer without
// cancelling the transfer.
WaitUntil untilDone(std::shared_ptr<const HttpRequest> request) {
    return waitUntil([request = std::move(request)] { return request->isDone(); });
}

} // namespace engine
