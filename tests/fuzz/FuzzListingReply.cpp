// The leaderboard's listing reply as the game splits it: names, then times, each
// followed by "|||". Rows pair field k with field n + k; a name unescapes to what
// escaping it gives back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/protocol/ScoreWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(bytes), size);
    const auto fields = t2::online::splitListingFields(body);
    const auto rows = t2::online::splitListing(body);
    if (rows.size() != fields.size() / 2) std::abort();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].time != fields[rows.size() + k]) std::abort();
        const std::string name = rows[k].name;
        if (t2::online::unescapeListingField(t2::online::escapeListingField(name)) != name) std::abort();
    }
    return 0;
}
