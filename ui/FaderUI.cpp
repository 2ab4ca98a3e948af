#include "ui/FaderUI.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ui {

void FaderUI::awake() {
    // Over the whole screen, whatever the scene gave it.
    engine::RectTransform& rect = engine::RectTransform::of(gameObject());
    rect.anchorMin = glm::vec2(0.f);
    rect.anchorMax = glm::vec2(1.f);
    rect.sizeDelta = glm::vec2(0.f);
    rect.anchoredPosition = glm::vec2(0.f);
    rt = &rect;
}

void FaderUI::start() {
    fade_time = 0.2f;
    gameObject().name = "Fader";
    fade_image = gameObject().getComponent<engine::Graphic>();
    fade_start_time = 0.f;
}

void FaderUI::update() {
    const float t = float(time().sceneTime);
    const float elapsed = t - fade_start_time;
    engine::Graphic* image = fade_image.get();
    switch (mode) {
    case UIFaderMode::fmFadeOut:
        if (image) image->color = glm::vec4(0.f, 0.f, 0.f, std::min(1.f, elapsed / fade_time));
        if (elapsed > fade_time) {
            mode = UIFaderMode::fmOff;
            if (sceneName == "Quit") engine().quit();
            else engine().loadScene(sceneName);
        }
        break;
    case UIFaderMode::fmFadeIn:
        if (image) image->color = glm::vec4(0.f, 0.f, 0.f, std::max(0.f, 1.f - elapsed / fade_time));
        if (elapsed > fade_time) {
            mode = UIFaderMode::fmOff;
            if (image) image->setEnabled(false);
        }
        break;
    case UIFaderMode::fmOff: break;
    }
}

void FaderUI::FadeOut(const std::string& scene) {
    engine::log("FadeOut(" + scene + ")");
    if (!start_faded) fade_start_time = float(time().sceneTime);
    start_faded = true;
    sceneName = scene;
    mode = UIFaderMode::fmFadeOut;
    if (engine::Graphic* image = fade_image.get()) image->setEnabled(true);
}

} // namespace ui
