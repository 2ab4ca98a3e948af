#include "engine/widgets/Text.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/text/Font.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

std::shared_ptr<Font> Text::resolvedFont() const { return Font::find(engine(), font); }

glm::vec2 Text::preferredSize() const {
    if (std::shared_ptr<Font> f = resolvedFont()) {
        float wrapWidth = 0.f;
        if (wrap)
            if (const RectTransform* rt = gameObject().getComponent<RectTransform>()) wrapWidth = rt->rect().width;
        return measureText(*f, text, style(), wrapWidth);
    }
    // Rough measure: counts characters, not bytes (Cyrillic letters take two bytes in UTF-8).
    int lines = 1, column = 0, widest = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            ++lines;
            column = 0;
        } else if ((c & 0xC0) != 0x80) { // not a continuation byte
            widest = std::max(widest, ++column);
        }
    }
    const float size = float(fontSize);
    return {widest * size * 0.5f, lines * size * lineSpacing};
}

} // namespace engine
