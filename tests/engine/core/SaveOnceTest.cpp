// The stores are written at most once a frame: every save asked for during a frame
// or a scene load is written once as it ends, before it returns, so nothing is lost
// on a kill right after it.
#include <gtest/gtest.h>

#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

using SaveOnce = CoreTest;

TEST_F(SaveOnce, ManySavesInAFrameAreOneWriteBeforeTheFrameReturns) {
    engine::EncryptedStore& secure = engine().securePrefs();
    engine::PlainStore& plain = engine().prefs();
    int round = 0;
    recorded("Shop").hooks["update"] = [&] {
        if (round == 0) return;
        for (int i = 0; i < 7; ++i) {
            secure.setInt("part" + std::to_string(i), round);
            secure.save();
        }
        plain.setString("Lang", round == 1 ? "RU" : "EN");
        plain.save();
        plain.save();
    };
    frames(1);
    const int secureBefore = secure.writeCount(), plainBefore = plain.writeCount();
    frames(1);
    EXPECT_EQ(secure.writeCount(), secureBefore) << "a frame without saves writes nothing";

    round = 1;
    frames(1);
    EXPECT_EQ(secure.writeCount(), secureBefore + 1);
    EXPECT_EQ(plain.writeCount(), plainBefore + 1);
    EXPECT_FALSE(secure.dirty());
    // What a kill right now would leave: the files hold the frame's last values.
    engine::EncryptedStore onDisk(secure.file(), "test-key");
    EXPECT_EQ(onDisk.getInt("part6"), 1);
    EXPECT_EQ(engine::PlainStore(plain.file()).getString("Lang"), "RU");

    round = 2;
    frames(3);
    EXPECT_EQ(secure.writeCount(), secureBefore + 4) << "once in each frame";

    // Outside a frame a save writes at once.
    secure.setInt("cash", 1);
    EXPECT_TRUE(secure.save());
    EXPECT_EQ(secure.writeCount(), secureBefore + 5);
}

// The menu builds the player's car, which restores its saved parts, each install
// asking for a save.
TEST(SaveOnceMenu, TheMenuWritesTheProgressAtMostOnceAFrame) {
    t2test::TestEngine game;
    engine::EncryptedStore& secure = game->securePrefs();
    secure.setInt("car", 8); // the Vaz2107
    for (const char* part : {"Vaz2107_injector", "Vaz2107_turbo1", "Vaz2107_race_ecu", "Vaz2107_muffler2", "Vaz2107_spoiler"}) secure.setInt(part, 1);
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
} // namespace coretest
