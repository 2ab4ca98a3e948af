// The plain store's own file: readable typed JSON, and bad files set aside.
#include "engine/prefs/PlainStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

#include <nlohmann/json.hpp>

namespace {

using namespace prefs_test;
using nlohmann::json;

class PlainStoreTest : public TempDirTest {
protected:
    fs::path file() const { return dir / "prefs.json"; }
};

TEST_F(PlainStoreTest, FileIsReadableJsonThatKeepsTypes) {
    {
        engine::PlainStore store(file());
        store.setString("Lang", "EN");
        store.setInt("Way", 1);
        store.setFloat("x", 0.5f);
        store.setFloat("inf", std::numeric_limits<float>::infinity());
        ASSERT_TRUE(store.save());
    }
    const json expected = json::parse(R"({"version":1,"values":{
        "Lang":{"s":"EN"},"Way":{"i":1},"x":{"f":0.5},"inf":{"f":"0x7f800000"}}})");
    EXPECT_EQ(json::parse(readBytes(file())), expected);

    // A file written by hand in the same shape loads.
    writeBytes(file(), R"({"version":1,"values":{"Lang":{"s":"RU"},"Way":{"i":-3},"x":{"f":2}}})");
    engine::PlainStore store(file());
    EXPECT_TRUE(store.openedClean());
    EXPECT_EQ(store.getString("Lang"), "RU");
    EXPECT_EQ(store.getInt("Way"), -3);
    EXPECT_EQ(store.getFloat("x"), 2.f);
}

TEST_F(PlainStoreTest, MalformedOrForeignFilesAreSetAside) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not json", "Lang=EN\n"},
        {"cut short", R"({"version":1,"values":{"Cash":{"i":1)"},
        {"not an object", "[1,2,3]"},
        {"no version", R"({"values":{}})"},
        {"newer version", R"({"version":2,"values":{}})"},
        {"no values", R"({"version":1})"},
        {"values not an object", R"({"version":1,"values":[{"Cash":{"i":1}}]})"},
        {"invalid utf-8", std::string("{\"version\":1,\"values\":{\"Lang\":{\"s\":\"\xff\"}}}")},
        {"binary", std::string("T2ES\x01\x00\x00", 7)},
        // Nested 60,000 deep (120 KB): printing or walking it would exhaust the stack.
        {"an entry nested too deep",
         R"({"version":1,"values":{"Cash":)" + std::string(60000, '[') + std::string(60000, ']') + "}}"},
        {"a document nested too deep", std::string(60000, '{') + std::string(60000, '}')},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const fs::path folder = dir / ("case" + std::to_string(i));
        fs::create_directory(folder);
        expectBadFileSetAside(folder / "prefs.json", cases[i].second,
                              [](const fs::path& f) { return std::make_unique<engine::PlainStore>(f); });
    }
}

// One bad entry costs only itself: the language and the highway stage beside it
// stay, the old file is kept aside as it was, and the good entries are on disk again
// at once, so a run killed before it saves still has them.
TEST_F(PlainStoreTest, ABadEntryIsDroppedAndTheOthersKept) {
    const std::vector<std::pair<const char*, std::string>> badEntries = {
        {"untagged value", "5"},
        {"unknown tag", R"({"q":5})"},
        {"two tags", R"({"i":5,"f":5})"},
        {"int as text", R"({"i":"5"})"},
        {"int too big", R"({"i":2147483648})"},
        {"float too big", R"({"f":1e300})"},
        {"bad float bits", R"({"f":"0x7fc0"})"},
        {"bad hex text", R"({"sx":"zz"})"},
        {"null", "null"},
    };
    for (size_t i = 0; i < badEntries.size(); ++i) {
        SCOPED_TRACE(badEntries[i].first);
        const fs::path folder = dir / ("case" + std::to_string(i));
        fs::create_directory(folder);
        const fs::path f = folder / "prefs.json";
        const std::string bytes =
            R"({"version":1,"values":{"Lang":{"s":"RU"},"Cash":)" + badEntries[i].second + R"(,"Way":{"i":4}}})";
        writeBytes(f, bytes);
        {
            LogCapture log;
            engine::PlainStore store(f);
            EXPECT_FALSE(store.openedClean());
            EXPECT_TRUE(log.warned("\"Cash\"")) << "no warning names the bad entry";
            EXPECT_EQ(store.getString("Lang"), "RU");
            EXPECT_EQ(store.getInt("Way"), 4);
            EXPECT_FALSE(store.hasKey("Cash"));
            const auto aside = setAsideFiles(f);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(readBytes(aside[0]), bytes) << "set-aside bytes differ from the old file";
            // No save: the process ends here as a killed one would.
        }
        engine::PlainStore reopened(f);
        EXPECT_TRUE(reopened.openedClean());
        EXPECT_EQ(reopened.getString("Lang"), "RU");
        EXPECT_EQ(reopened.getInt("Way"), 4);
        EXPECT_FALSE(reopened.hasKey("Cash"));
        EXPECT_EQ(setAsideFiles(f).size(), 1u);
    }
}

} // namespace
