#include "engine/widgets/UiImage.h"

#include <stb/stb_image.h>

#include "engine/core/Engine.h"

namespace engine {

glm::vec2 UiImage::spriteSize() {
    if (sizeRead_ && sizeOf_ == sprite) return spriteSize_;
    sizeRead_ = true;
    sizeOf_ = sprite;
    spriteSize_ = glm::vec2(0.f);
    if (sprite.empty()) return spriteSize_;
    const bool hasExt = sprite.size() > 4 && sprite.compare(sprite.size() - 4, 4, ".png") == 0;
    auto path = engine().resources().resourcePath(sprite, hasExt ? "" : ".png");
    int w = 0, h = 0, channels = 0;
    if (path && stbi_info(path->string().c_str(), &w, &h, &channels)) spriteSize_ = glm::vec2(float(w), float(h));
    return spriteSize_;
}

UiRect UiImage::drawnRect() {
    const RectTransform* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return {};
    const UiRect r = rt->rect();
    if (!preserveAspect) return r;
    const glm::vec2 s = spriteSize();
    if (s.x <= 0 || s.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteAspect = s.y / s.x;
    const float rectAspect = r.height / r.width;
    if (spriteAspect > rectAspect) {
        const float w = r.height / spriteAspect;
        return {r.x + (r.width - w) * rt->pivot.x, r.y, w, r.height};
    }
    const float h = spriteAspect * r.width;
    return {r.x, r.y + (r.height - h) * rt->pivot.y, r.width, h};
}

} // namespace engine
