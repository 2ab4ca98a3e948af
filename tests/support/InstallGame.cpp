// Test engines of game tests get the whole game, as the program sets it up.
#include "app/GameSetup.h"
#include "tests/support/TestEngine.h"

void t2test::installForTests(engine::Engine& engine) { app::installGame(engine); }
