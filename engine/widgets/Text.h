// A user-interface text label on a canvas, drawn with a TrueType font from the glyph
// atlas. fontSize is in canvas units per em; lines break at '\n' and, with wrap, at
// the rect's width; alignment places the lines in the rect.
#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/data/Reflect.h"
#include "engine/text/TextLayout.h"
#include "engine/widgets/Graphic.h"

namespace engine {

class Font;

class Text : public Graphic {
public:
    std::string text;  // UTF-8, '\n' breaks lines
    std::string font;  // font resource ("Fonts/DejaVuSans"); empty takes the default font
    int fontSize = 14; // canvas units per em
    float lineSpacing = 1.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
    // A rim drawn round the letters so the label reads over any background (bright sky,
    // dark road): its colour (alpha 0: no rim) and its width in canvas units.
    glm::vec4 outlineColor{0.f};
    float outlineWidth = 1.f;

    // Size the text needs in canvas units: its widest line and all its lines, measured
    // with the font's real glyphs (wrapped at the rect's width when wrap is on). Without
    // a readable font every letter is taken as half the font size wide.
    glm::vec2 preferredSize() const;
    // The font this text is drawn with, or nullptr when none can be read.
    std::shared_ptr<Font> resolvedFont() const;
    TextStyle style() const { return {float(fontSize), lineSpacing, alignment, wrap}; }
    // The glyphs laid out in the rect box at pixelsPerUnit, kept while nothing changes.
    const TextLayout* layout(glm::vec2 boxMin, glm::vec2 boxSize, float pixelsPerUnit) const;

    static void reflect(Fields<Text>& f) {
        f("text", &Text::text)("font", &Text::font)("fontSize", &Text::fontSize)("lineSpacing", &Text::lineSpacing)(
            "alignment", &Text::alignment)("wrap", &Text::wrap)("outlineColor", &Text::outlineColor)(
            "outlineWidth", &Text::outlineWidth);
        reflectGraphic(f);
    }

private:
    // The last measure and what it was taken for: layout asks many times a frame.
    struct Measured {
        std::string text, font;
        int fontSize = -1;
        float lineSpacing = 0.f, wrapWidth = 0.f;
        glm::vec2 size{0.f};
    };
    mutable Measured measured_;
    struct Laid {
        std::string text;
        std::shared_ptr<Font> font;
        TextStyle style;
        glm::vec2 boxMin{0.f}, boxSize{-1.f};
        float pixelsPerUnit = 0.f;
        TextLayout layout;
    };
    mutable Laid laid_;
    mutable std::shared_ptr<Font> font_; // resolved for fontFor_
    mutable std::string fontFor_;
    mutable bool fontResolved_ = false;
};

} // namespace engine
