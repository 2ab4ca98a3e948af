// The menu frame of a car with saved parts writes the progress at most once a frame:
// every save asked for during a frame or a scene load is written as it ends.
#include <gtest/gtest.h>

#include "engine/prefs/EncryptedStore.h"
#include "tests/support/TestEngine.h"

namespace {

// The menu builds the player's car, which restores its saved parts, each install
// asking for a save.
TEST(SaveOnceMenu, TheMenuWritesTheProgressAtMostOnceAFrame) {
    t2test::TestEngine game;
    engine::EncryptedStore& secure = game->securePrefs();
    secure.setInt("car", 8); // the Vaz2107
    for (const char* part :
         {"Vaz2107_injector", "Vaz2107_turbo1", "Vaz2107_race_ecu", "Vaz2107_muffler2", "Vaz2107_spoiler"})
        secure.setInt(part, 1);
    ASSERT_TRUE(secure.save());
    game.restart();
    engine::EncryptedStore& store = game->securePrefs();

    int last = store.writeCount();
    game->loadSceneNow("menu");
    EXPECT_LE(store.writeCount() - last, 1) << "loading the menu";
    for (int frame = 0; frame < 5; ++frame) {
        last = store.writeCount();
        game.frames(1);
        EXPECT_LE(store.writeCount() - last, 1) << "frame " << frame;
        EXPECT_FALSE(store.dirty()) << "frame " << frame << " left changes unsaved";
    }
}

} // namespace
