// The plain store's file decoder (prefs.json). A file that decodes must encode and
// decode again to the same values; nothing may crash, hang or throw.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/prefs/PlainFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    engine::prefs::ValueMap values;
    std::vector<std::string> dropped;
    std::string reason;
    if (!engine::prefs::decodePlainValues(text, values, dropped, reason)) return 0;

    std::string again;
    if (!engine::prefs::encodePlainValues(values, again, reason)) return 0; // a key that is not UTF-8
    engine::prefs::ValueMap back;
    dropped.clear();
    if (!engine::prefs::decodePlainValues(again, back, dropped, reason) || !dropped.empty()) std::abort();
    if (back.size() != values.size()) std::abort();
    for (const auto& [key, value] : values) {
        auto it = back.find(key);
        if (it == back.end() || it->second.index() != value.index()) std::abort();
        if (auto* f = std::get_if<float>(&value)) {
            if (std::bit_cast<std::uint32_t>(*f) != std::bit_cast<std::uint32_t>(std::get<float>(it->second)))
                std::abort();
        } else if (it->second != value) {
            std::abort();
        }
    }
    return 0;
}
