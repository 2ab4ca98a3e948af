#include "engine/widgets/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace engine {

void ContentSizeFitter::fit() {
    const Text* text = gameObject().getComponent<Text>();
    if (!text) return; // nothing to fit to
    const glm::vec2 wanted = text->preferredSize();
    RectTransform& rect = RectTransform::of(gameObject());
    if (horizontalFit == FitMode::PreferredSize) rect.setSizeAlong(0, wanted.x);
    if (verticalFit == FitMode::PreferredSize) rect.setSizeAlong(1, wanted.y);
    ++fitCount_;
}

} // namespace engine
