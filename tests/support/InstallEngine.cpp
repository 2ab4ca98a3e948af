// Test engines of engine tests get the engine's own component types and systems, and
// nothing of the game.
#include "engine/audio/AudioMixer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderComponents.h"
#include "engine/widgets/Register.h"
#include "tests/support/TestEngine.h"

void t2test::installForTests(engine::Engine& engine) {
    engine::registerPhysicsComponents(engine.registry());
    engine::installPhysics(engine);
    engine::registerRenderComponents(engine.registry());
    engine::registerAudioComponents(engine.registry());
    engine::registerWidgetComponents(engine.registry());
    engine::installWidgets(engine);
}
