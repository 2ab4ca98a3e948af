// The best-time label: the saved 0-100 time when it matches its check copy.
#include <gtest/gtest.h>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Text.h"
#include "modes/Measure.h"
#include "modes/lbResult100kmh.h"
#include "tests/support/TestEngine.h"

namespace {

// Each row starts its own engine and writes its values before the label component exists: the
// language into the plain store, the time, its check copy and the flag into the encrypted one. One
// frame then runs and the Text is compared. A time shows only when the flag is set and the check
// copy equals the time plus the offset; failing either gives the no-result text, in the saved
// language.
TEST(BestTimeLabel, ShowsOnlyATimeThatMatchesItsCheckCopy) {
    struct Case {
        const char* lang; // nullptr: never chosen
        bool flag;
        float best, check; // best < 0: nothing stored
        const char* text;
        const char* why;
    };
    constexpr float off = float(bestTime::kOffset);
    const Case cases[] = {
        {nullptr, false, -1.f, 0.f, "My time: no result yet", "nothing saved"},
        {"EN", true, 7.45f, 7.45f + off, "My time: 07.45", "a run's time"},
        {"RU", true, 12.3f, 12.3f + off, "Мое время: 12.30", "in Russian"},
        {"EN", true, 7.45f, 9.45f + off, "My time: no result yet", "best edited, check copy left"},
        {"EN", true, 5.f, 7.45f + off, "My time: no result yet", "tampered check copy"},
        {"RU", false, 7.45f, 7.45f + off, "Мое время: пока нет результата", "flag never set"},
        {"DE", true, 7.45f, 7.45f + off, "scene text", "another language keeps the text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        t2test::TestEngine game;
        engine::Engine& e = game.get();
        if (c.lang) e.prefs().setString(keys::kLang, c.lang);
        // A negative best leaves both keys absent, which is not the same as storing zero.
        if (c.best >= 0.f) {
            e.securePrefs().setFloat(keys::kResult100, c.best);
            e.securePrefs().setFloat(bestTime::kCheckKey, c.check);
        }
        if (c.flag) e.securePrefs().setBool(keys::kHasResult100, true);
        engine::GameObject& label = e.createObject("lbResult");
        // A known text goes in first, so the DE row can tell an untouched label from a rewritten
        // one.
        label.addComponent<engine::Text>().text = "scene text";
        label.addComponent<modes::lbResult100kmh>();
        game.frames(1);
        EXPECT_EQ(label.getComponent<engine::Text>()->text, c.text);
    }
}

} // namespace
