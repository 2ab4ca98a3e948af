// A menu page that waits off screen until it is shown, then snaps to its place (anchored
// position zero) one physics step later.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace ui {

class UIPageAlignToScreen : public engine::Component {
public:
    float startTime = 0.f;  // game time the page was last enabled
    bool activated = false; // the page was aligned since it was last enabled

    void onEnable() override;
    void fixedUpdate() override;

    static void reflect(engine::Fields<UIPageAlignToScreen>& f) {
        f("startTime", &UIPageAlignToScreen::startTime)("activated", &UIPageAlignToScreen::activated);
    }
};

} // namespace ui
