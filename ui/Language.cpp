#include "ui/Language.h"

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlainStore.h"

namespace ui {

std::string savedLanguage(engine::Engine& engine, const std::string& fallback) {
    return engine.prefs().getString(keys::kLang, fallback);
}

void saveLanguage(engine::Engine& engine, const std::string& lang) {
    engine.prefs().setString(keys::kLang, lang);
    engine.prefs().save();
}

std::string otherLanguage(const std::string& lang) { return lang == "EN" ? "RU" : "EN"; }

} // namespace ui
