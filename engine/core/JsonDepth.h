// A guard for JSON read from files: how deep its arrays and objects nest, found by
// one pass over the text before it is parsed. Deep nesting is never meant in our
// files, and a tree thousands of levels deep overflows the stack of the code that
// walks it (printing, merging, building objects), so such a text is treated as
// malformed.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// No file of the game nests anywhere near this deep.
inline constexpr int kMaxJsonDepth = 128;

// The byte offset of the first '[' or '{' that opens level maxDepth + 1, or nullopt
// when the text nests no deeper than maxDepth. Brackets inside strings do not count.
// For text that is not JSON the answer still bounds how deep a parser can get.
std::optional<std::size_t> findJsonTooDeep(std::string_view text, int maxDepth = kMaxJsonDepth);

// The problem found by findJsonTooDeep, for a log line or an error:
// "nested deeper than 128 levels at line 3, column 7".
std::string jsonTooDeepMessage(std::string_view text, std::size_t offset, int maxDepth = kMaxJsonDepth);

} // namespace engine
