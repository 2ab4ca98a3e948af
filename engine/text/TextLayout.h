// Lays a UTF-8 text out in lines inside a box: line breaks at '\n', optional word wrap
// at the box's width, alignment of each line and of the block, kerning. Positions are
// in layout units (canvas units for widgets), y up, in the box's coordinates; glyph
// bitmaps come from the font's atlas at the size the text is shown in pixels.
#pragma once
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/text/Font.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
std::vector<std::string_view> enumNames(TextAnchor);

struct TextStyle {
    float fontSize = 14.f;   // layout units per em
    float lineSpacing = 1.f; // times the font's line height
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false; // break lines at spaces to stay inside the box's width
};

struct PlacedGlyph {
    char32_t codepoint = 0;
    glm::vec2 min{0.f}, max{0.f}; // the bitmap's box, layout units
    glm::ivec2 atlasPos{0}, atlasSize{0};
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs; // only those with pixels
    glm::vec2 size{0.f};             // widest line, and the lines' total height
    int lines = 0;
};

// Measures without the atlas: the widest line and the height of all lines; wrapWidth
// > 0 wraps at that width.
glm::vec2 measureText(const Font& font, std::string_view text, const TextStyle& style, float wrapWidth = 0.f);

// Lays out and rasterises. boxMin/boxSize is the box in layout units; pixelsPerUnit is
// how many screen pixels a layout unit covers (the canvas's scale), which sets the size
// the glyphs are rasterised at.
TextLayout layoutText(Font& font, std::string_view text, const TextStyle& style, glm::vec2 boxMin, glm::vec2 boxSize,
                      float pixelsPerUnit);

} // namespace engine
