// A TrueType font read through stb_truetype, with a CPU glyph atlas: glyphs are
// rasterised the first time a size asks for them and packed in rows into one RGBA
// picture (white, coverage in alpha). The atlas grows as it fills (existing glyphs keep
// their pixel places) and its version changes with every change, so the renderer knows
// when to upload it again.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/data/Image.h"

namespace engine {

class Engine;

// One rasterised glyph. Offsets are in pixels of its size from the pen on the baseline
// to the bitmap's upper-left corner, y up.
struct Glyph {
    glm::ivec2 atlasPos{0}; // upper-left corner in the atlas, pixels (top row first)
    glm::ivec2 size{0};     // bitmap size; zero for blanks
    glm::vec2 offset{0.f};
    float advance = 0.f;
    bool known = true; // the font has the letter (else its missing-letter box is used)
};

class Font {
public:
    // nullptr when the file cannot be read or is not a font.
    static std::shared_ptr<Font> fromFile(const std::filesystem::path& file);
    static std::shared_ptr<Font> fromBytes(std::vector<uint8_t> bytes, std::string name = "memory");
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }

    // Metrics at a font size (pixels per em), in pixels; descent is negative.
    float ascent(float size) const;
    float descent(float size) const;
    float lineHeight(float size) const; // ascent - descent + line gap
    float advance(char32_t c, float size) const;
    float kerning(char32_t left, char32_t right, float size) const;
    bool hasGlyph(char32_t c) const;

    // The glyph at a whole pixel size, rasterised into the atlas on first use.
    const Glyph& glyph(char32_t c, int pixelSize);
    const Image& atlas() const { return atlas_; }
    uint64_t atlasVersion() const { return version_; }
    size_t glyphCount() const { return glyphs_.size(); }

    // The font a Text names: a resource path of a .ttf ("Fonts/DejaVuSans"), empty for the
    // default one. Falls back to the system's DejaVu Sans when the assets lack it;
    // nullptr (logged once per name) when no font can be read. Fonts are shared by every
    // engine of the process.
    static std::shared_ptr<Font> find(Engine& engine, std::string_view name);
    static constexpr const char* kDefault = "Fonts/DejaVuSans";

private:
    Font() = default;
    bool place(glm::ivec2 size, glm::ivec2& at);
    void grow();

    struct Info;
    std::unique_ptr<Info> info_;
    std::vector<uint8_t> bytes_;
    std::string name_;
    float unitsPerEm_ = 1.f;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;

    // Font units per letter and per pair, asked for again and again by layout.
    int advanceUnits(char32_t c) const;
    mutable std::unordered_map<char32_t, int> advances_;
    mutable std::unordered_map<uint64_t, int> kerns_;

    std::map<std::pair<char32_t, int>, Glyph> glyphs_;
    Image atlas_;
    uint64_t version_ = 1;
    glm::ivec2 pen_{1, 1}; // next free place on the current row
    int rowHeight_ = 0;
};

} // namespace engine
