#include "online/ShownTime.h"

#include <cstdio>

#include "online/protocol/ScoreWire.h"

namespace online {

std::string shownTime(float seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(seconds));
    return buffer;
}

std::string shownTimeField(std::string_view field) {
    // Read back as the float the game measured and posted, so a row rounds exactly as
    // the test ground rounded the same time.
    const auto value = t2::online::parseScoreText(field);
    return value ? shownTime(float(*value)) : std::string(field);
}

} // namespace online
