/*
 * Turns the bytes of a TrueType file into metrics and rasterised glyphs for text layout.
 * Font::find resolves a name through two process-wide caches and loads new files by way of
 * fromFile and fromBytes. Metrics stay in font units and are scaled to the asked size on each
 * call, while glyph rasterises once per letter and pixel size, getting room from place, which
 * grows the atlas when it has to. Both growing and drawing raise version_, so a copy of the pixels
 * can be checked for age.
 */
#include "engine/text/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// Defined here so that the header needs no stb_truetype; the destructor is defaulted below it
// because unique_ptr needs the complete type to delete.
struct Font::Info {
    stbtt_fontinfo font;
};

namespace {

constexpr int kStartSize = 256;
constexpr int kMaxSize = 4096;
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

Font::~Font() = default;

std::shared_ptr<Font> Font::fromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(std::move(bytes), file.string());
}

std::shared_ptr<Font> Font::fromBytes(std::vector<uint8_t> bytes, std::string name) {
    // The constructor is private, so make_shared could not reach it.
    std::shared_ptr<Font> f(new Font);
    // stbtt_fontinfo keeps a pointer into these bytes instead of a copy, so they move into the
    // font before stbtt_InitFont and must stay unchanged as long as info_ is used.
    f->bytes_ = std::move(bytes);
    f->name_ = std::move(name);
    f->info_ = std::make_unique<Info>();
    if (f->bytes_.empty()) return nullptr;
    const int offset = stbtt_GetFontOffsetForIndex(f->bytes_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->bytes_.data(), offset)) return nullptr;
    stbtt_GetFontVMetrics(&f->info_->font, &f->ascent_, &f->descent_, &f->lineGap_);
    const float perUnit = stbtt_ScaleForMappingEmToPixels(&f->info_->font, 1.f);
    if (!(perUnit > 0)) return nullptr;
    // The scale for one pixel per em is the inverse of the units per em: 1/2048 gives back 2048.
    f->unitsPerEm_ = 1.f / perUnit;
    f->atlas_.width = f->atlas_.height = kStartSize;
    f->atlas_.rgba.assign(size_t(kStartSize) * kStartSize * 4, 0);
    return f;
}

float Font::ascent(float size) const { return ascent_ * size / unitsPerEm_; }
float Font::descent(float size) const { return descent_ * size / unitsPerEm_; }
// The descent is negative, so subtracting it adds the part below the baseline.
float Font::lineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * size / unitsPerEm_; }

int Font::advanceUnits(char32_t c) const {
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    int adv = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info_->font, int(c), &adv, &bearing);
    advances_.emplace(c, adv);
    return adv;
}

float Font::advance(char32_t c, float size) const { return float(advanceUnits(c)) * size / unitsPerEm_; }

float Font::kerning(char32_t left, char32_t right, float size) const {
    // The left letter fills the upper 32 bits, so "AV" and "VA" get separate entries.
    const uint64_t key = (uint64_t(left) << 32) | uint64_t(right);
    auto it = kerns_.find(key);
    if (it == kerns_.end())
        it = kerns_.emplace(key, stbtt_GetCodepointKernAdvance(&info_->font, int(left), int(right))).first;
    return float(it->second) * size / unitsPerEm_;
}

// Glyph index 0 is TrueType's missing-letter box.
bool Font::hasGlyph(char32_t c) const { return stbtt_FindGlyphIndex(&info_->font, int(c)) != 0; }

void Font::grow() {
    const int w = atlas_.width, h = atlas_.height;
    const int nw = h > w ? w * 2 : w; // alternate: taller first, then wider
    const int nh = h > w ? h : h * 2;
    Image bigger;
    bigger.width = nw;
    bigger.height = nh;
    bigger.rgba.assign(size_t(nw) * size_t(nh) * 4, 0);
    // Copied row by row because a wider atlas has a longer stride; each pixel keeps its x and y,
    // so positions already handed out stay right.
    for (int y = 0; y < h; ++y)
        std::copy_n(atlas_.rgba.begin() + ptrdiff_t(size_t(y) * size_t(w) * 4), size_t(w) * 4,
                    bigger.rgba.begin() + ptrdiff_t(size_t(y) * size_t(nw) * 4));
    atlas_ = std::move(bigger);
    ++version_;
}

// Finds room for a bitmap with a pixel left free around it, so that filtering does not pick up a
// neighbour. Rows fill left to right, each as tall as its tallest glyph. Returns false, leaving at
// untouched, when the atlas may not grow further.
bool Font::place(glm::ivec2 size, glm::ivec2& at) {
    for (;;) {
        if (size.x + 2 > atlas_.width) { // wider than a row: only a wider atlas helps
            if (atlas_.width >= kMaxSize) return false;
            while (atlas_.height <= atlas_.width) grow(); // the growth after a taller one widens
            // For a glyph 300 wide in a 256 x 256 atlas, the loop above makes it 256 x 512 and
            // this call 512 x 512.
            grow();
            continue;
        }
        if (pen_.x + size.x + 1 > atlas_.width) { // next row
            pen_ = {1, pen_.y + rowHeight_ + 1};
            rowHeight_ = 0;
        }
        if (pen_.y + size.y + 1 <= atlas_.height) {
            at = pen_;
            pen_.x += size.x + 1;
            rowHeight_ = std::max(rowHeight_, size.y);
            return true;
        }
        if (atlas_.height >= kMaxSize && atlas_.width >= kMaxSize) return false;
        // The pen stays where it is, and the next pass tries the same place in the larger atlas.
        grow();
    }
}

const Glyph& Font::glyph(char32_t c, int pixelSize) {
    // Clamped before the key is made, so sizes 0 and 1 share one entry.
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_pair(c, pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    Glyph g;
    g.known = hasGlyph(c);
    g.advance = advance(c, float(pixelSize));
    const float scale = float(pixelSize) / unitsPerEm_;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info_->font, int(c), scale, scale, &x0, &y0, &x1, &y1);
    const glm::ivec2 size(std::max(0, x1 - x0), std::max(0, y1 - y0));
    // stb_truetype counts y downwards from the baseline, so a box top of -12 becomes an offset of
    // 12 upwards.
    g.offset = {float(x0), float(-y0)};
    if (size.x > 0 && size.y > 0) {
        glm::ivec2 at;
        if (place(size, at)) {
            std::vector<unsigned char> coverage(size_t(size.x) * size_t(size.y));
            stbtt_MakeCodepointBitmap(&info_->font, coverage.data(), size.x, size.y, size.x, scale, scale, int(c));
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x) {
                    // Indexed with the width as it is after place, which may have swapped the
                    // atlas for a larger one.
                    uint8_t* p = &atlas_.rgba[(size_t(at.y + y) * size_t(atlas_.width) + size_t(at.x + x)) * 4];
                    p[0] = p[1] = p[2] = 255;
                    p[3] = coverage[size_t(y) * size_t(size.x) + size_t(x)];
                }
            g.atlasPos = at;
            g.size = size;
            ++version_;
        } else {
            // The size stays zero, so layout makes no quad but still advances the pen. The blank
            // is cached like any other glyph and not tried again.
            logWarning("font " + name_ + ": glyph atlas full, a letter is left blank");
        }
    }
    // Map nodes do not move, so the returned reference survives later insertions.
    return glyphs_.emplace(key, g).first->second;
}

std::shared_ptr<Font> Font::find(Engine& engine, std::string_view requested) {
    static std::map<std::string, std::shared_ptr<Font>> loaded;   // by file
    static std::map<std::string, std::shared_ptr<Font>> resolved; // by assets folder and name, misses too
    const std::string name = requested.empty() ? std::string(kDefault) : std::string(requested);
    // The assets folder is part of the key because the same name can lead to different files in
    // two engines.
    const std::string key = engine.resources().assetsDir().native() + '\n' + name;
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    std::shared_ptr<Font> found = nullptr;
    const bool hasExt = name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
    std::vector<std::filesystem::path> candidates;
    if (auto p = engine.resources().resourcePath(name, hasExt ? "" : ".ttf")) candidates.push_back(*p);
    if (name == kDefault) candidates.emplace_back(kSystemFont);
    for (const auto& file : candidates) {
        // Different names that lead to the same path share one Font, and with it one atlas.
        if (auto it = loaded.find(file.string()); it != loaded.end()) {
            found = it->second;
            break;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if ((found = fromFile(file))) {
            loaded[file.string()] = found;
            break;
        }
    }
    if (!found) logWarning("font '" + name + "' not found or unreadable; text is measured roughly");
    // A null result is stored too, which spares later calls the file search and the warning.
    resolved[key] = found;
    return found;
}

} // namespace engine
