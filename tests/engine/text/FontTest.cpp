// The shipped font: real glyph metrics, Cyrillic rasterised into the atlas, line
// layout with alignment and wrapping, and labels measured with it.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "tests/support/TestEngine.h"

namespace {

using engine::Font;
using engine::TextAnchor;

class FontTest : public ::testing::Test {
protected:
    t2test::TestEngine game; // the shipped assets, which hold the font
    std::shared_ptr<Font> font = Font::find(*game, "");
};

// Coverage summed over a placed glyph's bitmap.
int inkOf(const Font& f, const engine::PlacedGlyph& g) {
    int sum = 0;
    for (int y = 0; y < g.atlasSize.y; ++y)
        for (int x = 0; x < g.atlasSize.x; ++x) sum += f.atlas().pixel(g.atlasPos.x + x, g.atlasPos.y + y).a;
    return sum;
}

TEST_F(FontTest, CyrillicIsMeasuredAndRasterisedIntoInkedGlyphs) {
    ASSERT_NE(font, nullptr);
    for (char32_t c : U"ЖигулиПуск") EXPECT_TRUE(c == 0 || font->hasGlyph(c)) << uint32_t(c);
    const uint64_t before = font->atlasVersion();
    engine::TextStyle style;
    style.fontSize = 32;
    const auto laid = engine::layoutText(*font, "Жигули", style, {0, 0}, {400, 100}, 1.f);
    ASSERT_EQ(laid.glyphs.size(), 6u);
    EXPECT_GT(font->atlasVersion(), before);
    for (const auto& g : laid.glyphs) {
        SCOPED_TRACE(uint32_t(g.codepoint));
        EXPECT_GT(g.atlasSize.x, 0);
        EXPECT_GT(inkOf(*font, g), 255 * 10) << "some pixels of the letter are drawn";
        EXPECT_LT(g.max.x, 400.f);
    }
    for (size_t i = 1; i < laid.glyphs.size(); ++i) EXPECT_GT(laid.glyphs[i].min.x, laid.glyphs[i - 1].min.x);
    // Real widths: a Ж is wider than an и, and the word is as wide as its advances.
    EXPECT_GT(font->advance(U'Ж', 32), font->advance(U'и', 32));
    float sum = 0;
    for (char32_t c : std::u32string(U"Жигули")) sum += font->advance(c, 32);
    EXPECT_NEAR(laid.size.x, sum, 1.0f);
    EXPECT_NEAR(laid.size.y, font->lineHeight(32), 1e-3f);
    // The same letters again reuse the atlas.
    const uint64_t after = font->atlasVersion();
    engine::layoutText(*font, "Жигули", style, {0, 0}, {400, 100}, 1.f);
    EXPECT_EQ(font->atlasVersion(), after);
}

TEST_F(FontTest, AlignmentPlacesLinesInTheBox) {
    engine::TextStyle style;
    style.fontSize = 20;
    const glm::vec2 box{300, 200};
    const float width = engine::measureText(*font, "Go", style).x;
    const float lineHeight = font->lineHeight(20);
    struct Case {
        TextAnchor anchor;
        float left; // where the line's pen starts
        float top;  // the top of the lines' block
    } cases[] = {
        {TextAnchor::UpperLeft, 0, 200},
        {TextAnchor::MiddleCenter, (300 - width) / 2, 100 + lineHeight / 2},
        {TextAnchor::LowerRight, 300 - width, lineHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        style.alignment = c.anchor;
        const auto laid = engine::layoutText(*font, "Go", style, {0, 0}, box, 1.f);
        ASSERT_EQ(laid.glyphs.size(), 2u);
        const auto& g = font->glyph(U'G', 20);
        EXPECT_NEAR(laid.glyphs[0].min.x, c.left + g.offset.x, 1e-3f);
        EXPECT_NEAR(laid.glyphs[0].max.y, c.top - font->ascent(20) + g.offset.y, 1e-3f);
    }
}

TEST_F(FontTest, LinesBreakAtNewlinesAndWrapAtSpaces) {
    engine::TextStyle style;
    style.fontSize = 10;
    const float line = font->lineHeight(10);
    const float back = engine::measureText(*font, "Back", style).x;
    EXPECT_EQ(engine::measureText(*font, "", style), glm::vec2(0, line));
    EXPECT_EQ(engine::measureText(*font, "Go\nBack", style), glm::vec2(back, 2 * line));
    EXPECT_EQ(engine::measureText(*font, "ab\n", style).y, 2 * line);
    const float word = engine::measureText(*font, "Garage", style).x;
    const glm::vec2 wrapped = engine::measureText(*font, "Garage Garage Garage", style, word * 1.5f);
    EXPECT_EQ(wrapped, glm::vec2(word, 3 * line));
    // A word wider than the box keeps its own line whole.
    EXPECT_EQ(engine::measureText(*font, "Garage", style, word / 2).y, line);
    style.lineSpacing = 2.f;
    EXPECT_EQ(engine::measureText(*font, "a\nb", style).y, 4 * line);
}

TEST_F(FontTest, LabelMeasuresWithTheFontAndWrapsAtItsRect) {
    auto& o = game->createObject("Label");
    auto& text = o.addComponent<engine::Text>();
    text.fontSize = 10;
    text.text = "Пуск";
    engine::TextStyle style;
    style.fontSize = 10;
    EXPECT_EQ(text.preferredSize(), engine::measureText(*font, "Пуск", style));
    EXPECT_NE(text.preferredSize().x, 20.f) << "not the rough half-size estimate";
    text.text = "Start the engine";
    text.wrap = true;
    engine::RectTransform::of(o).sizeDelta = {engine::measureText(*font, "Start the", style).x + 1, 10};
    EXPECT_EQ(text.preferredSize().y, 2 * font->lineHeight(10));
}

TEST(FontFallbackTest, MissingFontIsOneLineAndTheRoughMeasure) {
    t2test::TestAssets assets;
    t2test::TestEngine game(assets.path());
    auto& text = game->createObject("Label").addComponent<engine::Text>();
    text.font = "Fonts/NoSuchFont";
    text.fontSize = 10;
    text.text = "Пуск";
    EXPECT_EQ(text.preferredSize(), glm::vec2(20, 10));
    EXPECT_EQ(Font::fromBytes({1, 2, 3}), nullptr);
    text.font = ""; // the default falls back to the system's copy when the assets lack it
    EXPECT_NE(text.resolvedFont(), nullptr);
}

} // namespace
