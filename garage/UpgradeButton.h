// One button of the upgrade shop: the part's icon, its title and its state on the
// player's car ("installed", or why it cannot be fitted). A click fits or removes the
// part through the car's tuned-car component and plays the shop's sound.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiImage.h"

namespace tuning {
class Upgrade;
}
namespace tuning {
class Upgradable;
}

namespace garage {

class UpgradeButton : public engine::Component {
public:
    std::string upgrade_caption;            // the part's catalogue key and its object's name on the car
    engine::Ref<engine::RawImage> icon;     // the part's picture
    engine::Ref<engine::Text> labelCaption; // the part's title
    engine::Ref<engine::Text> labelState;   // the state line
    std::string lang;                       // "EN" or "RU", read by Init
    bool installed = false;                 // the part is on the current car
    bool canInstall = true;                 // the car carries the part and every part it needs
    engine::Ref<tuning::Upgrade> u;         // the part's record on the car, when it carries it
    bool needMore = false;                  // the car carries the part but a needed one is missing

    UpgradeButton() { skipFramePasses(); }

    // Resolves the part on the car, reads the language, shows the state and the icon.
    void Init();
    // Refreshes `installed` and the two labels.
    void CheckInstalled();
    // Fits or removes the part, or plays the error sound when it cannot be fitted.
    void OnClick();
    // Plays a one-shot sound from a resource path on a child object of its own.
    void PlayAudio(const std::string& path);

    // Works out canInstall and needMore again from the car as it stands (after another
    // button fitted or removed a part) and refreshes the labels.
    void Refresh();

    static void reflect(engine::Fields<UpgradeButton>& f) {
        f("upgrade_caption", &UpgradeButton::upgrade_caption)("icon", &UpgradeButton::icon)(
            "labelCaption", &UpgradeButton::labelCaption)("labelState", &UpgradeButton::labelState)(
            "lang", &UpgradeButton::lang)("installed", &UpgradeButton::installed)(
            "canInstall", &UpgradeButton::canInstall)("needMore", &UpgradeButton::needMore);
    }

    static constexpr const char* kErrorSound = "GUI/Sounds/error";
    static constexpr const char* kUpgradeSound = "GUI/Sounds/upgrade";

private:
    tuning::Upgradable* car() const;
    void resolvePart();
    void showIcon();
    bool resolved_ = false; // Init found the car's "Upgradable" object
};

} // namespace garage
