// UTF-8 decoding and checking of good and broken bytes, and cutting text by letters.
#include <gtest/gtest.h>

#include "engine/core/Utf8.h"

namespace {

TEST(Utf8Test, DecodesLettersAndReplacesBrokenBytes) {
    struct Case {
        const char* why;
        std::string bytes;
        std::u32string letters;
    } cases[] = {
        {"ascii", "Go", U"Go"},
        {"cyrillic", "Пуск", U"Пуск"},
        {"three and four bytes", "\u20AC\U0001F697", U"\u20AC\U0001F697"},
        {"stray continuation byte",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"cut short at the end", "a\xD0", U"a\uFFFD"},
        {"lead byte without its continuation",
         "\xD0"
         "a",
         U"\uFFFDa"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(engine::decodeUtf8(c.bytes), c.letters);
        // Well formed exactly when nothing had to be replaced.
        EXPECT_EQ(engine::isValidUtf8(c.bytes), c.letters.find(engine::kReplacementChar) == std::u32string::npos);
    }
    EXPECT_EQ(engine::encodeUtf8(U"Пуск\U0001F697"), "Пуск\U0001F697");
}

TEST(Utf8Test, CountsAndCutsWholeLetters) {
    std::string s = "Ок";
    EXPECT_EQ(engine::codepointCount(s), 2u);
    engine::eraseLastCodepoint(s);
    EXPECT_EQ(s, "О");
    engine::eraseLastCodepoint(s);
    engine::eraseLastCodepoint(s); // empty stays empty
    EXPECT_EQ(s, "");
    EXPECT_EQ(engine::firstCodepoints("Жигули", 3), "Жиг");
    EXPECT_EQ(engine::firstCodepoints("ab", 5), "ab");
}

} // namespace
