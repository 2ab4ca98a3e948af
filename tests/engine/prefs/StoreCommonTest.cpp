// Behaviour both stores share, run against each: typed round trips through a
// real file, defaults, type and case rules, deleting, and what survives a kill.
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

#include <climits>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace prefs_test;

struct PlainKind {
    using Store = engine::PlainStore;
    static constexpr const char* kFileName = "prefs.json";
    static std::unique_ptr<Store> open(const fs::path& file) { return std::make_unique<Store>(file); }
};

struct EncryptedKind {
    using Store = engine::EncryptedStore;
    static constexpr const char* kFileName = "progress.t2es";
    static std::unique_ptr<Store> open(const fs::path& file) { return std::make_unique<Store>(file, "test store key"); }
};

template <class Kind>
class StoreCommonTest : public TempDirTest {
protected:
    fs::path file() const { return dir / Kind::kFileName; }
    std::unique_ptr<typename Kind::Store> open() const { return Kind::open(file()); }
};

using StoreKinds = ::testing::Types<PlainKind, EncryptedKind>;
TYPED_TEST_SUITE(StoreCommonTest, StoreKinds);

TYPED_TEST(StoreCommonTest, EveryValueRoundTripsThroughSaveAndReopen) {
    const std::vector<std::pair<std::string, int>> ints = {{"i.zero", 0},      {"i.one", 1},       {"i.neg", -1},
                                                           {"i.min", INT_MIN}, {"i.max", INT_MAX}, {"", 42},
                                                           {"with space", 7},  {"Ключ", -99},      {"a/b\\c\"d", 3}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"f.half", 0.5f},
        {"f.tenth", 0.1f},
        {"f.posZero", 0.0f},
        {"f.negZero", -0.0f},
        {"f.inf", std::numeric_limits<float>::infinity()},
        {"f.negInf", -std::numeric_limits<float>::infinity()},
        {"f.nan", std::numeric_limits<float>::quiet_NaN()},
        {"f.nanPayload", std::bit_cast<float>(0xFFC01234u)},
        {"f.signalNan", std::bit_cast<float>(0x7F800001u)},
        {"f.denormMin", std::numeric_limits<float>::denorm_min()},
        {"f.max", std::numeric_limits<float>::max()},
        {"f.lowest", std::numeric_limits<float>::lowest()}};
    const std::vector<std::pair<std::string, std::string>> texts = {{"s.empty", ""},
                                                                    {"s.lang", "EN"},
                                                                    {"s.cyrillic", "Полный сток"},
                                                                    {"s.nul", std::string("a\0b\0", 4)},
                                                                    {"s.notUtf8", std::string("\xff\xfe\x80 raw", 7)},
                                                                    {"s.quotes", "{\"i\":1}\n\t\\"},
                                                                    {"s.long", std::string(20000, 'x')}};
    {
        auto store = this->open();
        for (const auto& [k, v] : ints) store->setInt(k, v);
        for (const auto& [k, v] : floats) store->setFloat(k, v);
        for (const auto& [k, v] : texts) store->setString(k, v);
        ASSERT_TRUE(store->save());
        EXPECT_FALSE(store->dirty());
    }
    auto store = this->open();
    EXPECT_TRUE(store->openedClean());
    for (const auto& [k, v] : ints) EXPECT_EQ(store->getInt(k, 12345), v) << k;
    for (const auto& [k, v] : floats) EXPECT_EQ(bitsOf(store->getFloat(k, 12345.f)), bitsOf(v)) << k;
    for (const auto& [k, v] : texts) EXPECT_EQ(store->getString(k, "default"), v) << k;
}

TYPED_TEST(StoreCommonTest, AbsentKeysGiveTheDefaultAndMakeNoFile) {
    auto store = this->open();
    EXPECT_TRUE(store->openedClean());
    EXPECT_FALSE(store->hasKey("Cash"));
    EXPECT_EQ(store->getInt("Cash"), 0);
    EXPECT_EQ(store->getInt("Cash", -5), -5);
    EXPECT_EQ(store->getFloat("Grip"), 0.f);
    EXPECT_EQ(store->getFloat("Grip", 2.5f), 2.5f);
    EXPECT_EQ(store->getString("Lang"), "");
    EXPECT_EQ(store->getString("Lang", "EN"), "EN");
    EXPECT_FALSE(store->dirty());
    EXPECT_FALSE(fs::exists(this->file()));
}

TYPED_TEST(StoreCommonTest, AValueReadsBackOnlyAsItsOwnType) {
    {
        auto store = this->open();
        store->setFloat("Grip", 1.5f);
        store->setInt("Cash", 3);
        store->setString("Lang", "7");
        ASSERT_TRUE(store->save());
    }
    auto store = this->open();
    EXPECT_EQ(store->getFloat("Grip"), 1.5f);
    EXPECT_EQ(store->getInt("Grip", -1), -1);
    EXPECT_EQ(store->getString("Grip", "d"), "d");
    EXPECT_EQ(store->getFloat("Cash", -1.f), -1.f);
    EXPECT_EQ(store->getInt("Lang", -1), -1);
    EXPECT_TRUE(store->hasKey("Grip"));

    // Writing another type replaces the value and its type.
    store->setString("Grip", "soft");
    EXPECT_EQ(store->getFloat("Grip", -1.f), -1.f);
    EXPECT_EQ(store->getString("Grip"), "soft");
}

TYPED_TEST(StoreCommonTest, KeysAreCaseSensitive) {
    {
        auto store = this->open();
        store->setInt("Cash", 1);
        store->setInt("cash", 2);
        ASSERT_TRUE(store->save());
    }
    auto store = this->open();
    EXPECT_EQ(store->getInt("Cash"), 1);
    EXPECT_EQ(store->getInt("cash"), 2);
    EXPECT_FALSE(store->hasKey("CASH"));
}

TYPED_TEST(StoreCommonTest, DeletedKeysStayDeletedAfterSave) {
    {
        auto store = this->open();
        store->setInt("a", 1);
        store->setString("b", "two");
        store->setFloat("c", 3.f);
        ASSERT_TRUE(store->save());
        store->deleteKey("b");
        store->deleteKey("missing");
        EXPECT_FALSE(store->hasKey("b"));
        ASSERT_TRUE(store->save());
    }
    {
        auto store = this->open();
        EXPECT_EQ(store->getInt("a"), 1);
        EXPECT_FALSE(store->hasKey("b"));
        EXPECT_EQ(store->getFloat("c"), 3.f);
        store->deleteAll();
        EXPECT_FALSE(store->hasKey("a"));
        ASSERT_TRUE(store->save());
    }
    auto store = this->open();
    EXPECT_TRUE(store->openedClean());
    EXPECT_FALSE(store->hasKey("a"));
    EXPECT_FALSE(store->hasKey("c"));
}

// Dropping the store without save() is what a killed process leaves behind.
TYPED_TEST(StoreCommonTest, OnlySavedValuesSurviveAKill) {
    {
        auto store = this->open();
        store->setInt("Cash", 100);
        ASSERT_TRUE(store->save());
        store->setInt("Cash", 200);
        store->setString("Car", "new");
        store->deleteKey("Cash");
    }
    auto store = this->open();
    EXPECT_EQ(store->getInt("Cash"), 100);
    EXPECT_FALSE(store->hasKey("Car"));
}

TYPED_TEST(StoreCommonTest, DirtyMeansUnsavedChanges) {
    auto store = this->open();
    EXPECT_FALSE(store->dirty());
    store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->setFloat("zero", 0.f);
    EXPECT_TRUE(store->dirty());
    ASSERT_TRUE(store->save());
    EXPECT_FALSE(store->dirty());

    // Writing what is already there is no change; floats compare by bits.
    store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->setFloat("zero", 0.f);
    store->deleteKey("missing");
    EXPECT_FALSE(store->dirty());
    store->setFloat("zero", -0.f);
    EXPECT_TRUE(store->dirty());
    ASSERT_TRUE(store->save());
    store->deleteKey("nan");
    EXPECT_TRUE(store->dirty());
}

TYPED_TEST(StoreCommonTest, FailedSaveKeepsValuesAndCanBeRetried) {
    const fs::path folder = this->dir / "not-yet";
    auto store = TypeParam::open(folder / TypeParam::kFileName);
    store->setInt("Cash", 9);
    {
        LogCapture log;
        EXPECT_FALSE(store->save());
        bool loggedError = false;
        for (const auto& [level, text] : log.lines)
            loggedError |= level == engine::LogLevel::Error && text.find(folder.string()) != std::string::npos;
        EXPECT_TRUE(loggedError);
    }
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->getInt("Cash"), 9);

    fs::create_directory(folder);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(TypeParam::open(folder / TypeParam::kFileName)->getInt("Cash"), 9);
}

// A file that is there but cannot be read may be intact: it is neither set aside nor
// saved over, and the run goes on with defaults. A FIFO in its place is never waited on.
TYPED_TEST(StoreCommonTest, AFileThatCannotBeReadIsKeptAndNeverSavedOver) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant; // makes the saved file unreadable, or takes its place
        bool beforeOpen = false;                    // hog every descriptor while the store opens
    };
    const std::vector<Case> cases = {
        {"a folder",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
             writeBytes(f / "inside", "keep");
         }},
        {"a FIFO",
         [](const fs::path& f) {
             fs::remove(f);
             ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
         }},
        {"no descriptors left", nullptr, true},
        {"no permission", [](const fs::path& f) { fs::permissions(f, fs::perms::none); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "no permission" && geteuid() == 0) continue; // root reads it anyway
        const fs::path folder = this->dir / ("case" + std::to_string(i));
        fs::create_directory(folder);
        const fs::path f = folder / TypeParam::kFileName;
        {
            auto store = TypeParam::open(f);
            store->setInt("Cash", 5);
            ASSERT_TRUE(store->save());
        }
        const std::string good = readBytes(f);
        if (c.plant) c.plant(f);
        const auto before = fs::status(f).type();

        LogCapture log;
        std::vector<int> hogged; // every descriptor taken, as a process at its limit has them
        if (c.beforeOpen)
            for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) hogged.push_back(fd);
        auto store = TypeParam::open(f);
        for (int fd : hogged) ::close(fd);

        EXPECT_TRUE(store->keepsUnreadableFile());
        EXPECT_FALSE(store->openedClean());
        EXPECT_TRUE(log.warned(f.string()) && log.warned("cannot be read")) << "no warning names the file";
        EXPECT_EQ(store->getInt("Cash", -1), -1) << "plays on with defaults";
        EXPECT_TRUE(setAsideFiles(f).empty()) << "an unreadable file was set aside";
        store->setInt("Cash", 7);
        EXPECT_FALSE(store->save());
        EXPECT_FALSE(store->save()) << "a second refusal is quiet but still a refusal";
        EXPECT_EQ(fs::status(f).type(), before) << "the thing at the path was replaced";
        if (before == fs::file_type::regular) {
            EXPECT_EQ(readBytes(f), good) << "the file was saved over";
            EXPECT_EQ(TypeParam::open(f)->getInt("Cash"), 5) << "the kept file still holds the progress";
        }
        if (before == fs::file_type::directory) { EXPECT_EQ(readBytes(f / "inside"), "keep"); }
    }
}

} // namespace
