// Behaviour both stores share, run against each: typed round trips through a
// real file, defaults, type and case rules, deleting, and what survives a kill.
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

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
    static std::unique_ptr<Store> open(const fs::path& file) {
        return std::make_unique<Store>(file, "test store key");
    }
};

template <class Kind> class StoreCommonTest : public TempDirTest {
protected:
    fs::path file() const { return dir / Kind::kFileName; }
    std::unique_ptr<typename Kind::Store> open() const { return Kind::open(file()); }
};

using StoreKinds = ::testing::Types<PlainKind, EncryptedKind>;
TYPED_TEST_SUITE(StoreCommonTest, StoreKinds);

TYPED_TEST(StoreCommonTest, EveryValueRoundTripsThroughSaveAndReopen) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"i.zero", 0}, {"i.one", 1}, {"i.neg", -1}, {"i.min", INT_MIN}, {"i.max", INT_MAX},
        {"", 42}, {"with space", 7}, {"Ключ", -99}, {"a/b\\c\"d", 3}};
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
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"s.empty", ""},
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

} // namespace
