// A small menu scene with one object per language component, loaded from a real
// scene file, and an engine whose plain store holds the language of each case.
#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Dropdown.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"
#include "tests/support/TestEngine.h"

namespace t2test {

inline constexpr const char* kMenuScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Title", "components": [
      {"type": "Text", "text": "scene title"},
      {"type": "ContentSizeFitter"},
      {"type": "LangLabel", "RU": "Играть", "EN": "Play"}]},
    {"name": "Sign", "components": [
      {"type": "TextMesh", "text": "scene sign"},
      {"type": "LangLabel", "RU": "Гараж", "EN": "Garage"}]},
    {"name": "Bare", "components": [{"type": "LangLabel", "RU": "Пусто", "EN": "Empty"}]},
    {"name": "Hidden", "active": false, "components": [
      {"type": "Text", "text": "scene hidden"},
      {"type": "LangLabel", "RU": "Настройки", "EN": "Settings"}]},
    {"name": "Mode", "components": [
      {"type": "Dropdown", "options": [{"text": "d"}, {"text": "n"}, {"text": "extra"}], "value": 1,
       "captionText": "Canvas/Mode/Label"},
      {"type": "DropDownLang", "enCaptions": ["Day", "Night"], "ruCaptions": ["День", "Ночь"]}],
     "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
    {"name": "RuOnly", "components": [{"type": "BtnFromLang", "usedLang": "RU"}]},
    {"name": "EnOnly", "components": [{"type": "BtnFromLang", "usedLang": "EN"}]},
    {"name": "RuButton", "components": [{"type": "LangButton", "lang": "RU"}]}]},
  {"name": "Menu", "components": [{"type": "Menu"}]}
]})";

class MenuSceneTest : public ::testing::Test {
protected:
    TestAssets assets;
    std::unique_ptr<TestEngine> game;

    void SetUp() override {
        assets.writeScene("menu", nlohmann::json::parse(kMenuScene));
        game = std::make_unique<TestEngine>(assets.path());
    }

    // Saves lang (nullptr: never chosen), loads the menu and runs its first frame.
    void openMenu(const char* lang) {
        if (lang) game->get().prefs().setString("Lang", lang);
        game->get().loadSceneNow("menu");
        game->frames(1);
    }

    engine::Engine& eng() { return game->get(); }
    // Objects under "Canvas", active or not.
    engine::GameObject& at(const char* path) {
        engine::GameObject* o = eng().find("Canvas")->find(path);
        if (!o) throw std::runtime_error(std::string("no ") + path);
        return *o;
    }
    std::string text(const char* path) { return at(path).getComponent<engine::Text>()->text; }
    engine::Dropdown& mode() { return *at("Mode").getComponent<engine::Dropdown>(); }
};

} // namespace t2test
