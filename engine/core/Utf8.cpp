#include "engine/core/Utf8.h"

namespace engine {

namespace {

// The code point that starts at s[i] and its length in bytes, or 0 bytes when no
// well-formed letter starts there: a stray or cut-short sequence, an overlong form, a
// surrogate or a value past the last plane.
struct Step {
    char32_t cp;
    size_t bytes;
};

Step nextCodepoint(std::string_view s, size_t i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return {b, 1};
    int extra = 0;
    char32_t cp = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        cp = b & 0x07;
    } else {
        return {0, 0};
    }
    if (i + size_t(extra) >= s.size()) return {0, 0};
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((c & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, size_t(extra) + 1};
}

} // namespace

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const Step step = nextCodepoint(s, i);
        out.push_back(step.bytes ? step.cp : kReplacementChar);
        i += step.bytes ? step.bytes : 1;
    }
    return out;
}

bool isValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t bytes = nextCodepoint(s, i).bytes;
        if (!bytes) return false;
        i += bytes;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

size_t codepointCount(std::string_view text) { return decodeUtf8(text).size(); }

void eraseLastCodepoint(std::string& text) {
    if (text.empty()) return;
    std::u32string cps = decodeUtf8(text);
    cps.pop_back();
    text = encodeUtf8(cps);
}

std::string firstCodepoints(std::string_view text, size_t count) {
    std::u32string cps = decodeUtf8(text);
    if (cps.size() > count) cps.resize(count);
    return encodeUtf8(cps);
}

} // namespace engine
