#include "engine/prefs/AtomicFile.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine::prefs {
namespace {

namespace fs = std::filesystem;

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

fs::path folderOf(const fs::path& file) {
    fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

std::string tempPrefix(const fs::path& target) { return target.filename().string() + ".tmp-"; }

// Closes a descriptor on every path out of a function.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

bool writeAll(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable. Some file systems cannot sync a folder
// (EINVAL); the rename is then as durable as that file system allows.
bool syncFolder(const fs::path& folder, int& err) {
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) {
        err = errno;
        return false;
    }
    if (::fsync(dir.fd) != 0 && errno != EINVAL) {
        err = errno;
        return false;
    }
    return true;
}

// Opens a fresh temporary file next to target; the counter keeps saves from
// two stores of one process apart, O_EXCL keeps any existing file untouched.
int createTemp(const fs::path& target, fs::path& tempPath, int& err) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = folderOf(target);
    const std::string prefix = tempPrefix(target) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder / (prefix + std::to_string(counter++));
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            err = errno;
            return -1;
        }
    }
    err = EEXIST;
    return -1;
}

std::string utcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

// Renames without ever replacing an existing file: a hard link fails when the
// name is taken. File systems without hard links fall back to check-then-rename.
// Returns 0, or the errno (EEXIST when the name is taken).
int renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) != 0) return errno;
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

WriteResult writeFileAtomically(const fs::path& target, std::string_view bytes) {
    int err = 0;
    fs::path tempPath;
    Fd temp{createTemp(target, tempPath, err)};
    if (temp.fd < 0)
        return {false, "cannot create a temporary file in '" + folderOf(target).string() + "': " + errnoText(err)};

    const std::string tempName = "'" + tempPath.string() + "'";
    auto fail = [&](const std::string& step) {
        ::unlink(tempPath.c_str());
        return WriteResult{false, step + ": " + errnoText(err)};
    };
    if (!writeAll(temp.fd, bytes, err)) return fail("cannot write " + tempName);
    if (::fsync(temp.fd) != 0) {
        err = errno;
        return fail("cannot sync " + tempName);
    }
    if (::close(temp.release()) != 0) {
        err = errno;
        return fail("cannot close " + tempName);
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        err = errno;
        return fail("cannot rename " + tempName + " over '" + target.string() + "'");
    }
    // The new file is in place; a failed folder sync only means the rename may
    // not survive a power cut yet, so report it and let the caller save again.
    if (!syncFolder(folderOf(target), err))
        return {false, "saved, but cannot sync folder '" + folderOf(target).string() + "': " + errnoText(err)};
    return {true, {}};
}

ReadResult readWholeFile(const fs::path& file, std::size_t maxBytes) {
    ReadResult result;
    using Status = ReadResult::Status;
    auto tooLarge = [&](std::uint64_t size) {
        result.status = Status::TooLarge;
        result.reason = "file too large (" + std::to_string(size) + " bytes)";
        result.bytes.clear();
        return result;
    };
    // What the path is, before anything opens it: opening a FIFO waits for a writer,
    // and opening a device can have effects of its own.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) result.status = Status::Missing;
        else result.reason = "cannot stat: " + errnoText(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.reason = "not a regular file";
        return result;
    }
    // O_NONBLOCK in case the path was swapped for a FIFO since the stat; the fstat
    // below then refuses it.
    Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (in.fd < 0) {
        if (errno == ENOENT) result.status = Status::Missing;
        else result.reason = "cannot open: " + errnoText(errno);
        return result;
    }
    if (::fstat(in.fd, &info) != 0) {
        result.reason = "cannot stat: " + errnoText(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.reason = "not a regular file";
        return result;
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return tooLarge(static_cast<std::uint64_t>(info.st_size));
    result.bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.reason = "cannot read: " + errnoText(errno);
            result.bytes.clear();
            return result;
        }
        if (n == 0) break;
        if (result.bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return tooLarge(result.bytes.size() + static_cast<std::size_t>(n));
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    result.status = Status::Ok;
    return result;
}

std::optional<fs::path> setAsideBadFile(const fs::path& file, std::string_view reason) {
    const std::string base = file.filename().string() + ".bad-" + utcStamp();
    int err = EEXIST;
    for (int n = 1; n <= 1000 && err == EEXIST; ++n) {
        fs::path aside = folderOf(file) / (n == 1 ? base : base + "-" + std::to_string(n));
        err = renameNoReplace(file, aside);
        if (err == 0) {
            logWarning("prefs: set aside bad file '" + file.string() + "' as '" + aside.string() +
                       "': " + std::string(reason));
            return aside;
        }
    }
    logWarning("prefs: cannot set aside bad file '" + file.string() + "' (" + std::string(reason) +
               "): " + errnoText(err));
    return std::nullopt;
}

void removeStaleTempFiles(const fs::path& target) {
    const std::string prefix = tempPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // The name carries the writer's pid: "<name>.tmp-<pid>-<n>".
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        long pid = 0;
        auto [rest, parseErr] = std::from_chars(first, last, pid);
        if (parseErr != std::errc() || rest == first || rest == last || *rest != '-' || pid <= 0) continue;
        if (pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeErr;
        if (fs::remove(it->path(), removeErr)) log("prefs: removed stale temporary file '" + it->path().string() + "'");
    }
}

} // namespace engine::prefs
