// Settings of the game: keys, secrets, server addresses, window and quality options.
// Shipped defaults come from assets/config/settings.json; a settings.json in the
// user's data folder overrides them key by key. Keys are dotted paths ("prefs.key").
#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Settings {
public:
    Settings() = default;
    // Loads the defaults, then the overrides; a missing file is fine, a malformed
    // one is logged and ignored so the game still starts.
    void load(const std::filesystem::path& defaults, const std::filesystem::path& overrides);
    // Sets one value from text, as the command line's --set key=value does.
    void set(const std::string& key, const nlohmann::json& value);

    std::string getString(const std::string& key, const std::string& def = "") const;
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    bool getBool(const std::string& key, bool def = false) const;

private:
    const nlohmann::json* lookup(const std::string& key) const;
    nlohmann::json root_ = nlohmann::json::object();
};

} // namespace engine
