#include "engine/widgets/Text.h"

#include <algorithm>

namespace engine {

glm::vec2 Text::preferredSize() const {
    // Counts characters, not bytes: Cyrillic letters take two bytes in UTF-8.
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
