#include "engine/core/Settings.h"

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"

namespace engine {
namespace {
void mergeInto(nlohmann::json& dst, const nlohmann::json& src) {
    for (auto it = src.begin(); it != src.end(); ++it) {
        if (it->is_object() && dst.contains(it.key()) && dst[it.key()].is_object()) mergeInto(dst[it.key()], *it);
        else dst[it.key()] = *it;
    }
}

// A settings file is small; anything larger is not one.
constexpr std::size_t kMaxSettingsBytes = 1u << 20;

void loadFile(nlohmann::json& root, const std::filesystem::path& file) {
    if (file.empty()) return;
    // Read without blocking: a FIFO or a device in the file's place is refused.
    prefs::ReadResult read = prefs::readWholeFile(file, kMaxSettingsBytes);
    if (read.status == prefs::ReadResult::Status::Missing) return;
    if (read.status != prefs::ReadResult::Status::Ok) {
        logWarning("settings file " + file.string() + " cannot be read (" + read.reason + "); ignored");
        return;
    }
    if (auto deep = findJsonTooDeep(read.bytes)) {
        logWarning("settings file " + file.string() + " is " + jsonTooDeepMessage(read.bytes, *deep) + "; ignored");
        return;
    }
    nlohmann::json doc = nlohmann::json::parse(read.bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        logWarning("settings file " + file.string() + " is not a JSON object; ignored");
        return;
    }
    mergeInto(root, doc);
}
} // namespace

void Settings::load(const std::filesystem::path& defaults, const std::filesystem::path& overrides) {
    loadFile(root_, defaults);
    loadFile(root_, overrides);
}

void Settings::set(const std::string& key, const nlohmann::json& value) {
    nlohmann::json* node = &root_;
    size_t start = 0;
    while (true) {
        const size_t dot = key.find('.', start);
        const std::string part = key.substr(start, dot - start);
        if (dot == std::string::npos) {
            (*node)[part] = value;
            return;
        }
        if (!(*node)[part].is_object()) (*node)[part] = nlohmann::json::object();
        node = &(*node)[part];
        start = dot + 1;
    }
}

const nlohmann::json* Settings::lookup(const std::string& key) const {
    const nlohmann::json* node = &root_;
    size_t start = 0;
    while (true) {
        const size_t dot = key.find('.', start);
        const std::string part = key.substr(start, dot - start);
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        if (dot == std::string::npos) return &*it;
        node = &*it;
        start = dot + 1;
    }
}

std::string Settings::getString(const std::string& key, const std::string& def) const {
    const auto* v = lookup(key);
    return v && v->is_string() ? v->get<std::string>() : def;
}
int Settings::getInt(const std::string& key, int def) const {
    const auto* v = lookup(key);
    return v && v->is_number_integer() ? v->get<int>() : def;
}
float Settings::getFloat(const std::string& key, float def) const {
    const auto* v = lookup(key);
    return v && v->is_number() ? v->get<float>() : def;
}
bool Settings::getBool(const std::string& key, bool def) const {
    const auto* v = lookup(key);
    return v && v->is_boolean() ? v->get<bool>() : def;
}

} // namespace engine
