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

} // namespace
} // namespace coretest
