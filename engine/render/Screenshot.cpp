#include "engine/render/Screenshot.h"

#include <stb/stb_image_write.h>

#include <charconv>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

std::optional<Image> Screenshot::capture(Engine& engine, glm::ivec2 size) {
    Renderer* r = engine.service<Renderer>();
    if (!r || !r->drawing()) {
        logError(r ? "Screenshot: the renderer draws nothing (Null mode); no picture taken"
                   : "Screenshot: no renderer installed; no picture taken");
        return std::nullopt;
    }
    return r->renderImage(engine, size);
}

bool Screenshot::writePng(const std::filesystem::path& file, const Image& image, std::string* error) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        if (error) *error = "the picture is empty";
        return false;
    }
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = "could not write " + file.string();
        return false;
    }
    return true;
}

bool Screenshot::save(Engine& engine, const std::filesystem::path& file, glm::ivec2 size) {
    auto img = capture(engine, size);
    if (!img) return false;
    // A picture of the screen is opaque, whatever the blending left in the target's alpha.
    for (size_t i = 3; i < img->rgba.size(); i += 4) img->rgba[i] = 255;
    std::string error;
    if (!writePng(file, *img, &error)) {
        logError("Screenshot: " + error);
        return false;
    }
    log("Screenshot: " + file.string() + " (" + std::to_string(img->width) + "x" + std::to_string(img->height) + ")");
    return true;
}

std::optional<glm::ivec2> Screenshot::parseSize(const std::string& text) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto number = [](const char* b, const char* e) -> std::optional<int> {
        int v = 0;
        auto [end, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || end != e || b == e || v < 1 || v > 16384) return std::nullopt;
        return v;
    };
    auto w = number(text.data(), text.data() + x);
    auto h = number(text.data() + x + 1, text.data() + text.size());
    if (!w || !h) return std::nullopt;
    return glm::ivec2(*w, *h);
}

} // namespace engine
