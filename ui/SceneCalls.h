// Small helpers the menu's buttons share: whether a scene ships, fading or jumping to a
// scene, and calling an operation of a higher room's component by name (the ad
// scheduler, the music player, the game control), so the menu needs none of their headers.
#pragma once
#include <string>
#include <string_view>

namespace engine {
class Component;
class Engine;
} // namespace engine

namespace ui {

// Whether assets/scenes/<name>.json is there.
bool sceneExists(engine::Engine& engine, const std::string& name);
// Fades to the scene through the FaderUI of the scene object "Fader"; without one,
// loads it at the end of the frame. "Quit" quits.
void fadeTo(engine::Engine& engine, const std::string& scene);
// Runs the operation `method` ("Type.Operation") on the active scene object `object`
// with no argument. False, without a word, when there is no such object; a present
// object without that operation is logged. True when it ran.
bool callOn(const engine::Component& sender, std::string_view object, const std::string& method);

} // namespace ui
