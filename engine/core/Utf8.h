// UTF-8 text as the engine reads it: decoding to code points (a malformed byte reads as
// U+FFFD and decoding goes on), checking that a text is well formed (the stores refuse
// one that is not), encoding, counting and cutting by code point. One decoder for the
// widgets, the fonts and the stores; the score wire keeps its own strict one, since the
// service shares it and may not use the engine.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

constexpr char32_t kReplacementChar = 0xFFFD;

std::u32string decodeUtf8(std::string_view text);
// True when every byte belongs to a well-formed letter (no overlong forms, surrogates or
// values past U+10FFFF).
bool isValidUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t codepoint);
std::string encodeUtf8(std::u32string_view text);
size_t codepointCount(std::string_view text);
// Removes the last code point (a whole multi-byte letter); nothing when empty.
void eraseLastCodepoint(std::string& text);
// The first `count` code points.
std::string firstCodepoints(std::string_view text, size_t count);

} // namespace engine
