// What the device tells about itself: texts fit for an address, and an identifier that
// is this machine's own, stable, and never the raw machine id.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "engine/platform/DeviceInfo.h"
#include "tests/support/TestEngine.h"

namespace {

bool addressSafe(const std::string& s) {
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string("-._()").find(c) == std::string::npos)
            return false;
    return true;
}

std::string machineId() {
    std::string line;
    std::ifstream("/etc/machine-id") >> line;
    return line;
}

} // namespace

TEST(DeviceInfo, TextsAreFitForAnAddress) {
    EXPECT_FALSE(engine::deviceModel().empty());
    EXPECT_TRUE(addressSafe(engine::deviceModel())) << engine::deviceModel();
    EXPECT_TRUE(addressSafe(engine::deviceName())) << engine::deviceName();
    t2test::TestEngine e;
    EXPECT_EQ(engine::graphicsDeviceName(*e), "NullDevice"); // nothing is drawn
}

TEST(DeviceInfo, IdentifierIsAStableHashNotTheMachineId) {
    const std::string id = engine::deviceUniqueIdentifier();
    if (machineId().empty()) GTEST_SKIP() << "this machine has no machine id";
    ASSERT_EQ(id.size(), 32u);
    for (char c : id)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(c))) << id;
    EXPECT_EQ(engine::deviceUniqueIdentifier(), id);
    EXPECT_EQ(machineId().find(id), std::string::npos);
    EXPECT_EQ(id.find(machineId().substr(0, 16)), std::string::npos);
}
