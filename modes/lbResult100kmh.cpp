/*
 * Shows the saved best 0-100 time once its check copy confirms it. The values read in awake are
 * judged in start, so awake has to run first.
 */
#include "modes/lbResult100kmh.h"

#include <cmath>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"
#include "modes/Measure.h"
#include "ui/Language.h"

namespace modes {

void lbResult100kmh::awake() {
    engine::EncryptedStore& store = engine().securePrefs();
    result_100m = store.getFloat(keys::kResult100, 10000.f);
    // With nothing stored the two defaults differ by exactly kOffset and would pass the
    // comparison; the separate flag is what tells that there is no result.
    result_check = store.getFloat(bestTime::kCheckKey, 10000.f + float(bestTime::kOffset));
}

void lbResult100kmh::start() {
    const std::string lang = ui::savedLanguage(engine());
    engine::EncryptedStore& store = engine().securePrefs();
    const bool flagged = store.getBool(keys::kHasResult100, false);
    // A saved 7.45 with 1241.45 gives about 0; the same copy with the time changed to 5.00 gives
    // 2.45 and is rejected. The tolerance absorbs float rounding near 1241.
    const float mismatch = std::fabs(std::fabs(result_check) - std::fabs(result_100m) - float(bestTime::kOffset));
    const bool valid = flagged && mismatch <= bestTime::kTolerance;
    std::string en, ru;
    if (valid) {
        const std::string time = formatNumber(store.getFloat(keys::kResult100, 10000.f), "00.00");
        en = "My time: " + time;
        ru = "Мое время: " + time;
    } else {
        en = "My time: no result yet";
        ru = "Мое время: пока нет результата";
    }
    // Any other language leaves the text set in the scene.
    if (lang == "EN") SetText(en);
    else if (lang == "RU") SetText(ru);
}

void lbResult100kmh::SetText(const std::string& newText) {
    if (auto* text = gameObject().getComponent<engine::Text>()) text->text = newText;
    else if (auto* mesh = gameObject().getComponent<engine::TextMesh>()) mesh->text = newText;
}

} // namespace modes
