// The black screen fade: every scene fades in from black, and every scene change is a
// short fade to black followed by the load. Lives on a full-screen black image; other
// components find it as the scene object "Fader".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"

namespace ui {

class FaderUI : public engine::Component {
public:
    enum class UIFaderMode : int32_t { fmFadeIn = 0, fmFadeOut = 1, fmOff = 2 };

    UIFaderMode mode = UIFaderMode::fmFadeIn; // fading in, fading out, or idle
    float fade_start_time = 0.f;              // scene clock when the current fade began
    engine::Ref<engine::Graphic> fade_image;  // the black overlay
    float fade_time = 0.2f;                   // seconds
    std::string sceneName;                    // loaded when the fade-out ends; "Quit" quits
    bool start_faded = false;                 // a fade-out has begun
    engine::Ref<engine::RectTransform> rt;    // the overlay's own rectangle

    void awake() override;
    void start() override;
    void update() override;

    // Fades to black, then loads scene ("Quit" quits the game). Only the first call
    // starts the clock; a later one during the same fade only changes the target.
    void FadeOut(const std::string& scene);

    static void reflect(engine::Fields<FaderUI>& f) {
        f("mode", &FaderUI::mode)("fade_start_time", &FaderUI::fade_start_time)("fade_image", &FaderUI::fade_image)(
            "fade_time", &FaderUI::fade_time)("sceneName", &FaderUI::sceneName)("start_faded", &FaderUI::start_faded);
    }
};

inline std::vector<std::string_view> enumNames(FaderUI::UIFaderMode) { return {"fmFadeIn", "fmFadeOut", "fmOff"}; }

} // namespace ui
