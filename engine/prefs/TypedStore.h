// Shared core of the saved-state stores: typed values under case-sensitive text
// keys, held in memory and kept in one file. A get returns the caller's default
// when the key is absent or holds another type. Writes stay in memory until
// save(). Subclasses supply the file format. Not thread-safe.
//
// Saves can be held: while held, save() only notes the request, and the release that
// ends the last hold writes the file once. The engine holds them for each frame, so
// the many saves of one frame (a car restoring its parts) cost one write, made
// before the frame returns.
#pragma once
#include "engine/prefs/StoredValue.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine::prefs {

class TypedStore {
public:
    TypedStore(const TypedStore&) = delete;
    TypedStore& operator=(const TypedStore&) = delete;

    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes all values atomically, or notes the request while saves are held. False
    // when the values could not be written, or the store keeps away from an
    // unreadable file (both logged); the values stay in memory and the store dirty.
    bool save();
    void holdSaves() { ++holds_; }
    // Ends a hold; the last one writes the file if a save was asked for meanwhile.
    // False when that write failed.
    bool releaseSaves();
    // Files written since the store opened.
    int writeCount() const { return writes_; }

    // True when memory holds changes that save() has not written yet.
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }
    // True when the last open found a good file or no file; false when it had
    // to set a bad file aside (starting with defaults, or with the entries of it
    // that could be read).
    bool openedClean() const { return openedClean_; }
    // True when a file was there at the start but could not be read (no permission,
    // an I/O error, not a regular file): it may well be intact, so the store plays on
    // with defaults and never saves over it.
    bool keepsUnreadableFile() const { return keepOff_; }

protected:
    // storeName names the store in log lines ("encrypted store").
    TypedStore(std::filesystem::path file, std::string storeName);
    virtual ~TypedStore() = default;

    bool getBool(const std::string& key, bool def = false) const;
    void setBool(const std::string& key, bool value);

    // Parses a file's bytes into values; on failure fills reason. Must not keep
    // partial results in out when it returns false. A format that can lose single
    // entries without doubt about the rest keeps the good ones in out and describes
    // each one it left out in dropped.
    using Decoder = std::function<bool(const std::string& bytes, ValueMap& out, std::vector<std::string>& dropped,
                                       std::string& reason)>;
    // Loads the file if present. A file that cannot be read is logged and left where
    // it is; the store starts empty and refuses to save over it. A file that was read
    // but does not decode (or is over the size limit) is logged, set aside, and the
    // store starts empty. A file that decodes with dropped entries is logged entry by
    // entry and set aside too, but the store keeps its good entries and is dirty; the
    // call then returns true, so the subclass can write them back at once. Never
    // throws for bad file content.
    bool open(const Decoder& decode);
    // The file's bytes for the current values; false with a reason when they cannot
    // be encoded.
    virtual bool encode(std::string& bytes, std::string& reason) const = 0;

    const ValueMap& values() const { return values_; }

private:
    template <class T>
    T get(const std::string& key, T def) const;
    bool keepGoodEntries(const std::vector<std::string>& dropped);
    bool saveNow();
    bool saveFailed(const std::string& reason) const;
    void put(const std::string& key, StoredValue value);

    std::filesystem::path file_;
    std::string storeName_;
    ValueMap values_;
    bool dirty_ = false;
    bool openedClean_ = true;
    bool keepOff_ = false;
    bool keepOffLogged_ = false;
    int holds_ = 0;
    bool saveHeld_ = false;
    int writes_ = 0;
};

} // namespace engine::prefs
