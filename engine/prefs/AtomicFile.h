// File helpers the saved-state stores share: replacing a file so a crash never
// leaves it half written, reading it back, and keeping a damaged file aside.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::prefs {

// Outcome of a write: reason says what went wrong when ok is false.
struct WriteResult {
    bool ok = false;
    std::string reason;
    explicit operator bool() const { return ok; }
};

// Replaces target with bytes: writes "<name>.tmp-<pid>-<n>" in the same folder,
// fsyncs it, renames it over target and fsyncs the folder. A crash at any moment
// leaves either the old or the new file; on failure the temporary file is removed.
WriteResult writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

struct ReadResult {
    // Unreadable: the file may be intact but could not be read (no permission, an
    // I/O error, no descriptors left, or not a regular file: a folder, a FIFO, a
    // device). TooLarge: a regular file over the size limit.
    enum class Status { Ok, Missing, Unreadable, TooLarge };
    Status status = Status::Unreadable;
    std::string bytes;  // the whole file when Ok
    std::string reason; // why it failed otherwise
};

// Files larger than this are not store files; refusing them keeps a stray huge
// file from exhausting memory.
inline constexpr std::size_t kMaxStoreFileBytes = 256u << 20;

// Looks at what the path is before opening it and opens without blocking, so a FIFO
// or a device in the file's place is refused rather than waited on.
ReadResult readWholeFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxStoreFileBytes);

// Renames a damaged file to "<name>.bad-<UTC yyyymmdd-HHMMSS>" (adding -2, -3...
// when taken, never replacing an earlier one) and logs a warning naming both
// paths and the reason. Returns the new path, or nullopt (also logged) on failure.
std::optional<std::filesystem::path> setAsideBadFile(const std::filesystem::path& file, std::string_view reason);

// Removes temporary files of target left behind by processes that no longer run.
// Files of live processes and anything not matching the temporary name are kept.
void removeStaleTempFiles(const std::filesystem::path& target);

} // namespace engine::prefs
