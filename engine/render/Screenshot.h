// Pictures of the current frame: drawn off screen, read back as RGBA, written as PNG.
// The command line's --screenshot FILE.png --size WxH uses save() after its frames.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace engine {

class Engine;

class Screenshot {
public:
    // The engine's Renderer service draws the scenes at size (0: its own size).
    // nullopt, with a log line saying why, without a drawing renderer.
    static std::optional<Image> capture(Engine& engine, glm::ivec2 size = {0, 0});
    // capture() then writePng() of the opaque picture; false (and a log line) on any failure.
    static bool save(Engine& engine, const std::filesystem::path& file, glm::ivec2 size = {0, 0});
    static bool writePng(const std::filesystem::path& file, const Image& image, std::string* error = nullptr);
    // "1280x720" -> {1280, 720}; nullopt unless both are whole numbers from 1 to 16384.
    static std::optional<glm::ivec2> parseSize(const std::string& text);
};

} // namespace engine
