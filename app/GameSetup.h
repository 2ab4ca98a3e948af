// Makes an engine ready to run the game: registers every component type that scene
// and template files may name, and binds the stores the catalogue's helpers read.
#pragma once

namespace engine {
class Engine;
}

void installGame(engine::Engine& engine);
