/*
 * Pins down the texts exchanged with the score server: escaped names, signatures, queries, score
 * numbers and listings. The functions are called directly, without engine or server, so a failure
 * here points at the format and not at the screen. They build on each other: the text from
 * formatScore() is what gets signed and sent, and splitListing() must read back what
 * formatListing() writes. The larger tests walk a table of cases and print the input that failed.
 */
#include "online/protocol/ScoreWire.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace t2::online;

TEST(ScoreWire, EscapesTheNameByteByByte) {
    struct Case {
        std::string in, out;
    };
    // A space becomes "+" and a real "+" becomes "%2b", so the two stay distinct. The explicit
    // lengths keep the zero byte inside the string, where a plain literal would end at it.
    const Case cases[] = {
        {"John Smith", "John+Smith"},
        {"  abc  ", "++abc++"},
        {"@&;:<>=?\"'/\\!#%+$,{}|^[]`", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
        {"a-b_c.d~e*f(g)h", "a-b_c.d~e*f(g)h"}, // unreserved and other punctuation stay
        {std::string("\x01\x1f\x7f", 3), "%01%1f%7f"},
        {std::string("a\0b", 3), "a%00b"},
        {"\xff\x80", "%ff%80"},
        {"Иван", "%d0%98%d0%b2%d0%b0%d0%bd"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(escapeName(c.in), c.out) << c.in;
}

TEST(ScoreWire, SignatureIsMd5OfPrefixNameScoreKey) {
    // Vectors from `printf '%s' '<text>' | md5sum`.
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The four parts are joined with nothing between them, in the order prefix, name, score, key.
    EXPECT_EQ(scoreSignature("t2-dev-prefix-0123456789abcdefghi", "John Smith", "7.25", "t2-dev-key-012345678"),
              "10bdf2ca83e6b771bb319536e5b21f8b");
    // A Cyrillic name is signed as its plain UTF-8 bytes, not in its escaped form.
    EXPECT_EQ(scoreSignature("PREFIX", "Иван", "7.25", "KEY"), "a71826a5ffafdc6802924cb42eaed7da");
}

TEST(ScoreWire, PostAndListingQueries) {
    // The name is escaped in the query, but signed as typed; the guid goes as it is.
    EXPECT_EQ(buildPostQuery("John Smith", "7.25", "10bdf2ca83e6b771bb319536e5b21f8b", "PixelAndroidGPU123"),
              "name=John+Smith&score=7.25&hash=10bdf2ca83e6b771bb319536e5b21f8b&guid=PixelAndroidGPU123");
    // The leading "&" belongs to the format; the screen's requests carry it right after the "?".
    EXPECT_EQ(buildListingQuery(3, "dev1"), "&from=3&guid=dev1");
    // A negative start is raised to 0.
    EXPECT_EQ(buildListingQuery(-2, "dev1"), "&from=0&guid=dev1");
}

TEST(ScoreWire, ScoreTextIsShortestDecimalAndParsedStrictly) {
    EXPECT_EQ(formatScore(7.25f), "7.25");
    EXPECT_EQ(formatScore(12.f), "12");
    const float odd = 7.123456f;
    // Parsing gives a double; cast back to float it must be the very same value, so no digit that
    // matters was dropped.
    EXPECT_EQ(static_cast<float>(*parseScoreText(formatScore(odd))), odd);

    EXPECT_EQ(parseScoreText("7.25"), 7.25);
    EXPECT_EQ(parseScoreText("1000"), 1000.0);
    // A score needs digits on both sides of any point and nothing else around them. Length is
    // limited too: "1000" passes above, while "12345" and ten decimals are refused.
    for (const char* bad :
         {"", ".5", "7.", "-7", "+7", "1e3", "nan", "inf", "7,25", "7.25 ", "12345", "0x10", "7.1234567890", "7..2"})
        EXPECT_FALSE(parseScoreText(bad)) << bad;
}

TEST(ScoreWire, NameRules) {
    struct Case {
        std::string name;
        NameProblem problem;
    };
    // Lengths count characters, not bytes: 24 Cyrillic letters pass with 48 bytes, while 25 of "x"
    // are too many. For the minimum of three, outer spaces are left out, so "  ab  " is too short
    // despite its six characters.
    const Case cases[] = {
        {"abc", NameProblem::None},
        {"  abc  ", NameProblem::None}, // three letters with spaces around them
        {"  ab  ", NameProblem::TooShort},
        {"Иван", NameProblem::None},
        {"Ив ", NameProblem::TooShort},
        {"John Smith", NameProblem::None},
        {"ab|||cd", NameProblem::HasSeparator},
        {"a|b|c", NameProblem::None},
        {"Enter you name here", NameProblem::Placeholder},
        {"Введите ваше имя", NameProblem::Placeholder},
        {"abc\x01", NameProblem::ControlCharacter},
        {"ab\ncd", NameProblem::ControlCharacter},
        {"abc\xff", NameProblem::NotUtf8},
        {"abc\xd0", NameProblem::NotUtf8},     // cut in the middle of a character
        {"abc\xc0\xaf", NameProblem::NotUtf8}, // over-long form
        {std::string(24, 'x'), NameProblem::None},
        {std::string(25, 'x'), NameProblem::TooLong},
        {"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", NameProblem::None}, // 24 characters, 48 bytes
        {"'); DROP TABLE scores;--", NameProblem::None},
    };
    for (const auto& c : cases) EXPECT_EQ(checkName(c.name), c.problem) << c.name;
}

TEST(ScoreWire, ListingRoundTripsAnyName) {
    // Names that would upset a plain split: one holds the separator itself, and "50%7c" would come
    // back as "50|" if its percent sign were not escaped as well.
    const std::vector<ListingRow> rows = {
        {"ann", "7.1"}, {"b|||c", "8.4"}, {"|x|", "9"}, {"50%7c", "10.5"}, {"Иван Петров", "11"}};
    const std::string body = formatListing(rows);
    EXPECT_EQ(body.substr(0, 11), "ann|||b%7c%");
    const auto back = splitListing(body);
    // Stops the test on a wrong count, so the loop can't index past the end of back.
    ASSERT_EQ(back.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(back[i].name, rows[i].name);
        EXPECT_EQ(back[i].time, rows[i].time);
    }
    // The game's plain split sees exactly 2n fields.
    EXPECT_EQ(splitListingFields(body).size(), 2 * rows.size());
}

TEST(ScoreWire, SplitsRepliesAsTheGameDoes) {
    struct Case {
        std::string body;
        std::vector<ListingRow> rows;
    };
    // Once empty fields are dropped, half the count, rounded down, is the number of rows, and name
    // i goes with field i plus that number. Five fields give 5 / 2 = 2 rows, so "extra" is left
    // over; an error text is one field and gives none.
    const Case cases[] = {
        {"a|||b|||7.1|||8.4", {{"a", "7.1"}, {"b", "8.4"}}},
        {"a|||b|||7.1|||8.4|||extra", {{"a", "7.1"}, {"b", "8.4"}}}, // a last odd field is ignored
        {"|||a||||||7.1|||", {{"a", "7.1"}}},                        // empty fields dropped
        {"", {}},
        {"|||", {}},
        {"There was an error getting the high score: timeout", {}},
        {"a||b|||7", {{"a||b", "7"}}},
    };
    for (const auto& c : cases) {
        const auto rows = splitListing(c.body);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.body;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, c.rows[i].name) << c.body;
            EXPECT_EQ(rows[i].time, c.rows[i].time) << c.body;
        }
    }
    EXPECT_EQ(formatListing({}), "");
}
