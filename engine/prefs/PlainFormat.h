// The plain store's file: readable JSON that keeps each value's type, e.g.
//   {"version":1,"values":{"Lang":{"s":"EN"},"Way":{"i":1},"x":{"f":0.5}}}
// Tags: "i" int, "f" float, "s" text, "b" bool. A float that JSON cannot hold
// (NaN, infinity) is written as its 32-bit pattern, "f":"0x7fc00000"; a text that
// is not valid UTF-8 is written as hex bytes under "sx".
#pragma once
#include "engine/prefs/StoredValue.h"

#include <string>
#include <string_view>

namespace engine::prefs {

inline constexpr int kPlainFormatVersion = 1;

// Fails (with reason) only for a key that is not valid UTF-8.
bool encodePlainValues(const ValueMap& values, std::string& out, std::string& reason);
// Strict: anything but a well-formed file of this version fails with a reason.
bool decodePlainValues(std::string_view text, ValueMap& out, std::string& reason);

} // namespace engine::prefs
