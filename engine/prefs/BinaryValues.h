// The encrypted store's plaintext: its typed values in a compact binary layout,
// little-endian throughout:
//   u32 entry count, then per entry in key order:
//   u8 type (1 int, 2 float, 3 text, 4 bool), u32 key size, key bytes, value:
//   int i32 | float u32 bit pattern | text u32 size + bytes | bool u8 0/1
// Floats keep their exact bits (NaN payloads, infinities, -0); texts and keys
// are any bytes.
#pragma once
#include "engine/prefs/StoredValue.h"

#include <string>
#include <string_view>

namespace engine::prefs {

std::string encodeBinaryValues(const ValueMap& values);
// Strict: sizes must fit, types must be known, keys unique, no trailing bytes.
bool decodeBinaryValues(std::string_view bytes, ValueMap& out, std::string& reason);

} // namespace engine::prefs
