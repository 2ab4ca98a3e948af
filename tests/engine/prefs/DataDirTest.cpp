// Data folder choice: flag, then T2_DATA_DIR, XDG_DATA_HOME, HOME.
#include "engine/prefs/DataDir.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

#include <optional>
#include <stdexcept>

namespace {

using namespace prefs_test;

// Sets or clears the variables the folder choice reads, and puts them back.
class EnvGuard {
public:
    EnvGuard() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) set(name, value);
    }
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    static constexpr const char* kNames[] = {"T2_DATA_DIR", "XDG_DATA_HOME", "HOME"};

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class DataDirTest : public TempDirTest {
protected:
    EnvGuard env;
};

TEST_F(DataDirTest, ChoosesTheFirstSourceThatIsSet) {
    struct Case {
        const char* name;
        std::string flag;
        std::optional<std::string> t2, xdg, home;
        fs::path expected;
    };
    const std::string d = dir.string();
    const std::vector<Case> cases = {
        {"flag wins", d + "/flag", d + "/t2", d + "/xdg", d + "/home", dir / "flag"},
        {"T2_DATA_DIR", "", d + "/t2", d + "/xdg", d + "/home", dir / "t2"},
        {"XDG_DATA_HOME", "", std::nullopt, d + "/xdg", d + "/home", dir / "xdg" / "t2"},
        {"HOME", "", std::nullopt, std::nullopt, d + "/home", dir / "home" / ".local" / "share" / "t2"},
        {"empty values count as unset", "", "", "", d + "/home", dir / "home" / ".local" / "share" / "t2"},
        {"relative XDG_DATA_HOME is ignored", "", std::nullopt, "rel/xdg", d + "/home",
         dir / "home" / ".local" / "share" / "t2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard::set("T2_DATA_DIR", c.t2);
        EnvGuard::set("XDG_DATA_HOME", c.xdg);
        EnvGuard::set("HOME", c.home);
        const fs::path got = engine::resolveDataDir(c.flag);
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(fs::is_directory(got)) << "folder and its parents are created";
    }
}

TEST_F(DataDirTest, FolderThatCannotBeCreatedIsANamedError) {
    writeBytes(dir / "file", "not a folder");
    for (const fs::path& blocked : {dir / "file", dir / "file" / "sub"}) {
        try {
            engine::resolveDataDir(blocked.string());
            ADD_FAILURE() << "no error for " << blocked;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(blocked.string()), std::string::npos) << e.what();
        }
    }
}

TEST_F(DataDirTest, NoSourceAtAllIsAnError) {
    for (const char* name : EnvGuard::kNames) unsetenv(name);
    EXPECT_THROW(engine::resolveDataDir(""), std::runtime_error);
}

} // namespace
