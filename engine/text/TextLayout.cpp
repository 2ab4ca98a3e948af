/*
 * Breaks UTF-8 text into lines and places each letter's quad inside a box, with y pointing up.
 * measureText and layoutText both go through breakLines and lineWidth, so a measured size agrees
 * with the layout made from the same style and wrap width. layoutText then turns the anchor into a
 * start for the block and for each line, and walks a pen along the baseline, fetching glyphs from
 * the font, which may rasterise them on the way.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Utf8.h"

namespace engine {

// Listed row by row, the order layoutText's arithmetic fits: MiddleRight, at place 5, gives column
// 5 % 3 = 2 and row 5 / 3 = 1.
std::vector<std::string_view> enumNames(TextAnchor) {
    return {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
            "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}

namespace {

struct Line {
    std::u32string text;
    float width = 0.f;
};

// Has to add up the same steps as the pen in layoutText, kerning between neighbours but not after
// the last letter, or centred and right-aligned lines would sit off.
float lineWidth(const Font& font, std::u32string_view s, float size) {
    float w = 0.f;
    for (size_t i = 0; i < s.size(); ++i) {
        w += font.advance(s[i], size);
        if (i + 1 < s.size()) w += font.kerning(s[i], s[i + 1], size);
    }
    return w;
}

// Splits at '\n' and, with a wrap width, greedily at spaces; a word longer than the
// width stays whole on its own line.
std::vector<Line> breakLines(const Font& font, std::string_view text, float size, float wrapWidth) {
    // At least one line comes back: empty text gives one empty line, and a final '\n' adds
    // another.
    std::vector<Line> lines;
    const std::u32string all = decodeUtf8(text);
    size_t start = 0;
    for (;;) {
        const size_t end = all.find(U'\n', start);
        std::u32string para = all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        // Text with "\r\n" endings would otherwise carry the '\r' into the line as a letter.
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        if (wrapWidth <= 0.f) {
            lines.push_back({para, lineWidth(font, para, size)});
        } else {
            std::u32string current;
            size_t i = 0;
            bool any = false;
            // The <= lets an empty paragraph through once, and keeps a trailing space by way of an
            // empty last word.
            while (i <= para.size()) {
                size_t j = para.find(U' ', i);
                if (j == std::u32string::npos) j = para.size();
                const std::u32string word = para.substr(i, j - i);
                // any tells the first word from an empty start left by a leading space, so " a"
                // keeps its space.
                std::u32string tryLine = current.empty() && !any ? word : current + U' ' + word;
                // With words 20 wide, spaces 5 and a wrap width of 50, "aa bb" is 45 and fits;
                // adding "cc" makes 70, so "cc" opens the next line and the space between is
                // dropped.
                if (any && lineWidth(font, tryLine, size) > wrapWidth) {
                    lines.push_back({current, lineWidth(font, current, size)});
                    current = word;
                } else {
                    current = tryLine;
                }
                any = true;
                i = j + 1;
            }
            lines.push_back({current, lineWidth(font, current, size)});
        }
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return lines;
}

} // namespace

glm::vec2 measureText(const Font& font, std::string_view text, const TextStyle& style, float wrapWidth) {
    const std::vector<Line> lines = breakLines(font, text, style.fontSize, wrapWidth);
    float widest = 0.f;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    return {widest, float(lines.size()) * font.lineHeight(style.fontSize) * style.lineSpacing};
}

TextLayout layoutText(Font& font, std::string_view text, const TextStyle& style, glm::vec2 boxMin, glm::vec2 boxSize,
                      float pixelsPerUnit) {
    TextLayout out;
    const float size = style.fontSize;
    const std::vector<Line> lines = breakLines(font, text, size, style.wrap ? boxSize.x : 0.f);
    const float lineHeight = font.lineHeight(size) * style.lineSpacing;
    out.lines = int(lines.size());
    for (const Line& l : lines) out.size.x = std::max(out.size.x, l.width);
    out.size.y = float(lines.size()) * lineHeight;

    const int a = int(style.alignment);
    const int column = a % 3, row = a / 3; // 0 left/upper, 1 centre/middle, 2 right/lower
    const float top = boxMin.y + boxSize.y;
    // For a box from 0 to 100 and text 40 high, the block's top is 100, 70 or 40. In a box of no
    // size at the origin, the middle row gives half the text's height.
    const float blockTop = row == 0 ? top : row == 1 ? top - (boxSize.y - out.size.y) * 0.5f : boxMin.y + out.size.y;

    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.f;
    const int pixelSize = std::max(1, int(std::lround(size * ppu)));
    // Size 16 at 2 pixels per unit is rasterised at 32 and scaled back by 0.5. Taken from the
    // rounded pixel size, the factor also undoes the rounding.
    const float unitsPerPixel = size / float(pixelSize); // bitmap pixels to layout units

    // The first baseline sits an ascent below the top; extra line spacing goes below.
    float baseline = blockTop - font.ascent(size) - (lineHeight - font.lineHeight(size)) * 0.5f;
    for (const Line& l : lines) {
        float x = column == 0   ? boxMin.x
                  : column == 1 ? boxMin.x + (boxSize.x - l.width) * 0.5f
                                : boxMin.x + boxSize.x - l.width;
        for (size_t i = 0; i < l.text.size(); ++i) {
            const char32_t c = l.text[i];
            const Glyph& g = font.glyph(c, pixelSize);
            if (g.size.x > 0 && g.size.y > 0) {
                PlacedGlyph p;
                p.codepoint = c;
                const glm::vec2 upperLeft(x + g.offset.x * unitsPerPixel, baseline + g.offset.y * unitsPerPixel);
                p.min = {upperLeft.x, upperLeft.y - float(g.size.y) * unitsPerPixel};
                p.max = {upperLeft.x + float(g.size.x) * unitsPerPixel, upperLeft.y};
                // Left in pixels, not as texture coordinates: a later letter may still grow the
                // atlas, so the division by its size has to wait until the layout is done.
                p.atlasPos = g.atlasPos;
                p.atlasSize = g.size;
                out.glyphs.push_back(p);
            }
            // Uses the exact size, not the glyph's own advance at the rounded pixel size, to stay
            // in step with lineWidth.
            x += font.advance(c, size);
            if (i + 1 < l.text.size()) x += font.kerning(c, l.text[i + 1], size);
        }
        baseline -= lineHeight;
    }
    return out;
}

} // namespace engine
