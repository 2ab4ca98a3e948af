// The plain store's file: readable JSON that keeps each value's type, e.g.
//   {"version":1,"values":{"Lang":{"s":"EN"},"Way":{"i":1},"x":{"f":0.5}}}
// Tags: "i" int, "f" float, "s" text, "b" bool. A float that JSON cannot hold
// (NaN, infinity) is written as its 32-bit pattern, "f":"0x7fc00000"; a text that
// is not valid UTF-8 is written as hex bytes under "sx".
#pragma once
#include "engine/prefs/StoredValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::prefs {

inline constexpr int kPlainFormatVersion = 1;

// Fails (with reason) only for a key that is not valid UTF-8.
bool encodePlainValues(const ValueMap& values, std::string& out, std::string& reason);
// A file that is not well-formed JSON of this version fails with a reason. In a good
// file, an entry that does not decode is left out and described in dropped, so one bad
// entry never costs the others.
bool decodePlainValues(std::string_view text, ValueMap& out, std::vector<std::string>& dropped, std::string& reason);

} // namespace engine::prefs
