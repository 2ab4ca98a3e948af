// The remote settings reply as the game reads it. A reply that parses into settings
// the service could send must format back into a reply that parses the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/protocol/SettingsWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(bytes), size);
    const auto settings = t2::online::parseSettings(body);
    if (!settings || !t2::online::isSendable(*settings)) return 0;
    const auto again = t2::online::parseSettings(t2::online::formatSettings(*settings));
    if (!again || again->aRate != settings->aRate || again->avRate != settings->avRate ||
        again->ruCaption != settings->ruCaption || again->enCaption != settings->enCaption ||
        again->link != settings->link)
        std::abort();
    return 0;
}
