// The camera the player looks through: the scene object "Cam", else the first camera
// that draws to the screen.
#pragma once

namespace engine {
class Engine;
class GameObject;
} // namespace engine

namespace world {

engine::GameObject* mainCamera(engine::Engine& engine);

} // namespace world
