// Internal: how a key, mouse button, gamepad button or scripted press is numbered.
#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

enum class InputDevice : uint8_t { Key = 1, Mouse = 2, Pad = 3, Script = 4 };

inline uint32_t sourceId(InputDevice device, int code) {
    return (uint32_t(device) << 24) | (uint32_t(code) & 0xFFFFFF);
}

// SDL_SCANCODE_UNKNOWN (0) for a name SDL does not know.
int scancodeFromName(std::string_view name);

} // namespace engine
