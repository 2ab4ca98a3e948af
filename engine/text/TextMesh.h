// Text placed in the 3D world (signs, boards), drawn by the scene renderer, not a canvas.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/text/TextLayout.h"

namespace engine {

class TextMesh : public Component {
public:
    std::string text; // UTF-8, '\n' breaks lines
    std::string font;
    int fontSize = 0;          // 0 takes the font's own size
    float characterSize = 1.f; // world units per font pixel, scaled by the object
    glm::vec4 color{1.f};
    // Which point of the text sits at the object's origin: the upper left corner of its
    // first line, or its middle, so a sign or a dial number centres on its place.
    TextAnchor anchor = TextAnchor::UpperLeft;

    static void reflect(Fields<TextMesh>& f) {
        f("text", &TextMesh::text)("font", &TextMesh::font)("fontSize", &TextMesh::fontSize)(
            "characterSize", &TextMesh::characterSize)("color", &TextMesh::color)("anchor", &TextMesh::anchor);
    }
};

} // namespace engine
