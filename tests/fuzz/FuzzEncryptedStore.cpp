// The encrypted store's decoders: the sealed envelope (any change must fail to open,
// never crash) and the binary values inside it: what decodes must encode and decode
// again to the same values, bit for bit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/prefs/BinaryValues.h"
#include "engine/prefs/StoreCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    static const engine::prefs::StoreKey key = engine::prefs::deriveStoreKey("fuzz store key");

    std::string plain, reason;
    if (engine::prefs::openStoreBytes(key, input, plain, reason)) std::abort(); // a forged seal opened

    engine::prefs::ValueMap values;
    if (!engine::prefs::decodeBinaryValues(input, values, reason)) return 0;
    const std::string encoded = engine::prefs::encodeBinaryValues(values);
    // What decodes also seals and opens again.
    std::string sealed;
    if (!engine::prefs::sealStoreBytes(key, encoded, sealed, reason)) std::abort();
    if (!engine::prefs::openStoreBytes(key, sealed, plain, reason) || plain != encoded) std::abort();
    engine::prefs::ValueMap back;
    if (!engine::prefs::decodeBinaryValues(plain, back, reason)) std::abort();
    // Same entries; the encoding keeps float bits, so comparing encodings compares bits.
    if (back.size() != values.size() || engine::prefs::encodeBinaryValues(back) != encoded) std::abort();
    return 0;
}
