// The dyno chart: torque and power over revs, with a grid, scale labels and a title.
#include "app/DynoChart.h"

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace app {

namespace {

// An RGB image with 8 bits a channel that starts out white. Rows run from the top down, so y grows
// downwards. px holds w * h * 3 bytes, and blend drops points outside the picture, so shapes and
// letters may run over the edge.
struct Canvas {
    int w, h;
    std::vector<unsigned char> px;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 3, 255) {}

    void blend(int x, int y, const unsigned char* c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
        // a is the share of the new colour and has to stay within 0 to 1, or the result may not
        // fit a byte. Grey 225 at a = 0.5 over white gives 255 * 0.5 + 225 * 0.5 = 240.
        for (int i = 0; i < 3; ++i) p[i] = (unsigned char)std::lround(p[i] * (1.f - a) + c[i] * a);
    }
    void rect(int x0, int y0, int x1, int y1, const unsigned char* c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) blend(x, y, c, 1.f);
    }
    // A thick line drawn as overlapping discs.
    void line(float x0, float y0, float x1, float y1, const unsigned char* c, float r) {
        const float len = std::hypot(x1 - x0, y1 - y0);
        // About two discs per pixel of length leave no gaps. The minimum of one step keeps t from
        // being 0 / 0 when both ends are the same point.
        const int steps = std::max(1, int(len * 2));
        for (int i = 0; i <= steps; ++i) {
            const float t = float(i) / float(steps), cx = x0 + (x1 - x0) * t, cy = y0 + (y1 - y0) * t;
            for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
                for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
                    const float d = std::hypot(x - cx, y - cy);
                    // The edge fades over one pixel: with r = 2, a pixel 1.5 from the centre is
                    // fully covered, one at 2 gets half and one at 2.5 nothing. Neighbouring discs
                    // blend over the same pixel again, which strengthens the edge: half coverage
                    // twice makes 0.75.
                    if (d < r + 0.5f) blend(x, y, c, std::clamp(r + 0.5f - d, 0.f, 1.f));
                }
        }
    }
};

// Draws text with stb_truetype. info_ points into the bytes of data_ and does not copy them, so
// data_ must stay unchanged after load and a loaded Font must not be copied or moved. draw needs a
// load that returned true.
class Font {
public:
    bool load() {
        for (const char* path :
             {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"}) {
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            data_.assign(std::istreambuf_iterator<char>(in), {});
            // A file that opens but is not a usable font does not end the search; the next path
            // overwrites data_.
            if (stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(data_.data()), 0)) return true;
        }
        return false;
    }
    // Draws ASCII text with its baseline at y; returns the width drawn.
    int draw(Canvas& cv, int x, int y, const std::string& text, float px, const unsigned char* c,
             bool measureOnly = false) {
        const float scale = stbtt_ScaleForPixelHeight(&info_, px);
        // Kept as a float so that the fractions of the advances add up. Rounding after each letter
        // would shift the end of a long text.
        float pen = float(x);
        for (char ch : text) {
            int advance, lsb, x0, y0, x1, y1;
            stbtt_GetCodepointHMetrics(&info_, ch, &advance, &lsb);
            stbtt_GetCodepointBitmapBox(&info_, ch, scale, scale, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box, so nothing is drawn but the pen still moves. With
            // measureOnly the pen takes the same way, so the width measured at some x is the width
            // drawn there.
            if (!measureOnly && gw > 0 && gh > 0) {
                std::vector<unsigned char> glyph(size_t(gw) * size_t(gh));
                stbtt_MakeCodepointBitmap(&info_, glyph.data(), gw, gh, gw, scale, scale, ch);
                // y0 is negative for the part of a letter above the baseline. x0 already includes
                // the left bearing, which is why lsb is not added.
                for (int gy = 0; gy < gh; ++gy)
                    for (int gx = 0; gx < gw; ++gx)
                        cv.blend(int(pen) + x0 + gx, y + y0 + gy, c,
                                 glyph[size_t(gy) * size_t(gw) + size_t(gx)] / 255.f);
            }
            pen += advance * scale;
        }
        return int(pen) - x;
    }

private:
    std::string data_;
    stbtt_fontinfo info_{};
};

} // namespace

bool writeDynoChart(const DynoResult& r, const std::string& file, const std::string& title) {
    const int W = 960, H = 600, left = 80, right = 80, top = 70, bottom = 70;
    Canvas cv(W, H);
    Font font;
    const bool haveFont = font.load();
    const unsigned char grid[] = {225, 225, 225}, axis[] = {60, 60, 60}, blue[] = {30, 90, 200}, red[] = {210, 40, 40};
    // back() below needs at least one point.
    if (r.curve.empty()) return false;

    // Takes the last point as the highest revs, so the curve has to run upwards. A last point at
    // 5600 rpm gives an axis up to 6000. It must be above 0, or X would divide by zero.
    const float rpm0 = 0.f, rpm1 = std::ceil(r.curve.back().x / 1000.f) * 1000.f;
    float maxT = 0.f, maxP = 0.f;
    // In a curve point x is revs, y is torque and z is power.
    for (auto& p : r.curve) maxT = std::max(maxT, p.y), maxP = std::max(maxP, p.z);
    // The floor of 1 hands the scales a maximum above zero even for a curve of zeros.
    const DynoScales scales = dynoChartScales(std::max(maxT, 1.f), std::max(maxP, 1.f));
    const float tTop = scales.torqueStep * float(scales.divisions), pTop = scales.powerStep * float(scales.divisions);
    // The plot area is 800 by 460 pixels. With rpm1 = 6000, 3000 rpm lands at x = 80 + 0.5 * 800 =
    // 480, and half of tTop at y = 530 - 230 = 300.
    auto X = [&](float rpm) { return left + (rpm - rpm0) / (rpm1 - rpm0) * float(W - left - right); };
    auto YT = [&](float t) { return float(H - bottom) - t / tTop * float(H - top - bottom); };
    auto YP = [&](float p) { return float(H - bottom) - p / pTop * float(H - top - bottom); };

    char buf[64];
    for (float rpm = rpm0; rpm <= rpm1 + 1.f; rpm += 1000.f) {
        cv.line(X(rpm), float(top), X(rpm), float(H - bottom), grid, 0.5f);
        if (haveFont) {
            std::snprintf(buf, sizeof buf, "%.0f", rpm);
            // Measured first, then drawn half its width to the left, which centres the number
            // under its grid line.
            const int w = font.draw(cv, 0, 0, buf, 16, axis, true);
            font.draw(cv, int(X(rpm)) - w / 2, H - bottom + 22, buf, 16, axis);
        }
    }
    for (int i = 0; i <= scales.divisions; ++i) {
        const float t = scales.torqueStep * float(i);
        cv.line(float(left), YT(t), float(W - right), YT(t), grid, 0.5f);
        if (haveFont) {
            std::snprintf(buf, sizeof buf, "%g", t);
            const int w = font.draw(cv, 0, 0, buf, 16, blue, true);
            font.draw(cv, left - 8 - w, int(YT(t)) + 6, buf, 16, blue);
            // Torque and power have the same number of divisions, so row i of one lies at the
            // height of row i of the other. That is why YT places the power labels too and one set
            // of lines serves both.
            std::snprintf(buf, sizeof buf, "%g", scales.powerStep * float(i));
            font.draw(cv, W - right + 8, int(YT(t)) + 6, buf, 16, red);
        }
    }
    // The axes come after the grid and before the curves, so the later strokes cover the earlier
    // ones.
    cv.line(float(left), float(top), float(left), float(H - bottom), axis, 1.f);
    cv.line(float(left), float(H - bottom), float(W - right), float(H - bottom), axis, 1.f);
    // Joins a point to the one before it, hence the start at 1. A curve of one point gives a chart
    // without lines.
    for (size_t i = 1; i < r.curve.size(); ++i) {
        const auto &a = r.curve[i - 1], &b = r.curve[i];
        cv.line(X(a.x), YT(a.y), X(b.x), YT(b.y), blue, 2.f);
        cv.line(X(a.x), YP(a.z), X(b.x), YP(b.z), red, 2.f);
    }
    if (haveFont) {
        font.draw(cv, left, 40, title, 24, axis);
        std::snprintf(buf, sizeof buf, "torque, N m (max %.0f at %.0f rpm)", r.max_torque_nm, r.max_torque_rpm);
        font.draw(cv, left, H - 14, buf, 16, blue);
        std::snprintf(buf, sizeof buf, "power, hp (max %.0f at %.0f rpm)", r.max_power_hp, r.max_power_rpm);
        const int w = font.draw(cv, 0, 0, buf, 16, red, true);
        font.draw(cv, W - right - w, H - 14, buf, 16, red);
        const int rw = font.draw(cv, 0, 0, "rpm", 16, axis, true);
        font.draw(cv, (W - rw) / 2, H - bottom + 44, "rpm", 16, axis);
    }
    // W * 3 is the length of a row in bytes; Canvas stores rows without padding.
    return stbi_write_png(file.c_str(), W, H, 3, cv.px.data(), W * 3) != 0;
}

} // namespace app
