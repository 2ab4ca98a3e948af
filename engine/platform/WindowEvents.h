// The window's side of a frame: the event pump. Drains the platform's events, switches
// full screen on F11 or Alt+Enter (the game never sees those keys), keeps the screen
// size current when the window is resized, and hands every other event to the input.
#pragma once
#include <filesystem>

namespace engine {

class Engine;
class Input;
class Renderer;

// Opens the gamepads and sensors of a windowed run: the platform's own gamepad
// database, then the player's mappings from `mappingsFile` for pads it does not know.
void openInputDevices(Input& input, const std::filesystem::path& mappingsFile);

// Handles every event waiting; returns false once the window was asked to close.
bool pumpWindowEvents(Engine& engine, Input& input, Renderer& renderer);

} // namespace engine
