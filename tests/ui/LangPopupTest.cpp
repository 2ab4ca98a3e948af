// A drop-down whose option list is swapped per language keeps its selected index.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Dropdown.h"
#include "tests/support/TestEngine.h"
#include "ui/LangPopup.h"

namespace {

using engine::Dropdown;

class LangPopupTest : public ::testing::Test {
protected:
    t2test::TestAssets assets;
    t2test::TestEngine game{assets.path()};
    std::vector<std::string> logged;
    engine::LogSink previous;

    void SetUp() override {
        previous = engine::setLogSink([this](engine::LogLevel, std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override { engine::setLogSink(previous); }

    // A started popup: scene options A/B/C with index `value`, three English and two Russian items.
    Dropdown& open(const char* lang, int value) {
        if (lang) game->prefs().setString("Lang", lang);
        else game->prefs().deleteKey("Lang");
        auto& o = game->createObject("Popup");
        auto& popup = o.addComponent<Dropdown>();
        popup.captionText = &o.createChild("Label").addComponent<engine::Text>();
        popup.addOptions({"A", "B", "C"});
        popup.value = value;
        auto& swap = o.addComponent<ui::LangPopup>();
        swap.itemsEN = {"Low", "Medium", "High"};
        swap.itemsRU = {"Низко", "Высоко"};
        game.frames(1);
        return popup;
    }
    static std::vector<std::string> texts(const Dropdown& d) {
        std::vector<std::string> out;
        for (auto& o : d.options) out.push_back(o.text);
        return out;
    }
};

TEST_F(LangPopupTest, OptionsSwapAndTheSelectionIsKept) {
    struct Case {
        const char* lang;
        int value;
        std::vector<std::string> options;
        int kept;
        std::string caption;
    } cases[] = {
        {nullptr, 1, {"Low", "Medium", "High"}, 1, "Medium"},
        {"EN", 2, {"Low", "Medium", "High"}, 2, "High"},
        {"RU", 1, {"Низко", "Высоко"}, 1, "Высоко"},
        {"RU", 2, {"Низко", "Высоко"}, 1, "Высоко"}, // past the shorter list: its last option
        {"DE", 2, {"A", "B", "C"}, 2, "C"},          // unknown language: options stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lang ? c.lang : "unset") << " value " << c.value);
        Dropdown& popup = open(c.lang, c.value);
        EXPECT_EQ(texts(popup), c.options);
        EXPECT_EQ(popup.value, c.kept);
        EXPECT_EQ(popup.captionText->text, c.caption);
        EXPECT_TRUE(popup.isSelected());
        EXPECT_EQ(popup.gameObject().getComponent<ui::LangPopup>()->v, c.value);
        game->destroy(&popup.gameObject());
        game.frames(1);
    }
}

TEST_F(LangPopupTest, LogsTheIndexBeforeAndAfter) {
    open("RU", 2);
    auto has = [&](const std::string& line) { return std::find(logged.begin(), logged.end(), line) != logged.end(); };
    EXPECT_TRUE(has("LangPopup.Start.Old value:2"));
    EXPECT_TRUE(has("LangPopup.Start.restored value:1"));
}

} // namespace
