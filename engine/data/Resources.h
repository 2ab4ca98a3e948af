// Shipped data by name: scenes under assets/scenes/<name>.json and resources under
// assets/resources/<path>.json (car templates, wheel models, GUI templates...) or with
// another ending (<path>.mesh for meshes). Names may come from saved state, so only
// plain relative names are accepted.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Resources {
public:
    explicit Resources(std::filesystem::path assetsDir);

    const std::filesystem::path& assetsDir() const { return assets_; }

    // nullopt when the name is not a plain relative path ("..", absolute, empty parts).
    std::optional<std::filesystem::path> scenePath(std::string_view name) const;
    std::optional<std::filesystem::path> resourcePath(std::string_view path, std::string_view ext = ".json") const;
    bool resourceExists(std::string_view path, std::string_view ext = ".json") const;

    // Parses a JSON file once and keeps it; throws DataError when missing or malformed.
    const nlohmann::json& loadJson(const std::filesystem::path& file);
    // Parses the text of a data file shown as fileLabel; throws DataError when it is
    // malformed or nested too deep.
    static nlohmann::json parseJson(const std::string& text, const std::string& fileLabel);

    // A file's bytes as they are; throws DataError when it cannot be read.
    std::string readFile(const std::filesystem::path& file) const;

    // Resources of other forms (meshes), decoded once per file and shared by every user,
    // as the JSON ones are: the first ask calls decode(file), which throws DataError when
    // the file does not read (nothing is kept then). A file always decodes to one type.
    template <class T, class Decode>
    std::shared_ptr<const T> loadDecoded(const std::filesystem::path& file, Decode&& decode) {
        std::shared_ptr<const void>& kept = decoded_[file.string()];
        if (!kept) kept = std::make_shared<const T>(decode(file));
        return std::static_pointer_cast<const T>(kept);
    }

    // A file's name as messages show it: relative to the assets folder when inside it.
    std::string displayName(const std::filesystem::path& file) const;

private:
    std::filesystem::path assets_;
    std::map<std::string, nlohmann::json> cache_;
    std::map<std::string, std::shared_ptr<const void>> decoded_;
};

bool isPlainRelativeName(std::string_view name);

} // namespace engine
