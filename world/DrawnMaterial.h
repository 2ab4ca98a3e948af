// The material a renderer draws with, made shared now rather than at its first draw, so
// that what the world's components set on it (the sky's blend, a lamp's glow) is what
// gets drawn, headless or before the first frame too.
#pragma once
#include <memory>

namespace engine {
class Engine;
class Material;
class MeshRenderer;
} // namespace engine

namespace world {

std::shared_ptr<engine::Material> drawnMaterial(engine::Engine& engine, engine::MeshRenderer& renderer);

} // namespace world
