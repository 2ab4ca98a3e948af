// Parks the menu's pages off screen when the menu is created; a page is then shown or
// hidden by switching its object on or off (UIPageAlignToScreen brings it into place).
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace ui {

class UIPageHidden : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> pages; // pages moved off screen when this one wakes

    void awake() override; // every page to (-2000, -2000)

    void Show(engine::GameObject& tr, bool active);

    static void reflect(engine::Fields<UIPageHidden>& f) { f("pages", &UIPageHidden::pages); }
};

} // namespace ui
