#include "engine/widgets/Text.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/text/Font.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

std::shared_ptr<Font> Text::resolvedFont() const {
    if (!fontResolved_ || fontFor_ != font) {
        font_ = Font::find(engine(), font);
        fontFor_ = font;
        fontResolved_ = true;
    }
    return font_;
}

const TextLayout* Text::layout(glm::vec2 boxMin, glm::vec2 boxSize, float pixelsPerUnit) const {
    std::shared_ptr<Font> f = resolvedFont();
    if (!f) return nullptr;
    Laid& l = laid_;
    const TextStyle s = style();
    const bool same = l.font == f && l.boxMin == boxMin && l.boxSize == boxSize && l.pixelsPerUnit == pixelsPerUnit &&
                      l.style.fontSize == s.fontSize && l.style.lineSpacing == s.lineSpacing &&
                      l.style.alignment == s.alignment && l.style.wrap == s.wrap && l.text == text;
    if (!same) {
        l.text = text;
        l.font = f;
        l.style = s;
        l.boxMin = boxMin;
        l.boxSize = boxSize;
        l.pixelsPerUnit = pixelsPerUnit;
        l.layout = layoutText(*f, text, s, boxMin, boxSize, pixelsPerUnit);
    }
    return &l.layout;
}

glm::vec2 Text::preferredSize() const {
    float wrapWidth = 0.f;
    if (wrap)
        if (const RectTransform* rt = gameObject().getComponent<RectTransform>()) wrapWidth = rt->rect().width;
    Measured& m = measured_;
    if (m.fontSize == fontSize && m.lineSpacing == lineSpacing && m.wrapWidth == wrapWidth && m.text == text &&
        m.font == font)
        return m.size;
    if (std::shared_ptr<Font> f = resolvedFont()) {
        m = {text, font, fontSize, lineSpacing, wrapWidth, measureText(*f, text, style(), wrapWidth)};
        return m.size;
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
