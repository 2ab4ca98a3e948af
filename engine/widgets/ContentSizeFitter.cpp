/*
 * Gives its object's rect the size that LayoutGroup::preferredSizeOf reports, on the axes set to
 * PreferredSize. Both entry points share apply(); fit() adds the count.
 */
#include "engine/widgets/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace engine {

void ContentSizeFitter::fit() {
    if (apply()) ++fitCount_;
}

bool ContentSizeFitter::apply() {
    GameObject& o = gameObject();
    const LayoutGroup* group = o.getComponent<LayoutGroup>();
    const Text* text = o.getComponent<Text>();
    // A disabled group is no content to fit to, while a text counts whether enabled or not.
    if (!(group && group->enabled()) && !text) return false; // nothing to fit to
    const glm::vec2 wanted = LayoutGroup::preferredSizeOf(o);
    RectTransform& rect = RectTransform::of(o);
    if (horizontalFit == FitMode::PreferredSize) rect.setSizeAlong(0, wanted.x);
    if (verticalFit == FitMode::PreferredSize) rect.setSizeAlong(1, wanted.y);
    return true;
}

} // namespace engine
