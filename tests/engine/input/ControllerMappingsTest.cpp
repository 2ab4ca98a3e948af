// The player's gamepad mappings file: its pads become known to SDL, and a missing or
// broken file is logged and skipped.
#include <sys/stat.h>

#include <fstream>

#include "engine/input/ControllerMappings.h"
#include "tests/engine/input/InputTestSupport.h"

using namespace inputtest;

namespace {

// A pad no built-in mapping knows.
constexpr const char* kGuid = "05000000dead0000beef000001000000";

std::string mappingOfTestPad() {
    char* m = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(kGuid));
    std::string out = m ? m : "";
    SDL_free(m);
    return out;
}

} // namespace

TEST(ControllerMappings, ThePlayersFileMapsAnUnknownPadAndBadFilesAreSkipped) {
    t2test::TempDir dir;
    const std::string pad = std::string(kGuid) + ",Garage Pad,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n";
    const struct {
        const char* name;
        std::string text; // empty: no file
        int added;
        const char* shows; // in the pad's mapping afterwards
        engine::LogLevel level;
        const char* logged;
    } cases[] = {
        {"missing.txt", "", 0, "", engine::LogLevel::Info, "SDL's own only"},
        {"garbage.txt", std::string("\x89PNG\r\n\x1a\n\0\0", 10) + "\nnot a mapping at all\n", 0, "",
         engine::LogLevel::Warning, "garbage.txt:1: not a gamepad mapping"},
        {"other-os.txt", std::string(kGuid) + ",Other Pad,a:b0,platform:Windows,\n", 0, "", engine::LogLevel::Info,
         "no gamepad mapping for this system"},
        {"gamecontrollerdb.txt", "# the player's pads\n\nnonsense line\r\n" + pad, 1, "Garage Pad",
         engine::LogLevel::Warning, "gamecontrollerdb.txt:3: not a gamepad mapping"},
        // A later file replaces the pad's mapping; a line naming no system applies here.
        {"renamed.txt", std::string(kGuid) + ",Renamed Pad,a:b1,b:b0,\n", 1, "Renamed Pad", engine::LogLevel::Info,
         "1 gamepad mapping(s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.path() / c.name;
        if (!c.text.empty()) std::ofstream(file, std::ios::binary) << c.text;
        LogCapture logs;
        EXPECT_EQ(engine::addControllerMappings(file), c.added);
        EXPECT_EQ(logs.count(c.level, c.logged), 1) << (logs.lines.empty() ? "" : logs.lines.back().second);
        if (*c.shows) EXPECT_NE(mappingOfTestPad().find(c.shows), std::string::npos) << mappingOfTestPad();
        else EXPECT_EQ(mappingOfTestPad().find("Other Pad"), std::string::npos);
    }
    // A FIFO nobody writes to in the file's place is refused at once, not waited on.
    const auto fifo = dir.path() / "fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    LogCapture logs;
    EXPECT_EQ(engine::addControllerMappings(fifo), 0);
    EXPECT_EQ(logs.count(engine::LogLevel::Warning, "fifo.txt not read"), 1);
}
