#include "engine/data/Resources.h"

#include <fstream>
#include <sstream>

#include "engine/core/JsonDepth.h"
#include "engine/data/DataError.h"

namespace engine {

Resources::Resources(std::filesystem::path assetsDir) : assets_(std::move(assetsDir)) {}

bool isPlainRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (c == '\\' || c == '\0' || (unsigned char)c < 0x20) return false;
        start = slash + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::scenePath(std::string_view name) const {
    if (!isPlainRelativeName(name) || name.find('/') != std::string_view::npos) return std::nullopt;
    return assets_ / "scenes" / (std::string(name) + ".json");
}

std::optional<std::filesystem::path> Resources::resourcePath(std::string_view path, std::string_view ext) const {
    if (!isPlainRelativeName(path)) return std::nullopt;
    return assets_ / "resources" / (std::string(path) + std::string(ext));
}

bool Resources::resourceExists(std::string_view path, std::string_view ext) const {
    auto p = resourcePath(path, ext);
    std::error_code ec;
    return p && std::filesystem::is_regular_file(*p, ec);
}

std::string Resources::displayName(const std::filesystem::path& file) const {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, assets_, ec);
    if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return "assets/" + rel.generic_string();
    return file.string();
}

std::string Resources::readFile(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(displayName(file), "", "file not found");
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw DataError(displayName(file), "", "could not be read");
    return std::move(ss).str();
}

nlohmann::json Resources::parseJson(const std::string& text, const std::string& fileLabel) {
    // Our files nest a dozen levels; a deep one would only exhaust the stack later.
    if (auto deep = findJsonTooDeep(text)) throw DataError(fileLabel, "", jsonTooDeepMessage(text, *deep));
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error's message carries line and column; a number too large for a
        // double ("1e999") comes as another kind of error and is malformed just the same.
        std::string what = e.what();
        const size_t cut = what.find("parse error");
        const size_t tag = what.find("] ");
        if (cut != std::string::npos) what = what.substr(cut);
        else if (what.rfind("[json.exception.", 0) == 0 && tag != std::string::npos) what = what.substr(tag + 2);
        throw DataError(fileLabel, "", "malformed JSON: " + what);
    }
}

const nlohmann::json& Resources::loadJson(const std::filesystem::path& file) {
    const std::string key = file.string();
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    return cache_.emplace(key, parseJson(readFile(file), displayName(file))).first->second;
}

} // namespace engine
