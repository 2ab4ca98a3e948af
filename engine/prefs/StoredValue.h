// The typed values a store keeps under its text keys. Ordered by key so a
// saved file comes out the same for the same values.
#pragma once
#include <map>
#include <string>
#include <variant>

namespace engine::prefs {

static_assert(sizeof(int) == 4, "stores save int as 32 bits");
static_assert(sizeof(float) == 4, "stores save float as 32 bits");

using StoredValue = std::variant<int, float, std::string, bool>;
using ValueMap = std::map<std::string, StoredValue>;

} // namespace engine::prefs
