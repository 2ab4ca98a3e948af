// A user-interface text label on a canvas.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/data/Reflect.h"
#include "engine/widgets/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    std::string text; // UTF-8, '\n' breaks lines
    std::string font; // font resource; empty takes the default font
    int fontSize = 14; // pixels
    float lineSpacing = 1.f;

    // Size the text needs, in canvas pixels. Until the font renderer measures glyphs,
    // every character is taken as half the font size wide.
    glm::vec2 preferredSize() const;

    static void reflect(Fields<Text>& f) {
        f("text", &Text::text)("font", &Text::font)("fontSize", &Text::fontSize)("lineSpacing", &Text::lineSpacing);
        reflectGraphic(f);
    }
};

} // namespace engine
