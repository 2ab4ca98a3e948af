#include "engine/prefs/TypedStore.h"

#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"

#include <bit>
#include <cstdint>
#include <exception>

namespace engine::prefs {
namespace {

// Floats compare by bit pattern, so NaN equals itself and -0 differs from 0.
bool sameValue(const StoredValue& a, const StoredValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

} // namespace

TypedStore::TypedStore(std::filesystem::path file, std::string storeName)
    : file_(std::move(file)), storeName_(std::move(storeName)) {}

template <class T>
T TypedStore::get(const std::string& key, T def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : def;
}

void TypedStore::put(const std::string& key, StoredValue value) {
    auto it = values_.find(key);
    if (it != values_.end() && sameValue(it->second, value)) return;
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
}

int TypedStore::getInt(const std::string& key, int def) const { return get<int>(key, def); }
float TypedStore::getFloat(const std::string& key, float def) const { return get<float>(key, def); }
std::string TypedStore::getString(const std::string& key, const std::string& def) const {
    return get<std::string>(key, def);
}
bool TypedStore::getBool(const std::string& key, bool def) const { return get<bool>(key, def); }

void TypedStore::setInt(const std::string& key, int value) { put(key, value); }
void TypedStore::setFloat(const std::string& key, float value) { put(key, value); }
void TypedStore::setString(const std::string& key, const std::string& value) { put(key, value); }
void TypedStore::setBool(const std::string& key, bool value) { put(key, value); }

bool TypedStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void TypedStore::deleteKey(const std::string& key) {
    if (values_.erase(key) != 0) dirty_ = true;
}

void TypedStore::deleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

bool TypedStore::open(const Decoder& decode) {
    removeStaleTempFiles(file_);
    ReadResult read = readWholeFile(file_);
    if (read.status == ReadResult::Status::Missing) return false;
    if (read.status == ReadResult::Status::Unreadable) {
        openedClean_ = false;
        keepOff_ = true;
        logWarning("prefs: " + storeName_ + " file '" + file_.string() + "' cannot be read (" + read.reason +
                   "); playing on with defaults, and it is kept as it is: nothing is saved over it this run");
        return false;
    }

    std::string reason = read.reason;
    if (read.status == ReadResult::Status::Ok) {
        ValueMap loaded;
        std::vector<std::string> dropped;
        try {
            if (decode(read.bytes, loaded, dropped, reason)) {
                values_ = std::move(loaded);
                if (dropped.empty()) return false;
                return keepGoodEntries(dropped);
            }
        } catch (const std::exception& e) { reason = e.what(); }
    }
    openedClean_ = false;
    logWarning("prefs: " + storeName_ + " file '" + file_.string() + "' is unusable (" + reason +
               "); starting with defaults");
    setAsideBadFile(file_, reason);
    return false;
}

bool TypedStore::keepGoodEntries(const std::vector<std::string>& dropped) {
    openedClean_ = false;
    for (const std::string& entry : dropped)
        logWarning("prefs: " + storeName_ + " file '" + file_.string() + "': dropped " + entry);
    const std::string reason = std::to_string(dropped.size()) + " bad entr" + (dropped.size() == 1 ? "y" : "ies") +
                               " dropped, " + std::to_string(values_.size()) + " kept";
    // Once the old file is aside, the good entries exist only in memory: dirty, so
    // they reach the file again.
    dirty_ = true;
    return setAsideBadFile(file_, reason).has_value();
}

bool TypedStore::save() {
    if (holds_ > 0) {
        saveHeld_ = true;
        return true;
    }
    return saveNow();
}

bool TypedStore::releaseSaves() {
    if (holds_ > 0) --holds_;
    if (holds_ > 0 || !saveHeld_) return true;
    saveHeld_ = false;
    return saveNow();
}

bool TypedStore::saveNow() {
    if (keepOff_) {
        if (!keepOffLogged_)
            logError("prefs: not saving " + storeName_ + " over '" + file_.string() +
                     "', which could not be read at the start; changes of this run are not kept");
        keepOffLogged_ = true;
        return false;
    }
    std::string bytes;
    std::string reason;
    if (!encode(bytes, reason)) return saveFailed(reason);
    WriteResult result = writeFileAtomically(file_, bytes);
    if (!result) return saveFailed(result.reason);
    ++writes_;
    dirty_ = false;
    return true;
}

bool TypedStore::saveFailed(const std::string& reason) const {
    logError("prefs: cannot save " + storeName_ + " '" + file_.string() + "': " + reason);
    return false;
}

} // namespace engine::prefs
