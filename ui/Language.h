// The saved language choice: "Lang" in the plain store, "EN" or "RU". It has no value
// until the player first changes the language, so every read names its fallback.
#pragma once
#include <string>

namespace engine {
class Engine;
}

namespace ui {

// "Lang", or fallback when the player never chose one.
std::string savedLanguage(engine::Engine& engine, const std::string& fallback = "EN");
// Sets "Lang" and writes the store at once, so the choice survives a crash.
void saveLanguage(engine::Engine& engine, const std::string& lang);
// The other language: "EN" becomes "RU", anything else "EN".
std::string otherLanguage(const std::string& lang);

} // namespace ui
