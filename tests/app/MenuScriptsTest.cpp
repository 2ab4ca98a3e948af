// The shipped menu scripts played headless on a fresh data folder, as a player's taps:
// choosing the Volga makes the next test-ground run drive the Volga, and switching the
// language through the options turns every label Russian and saves "Lang".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/prefs/PlainStore.h"
#include "tests/support/TestEngine.h"

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string script(const char* name) { return std::string(T2_SOURCE_DIR) + "/assets/scripts/" + name; }

// Plays a script in a scene; returns the dumped lines (scene first, then the labels).
std::vector<nlohmann::json> play(const std::string& scene, const std::string& file, const t2test::TempDir& data) {
    const auto out = data.path() / "out.txt";
    const std::string cmd = std::string(T2_BINARY) + " --headless --scene " + scene + " --script " + file +
                            " --dump-ui --data-dir " + data.path().string() + " >" + out.string() + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::vector<nlohmann::json> lines;
    std::istringstream in(slurp(out));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

bool hasText(const std::vector<nlohmann::json>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.contains("text") && l["text"] == text) return true;
    return false;
}

TEST(MenuScripts, ChoosingTheVolgaMakesTheTestGroundDriveIt) {
    t2test::TempDir data;
    const auto menu = play("menu", script("menu-select-volga.t2play"), data);
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0]["scene"], "menu");
    EXPECT_TRUE(hasText(menu, "Drive")) << "and the script came back to the main page";

    const auto run = play("polygon", script("polygon-full-throttle.t2play"), data);
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(run[0]["scene"], "polygon");
    const std::string log = slurp(data.path() / "t2.log");
    EXPECT_NE(log.find("playerCar:Volga"), std::string::npos) << log;
    EXPECT_EQ(log.find("playerCar:Niva"), std::string::npos);
    bool timed = false;
    for (const auto& l : run)
        if (l.value("object", "") == "la100kmh") timed = l["text"].get<std::string>().find(" s") != std::string::npos;
    EXPECT_TRUE(timed) << "the run was timed";
}

TEST(MenuScripts, SwitchingToRussianTurnsTheLabelsAndSavesIt) {
    t2test::TempDir data;
    const auto lines = play("menu", script("menu-language-ru.t2play"), data);
    EXPECT_TRUE(hasText(lines, "Качество картинки"));
    EXPECT_TRUE(hasText(lines, "Время суток")) << "the page's tab";
    EXPECT_TRUE(hasText(lines, "Русский")) << "the language button names the language now";
    for (const char* english : {"Picture quality", "Options", "Back", "Language"})
        EXPECT_FALSE(hasText(lines, english)) << english;
    EXPECT_EQ(engine::PlainStore(data.path() / "prefs.json").getString("Lang", ""), "RU");
}

} // namespace
