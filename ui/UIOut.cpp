#include "ui/UIOut.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace ui {

void UIOut::lookUp() {
    engine::GameObject* canvas = engine().find("Canvas");
    sc = canvas ? canvas->getComponent<engine::Canvas>() : nullptr;
    if (engine().sceneName() == "menu")
        if (engine::GameObject* menu = engine().find("Menu")) m = menu->getComponent<Menu>();
    awakeDone = true;
}

// A scene's objects are enabled as its file is read, before the objects after them
// exist, so the lookups wait for start, when the whole scene is there; start comes
// before the first frame, and so before the first slide.
void UIOut::onEnable() {
    if (awakeDone && !m) engine::log("has no garage");
}

void UIOut::start() {
    lookUp();
    if (!m) engine::log("has no garage");
    rt_cur = &engine::RectTransform::of(gameObject());
    def = rt_cur->anchoredPosition;
}

void UIOut::fixedUpdate() {
    Menu* menu = m.get();
    engine::RectTransform* rect = rt_cur.get();
    if (!menu || !rect) return;
    setk(menu->modeoutdelta);
    rect->anchoredPosition = def + kd * (k * menu->modeout);
}

void UIOut::setk(float modeoutdelta) { k = modeoutdelta < 0.f && back_inverse ? -1.f : 1.f; }

} // namespace ui
