#include "engine/widgets/WidgetOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/text/Font.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiImage.h"

namespace engine {

namespace {

glm::vec2 toScreen(const glm::mat4& m, glm::vec2 local) { return glm::vec2(m * glm::vec4(local, 0.f, 1.f)); }

void pushQuad(OverlayList& out, const glm::mat4& m, std::array<glm::vec2, 4> local, std::array<glm::vec2, 4> uvs,
              glm::vec4 color, int texture, glm::vec4 clip) {
    OverlayQuad q;
    for (int i = 0; i < 4; ++i) q.corners[size_t(i)] = toScreen(m, local[size_t(i)]);
    q.uvs = uvs;
    q.color = color;
    q.texture = texture;
    q.clip = clip;
    out.quads.push_back(q);
}

// An axis-aligned part of the rect r with the matching part of the texture.
void pushRect(OverlayList& out, const glm::mat4& m, const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color,
              int texture, glm::vec4 clip) {
    pushQuad(out, m, {r.min(), glm::vec2(r.x + r.width, r.y), r.max(), glm::vec2(r.x, r.y + r.height)},
             {uv0, glm::vec2(uv1.x, uv0.y), uv1, glm::vec2(uv0.x, uv1.y)}, color, texture, clip);
}

// A radial fill as a fan of triangles from the centre (each a quad with two equal
// corners): the boundary points at the start and the end of the sweep and every corner
// of the rect inside it.
void pushRadial(OverlayList& out, const glm::mat4& m, const UiRect& r, const UiImage& image, glm::vec4 color, int tex,
                glm::vec4 clip) {
    const float amount = std::clamp(image.fillAmount, 0.f, 1.f);
    if (amount <= 0.f) return;
    const glm::vec2 c = r.center();
    const glm::vec2 half = r.size() * 0.5f;
    if (half.x <= 0 || half.y <= 0) return;
    static constexpr float kOrigin[] = {-90.f, 0.f, 90.f, 180.f}; // bottom, right, top, left
    const float start = glm::radians(kOrigin[std::clamp(image.fillOrigin, 0, 3)]);
    const float dir = image.fillClockwise ? -1.f : 1.f;
    const float sweep = amount * 2.f * float(M_PI);
    auto boundary = [&](float a) {
        const glm::vec2 d(std::cos(a), std::sin(a));
        const float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                                 std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
        return c + d * t;
    };
    std::vector<float> angles{0.f};
    const float cornerAngles[] = {std::atan2(half.y, half.x), std::atan2(half.y, -half.x), std::atan2(-half.y, -half.x),
                                  std::atan2(-half.y, half.x)};
    for (float ca : cornerAngles) {
        float rel = (ca - start) * dir; // how far along the sweep the corner lies
        rel = std::fmod(rel, 2.f * float(M_PI));
        if (rel < 0) rel += 2.f * float(M_PI);
        if (rel > 0 && rel < sweep) angles.push_back(rel);
    }
    angles.push_back(sweep);
    std::sort(angles.begin(), angles.end());
    auto uvOf = [&](glm::vec2 p) { return (p - r.min()) / r.size(); };
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        const glm::vec2 a = boundary(start + dir * angles[i]);
        const glm::vec2 b = boundary(start + dir * angles[i + 1]);
        pushQuad(out, m, {c, a, b, b}, {uvOf(c), uvOf(a), uvOf(b), uvOf(b)}, color, tex, clip);
    }
}

// Nine parts: corners at their own size, edges stretched along, the middle both ways.
// A rect smaller than its borders shrinks them in proportion.
void pushSliced(OverlayList& out, const glm::mat4& m, const UiRect& r, UiImage& image, glm::vec4 color, int tex,
                glm::vec4 clip) {
    const glm::vec2 spritePx = image.spriteSize();
    const glm::vec2 lo(image.border.x, image.border.y), hi(image.border.z, image.border.w);
    glm::vec2 k(1.f);
    for (int a = 0; a < 2; ++a)
        if (lo[a] + hi[a] > r.size()[a] && lo[a] + hi[a] > 0) k[a] = r.size()[a] / (lo[a] + hi[a]);
    const float xs[4] = {r.x, r.x + lo.x * k.x, r.x + r.width - hi.x * k.x, r.x + r.width};
    const float ys[4] = {r.y, r.y + lo.y * k.y, r.y + r.height - hi.y * k.y, r.y + r.height};
    const glm::vec2 px = glm::max(spritePx, glm::vec2(1.f));
    const float us[4] = {0.f, std::min(lo.x / px.x, 1.f), std::max(1.f - hi.x / px.x, 0.f), 1.f};
    const float vs[4] = {0.f, std::min(lo.y / px.y, 1.f), std::max(1.f - hi.y / px.y, 0.f), 1.f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            pushRect(out, m, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j]},
                     {us[i + 1], vs[j + 1]}, color, tex, clip);
        }
}

void appendImage(Engine&, UiImage& image, const glm::mat4& m, glm::vec4 clip, OverlayList& out) {
    const int tex = image.sprite.empty() ? -1 : out.texture({image.sprite, nullptr, 0});
    const UiRect r = image.drawnRect();
    const glm::vec4 color = image.drawColor();
    if (image.type == UiImage::Type::Sliced && image.border != glm::vec4(0.f)) {
        pushSliced(out, m, r, image, color, tex, clip);
        return;
    }
    if (image.type != UiImage::Type::Filled) {
        pushRect(out, m, r, {0, 0}, {1, 1}, color, tex, clip);
        return;
    }
    const float amount = std::clamp(image.fillAmount, 0.f, 1.f);
    if (amount <= 0.f) return;
    if (image.fillMethod == UiImage::FillMethod::Radial360) {
        pushRadial(out, m, r, image, color, tex, clip);
        return;
    }
    const int axis = image.fillMethod == UiImage::FillMethod::Horizontal ? 0 : 1;
    UiRect part = r;
    glm::vec2 uv0(0.f), uv1(1.f);
    float* length = axis == 0 ? &part.width : &part.height;
    *length *= amount;
    if (image.fillOrigin == 1) { // from the right or the top
        if (axis == 0) part.x = r.x + r.width - part.width;
        else part.y = r.y + r.height - part.height;
        uv0[axis] = 1.f - amount;
    } else {
        uv1[axis] = amount;
    }
    pushRect(out, m, part, uv0, uv1, color, tex, clip);
}

void appendText(Engine& engine, Text& text, const glm::mat4& m, glm::vec4 clip, OverlayList& out) {
    if (text.text.empty()) return;
    std::shared_ptr<Font> font = text.resolvedFont();
    const RectTransform* rt = text.gameObject().getComponent<RectTransform>();
    if (!font || !rt) return;
    const UiRect r = rt->rect();
    // Rasterise at the size the letters cover on the screen, so they stay sharp.
    const float pixelsPerUnit = std::abs(glm::length(glm::vec3(m[1])));
    const TextLayout* laidOut = text.layout(r.min(), r.size(), pixelsPerUnit);
    if (!laidOut) return;
    const TextLayout& laid = *laidOut;
    const Image& atlas = font->atlas();
    const int tex = out.texture({"", &atlas, font->atlasVersion()});
    const glm::vec2 atlasSize(float(atlas.width), float(atlas.height));
    auto glyphs = [&](glm::vec2 offset, glm::vec4 color) {
        for (const PlacedGlyph& g : laid.glyphs) {
            // The atlas is top row first; texture coordinates run from the bottom.
            const glm::vec2 uv0(float(g.atlasPos.x) / atlasSize.x,
                                1.f - float(g.atlasPos.y + g.atlasSize.y) / atlasSize.y);
            const glm::vec2 uv1(float(g.atlasPos.x + g.atlasSize.x) / atlasSize.x,
                                1.f - float(g.atlasPos.y) / atlasSize.y);
            pushRect(out, m, {g.min.x + offset.x, g.min.y + offset.y, g.max.x - g.min.x, g.max.y - g.min.y}, uv0, uv1,
                     color, tex, clip);
        }
    };
    const glm::vec4 color = text.drawColor();
    if (text.outlineColor.a > 0.f && text.outlineWidth > 0.f) {
        // The rim: the letters in its colour, shifted eight ways round, under the letters.
        // It fades with the label.
        const glm::vec4 rim(glm::vec3(text.outlineColor), text.outlineColor.a * color.a);
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * 0.785398f; // 45 degrees
            glyphs(text.outlineWidth * glm::vec2(std::cos(a), std::sin(a)), rim);
        }
    }
    glyphs({0.f, 0.f}, color);
    (void)engine;
}

glm::vec4 intersect(glm::vec4 a, glm::vec4 b) { // (x, y, w, h); zero size in a means none yet
    if (a.z <= 0 || a.w <= 0) return b;
    const glm::vec2 lo = glm::max(glm::vec2(a), glm::vec2(b));
    const glm::vec2 hi = glm::min(glm::vec2(a) + glm::vec2(a.z, a.w), glm::vec2(b) + glm::vec2(b.z, b.w));
    // An empty overlap still clips everything away: keep a tiny positive box off screen.
    if (hi.x <= lo.x || hi.y <= lo.y) return {-10.f, -10.f, 1e-3f, 1e-3f};
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void appendTree(Engine& engine, GameObject& o, glm::vec4 clip, OverlayList& out) {
    if (!o.activeSelf()) return;
    if (o.getComponent<RectMask>() && o.getComponent<RectMask>()->enabled())
        if (RectTransform* rt = o.getComponent<RectTransform>()) {
            const UiRect s = rt->screenRect();
            clip = intersect(clip, {s.x, s.y, s.width, s.height});
        }
    for (Graphic* g : o.getComponents<Graphic>())
        if (g->enabled()) WidgetOverlay::appendGraphic(engine, *g, clip, out);
    for (auto& child : o.children()) appendTree(engine, *child, clip, out);
}

} // namespace

WidgetOverlay::~WidgetOverlay() {
    if (Renderer* r = engine_.service<Renderer>()) r->removeOverlaySource(this);
}

void WidgetOverlay::render(Engine& engine) {
    for (Canvas* c : canvases_.of(engine)) c->layoutFrame();
    if (!registered_)
        if (Renderer* r = engine.service<Renderer>()) {
            r->addOverlaySource(this);
            registered_ = true;
        }
}

void WidgetOverlay::appendGraphic(Engine& engine, Graphic& g, glm::vec4 clip, OverlayList& out) {
    if (g.drawColor().a <= 0.f) return;
    const glm::mat4 m = g.gameObject().localToWorld();
    if (auto* image = dynamic_cast<UiImage*>(&g)) {
        appendImage(engine, *image, m, clip, out);
    } else if (auto* raw = dynamic_cast<RawImage*>(&g)) {
        const RectTransform* rt = g.gameObject().getComponent<RectTransform>();
        if (!rt) return;
        int tex = -1;
        if (raw->pixels) tex = out.texture({"", raw->pixels, raw->pixelsVersion});
        else if (!raw->texture.empty()) tex = out.texture({raw->texture, nullptr, 0});
        const glm::vec4 uv = raw->uvRect;
        pushRect(out, m, rt->rect(), {uv.x, uv.y}, {uv.x + uv.z, uv.y + uv.w}, raw->drawColor(), tex, clip);
    } else if (auto* text = dynamic_cast<Text*>(&g)) {
        appendText(engine, *text, m, clip, out);
    }
}

void WidgetOverlay::buildOverlay(Engine& engine, OverlayList& out) {
    for (Canvas* c : canvases_.of(engine)) {
        RectTransform::syncTree(c->gameObject());
        appendTree(engine, c->gameObject(), glm::vec4(0.f), out);
    }
}

void WidgetOverlay::layoutCanvases(Engine& engine) {
    for (Canvas* c : Canvas::rootCanvases(engine)) c->layoutFrame();
}

} // namespace engine
