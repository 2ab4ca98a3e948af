// The timed run: when it starts, what it takes at each mark, what the labels say and
// which 0-100 times are kept as the best.
#include <cmath>

#include "catalogue/SavedKeys.h"
#include "engine/prefs/EncryptedStore.h"
#include "tests/modes/MeasureFixture.h"

namespace {

using t2test::MeasureTest;

// These tests drive a bare body along z with a speed profile and read back the measurement's
// fields, its labels and the stored best. Reloading the track gives a fresh, armed measurement
// with the profile's clock at zero, after which a test sets gear and speed and runs frames.
// Formatting and saving are also tested directly, without driving. Speeds are in m/s, so a mark in
// km/h is divided by 3.6: 100 km/h is about 27.77.
TEST_F(MeasureTest, OnlyRollingForwardInAForwardGearStartsTheRun) {
    struct Case {
        float speed;
        int gear;
        bool starts;
        const char* why;
    };
    // Gears count from reverse: 0 is reverse, 1 neutral, 2 first and 5 fourth. The -30 row is 108
    // km/h backwards, so taking the speed without its sign would wrongly pass the 100 mark.
    const Case cases[] = {
        {-2.f, 2, false, "rolling backwards in first"},
        {-30.f, 0, false, "reversing faster than 100 km/h takes no mark either"},
        {2.f, 1, false, "rolling forward in neutral"},
        {2.f, 0, false, "rolling forward in reverse"},
        {0.f, 2, false, "standing in first"},
        {0.5f, 2, true, "rolling forward in first"},
        {2.f, 5, true, "rolling forward in fourth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A started run stays started, so each row needs a new measurement.
        load();
        gear(c.gear);
        profile->speed = [&](double) { return c.speed; };
        run(0.5);
        EXPECT_EQ(measure->started, c.starts);
        EXPECT_FALSE(measure->score100kmh);
        EXPECT_EQ(shown("A100"), c.starts);
        EXPECT_EQ(shown("Max"), c.starts);
        EXPECT_EQ(shown("Wait"), !c.starts);
        if (!c.starts) {
            EXPECT_EQ(label("A100"), ""); // armed: every formatted text is empty
        }
    }
}

TEST_F(MeasureTest, FullRunTakesEveryMarkOnceAndKeepsThePeakSpeed) {
    // 5 m/s² for 22 s (110 m/s, past 1000 m at 20 s), then braking to a stop.
    gear(2);
    constexpr double a = 5.0;
    // Braking takes 10 m/s² off 110 m/s, so the car stands at 33 s, inside the 35.1 s driven. The
    // max keeps it from rolling backwards after that.
    profile->speed = [](double t) { return float(t < 22.0 ? a * t : std::max(0.0, a * 22.0 - 10.0 * (t - 22.0))); };
    run(0.1);
    ASSERT_TRUE(measure->started);
    // Kept for comparison after the stop, since restarting the clock would shift every time below.
    const float t0 = measure->start_time;
    EXPECT_EQ(label("Max").rfind("Max Speed:", 0), 0u) << "the top speed shows from the start";
    EXPECT_EQ(label("A100"), "Accel 0-100 km/h:-");
    run(35.0);

    EXPECT_EQ(measure->start_time, t0) << "the start is taken once";
    // One frame of resolution, plus the step the run started in.
    const double tol = 1.0 / 60.0 + 0.02;
    // Under constant acceleration the time to a speed is v / a, here 27.77 / 5 = 5.55 s.
    EXPECT_NEAR(measure->result_100kmh, 27.77 / a, tol);
    EXPECT_NEAR(measure->result_150kmh, 41.655 / a, tol);
    EXPECT_NEAR(measure->result_200kmh, 55.54 / a, tol);
    EXPECT_FLOAT_EQ(measure->result_100200kmh, measure->result_200kmh - measure->result_100kmh);
    // From s = a·t²/2 the time is sqrt(2s / a): 12.65 s for 400 m and 20 s for 1000 m, both before
    // braking starts.
    EXPECT_NEAR(measure->result_400m, std::sqrt(2 * 400 / a), tol);
    EXPECT_NEAR(measure->result_1000m, std::sqrt(2 * 1000 / a), tol);
    EXPECT_NEAR(measure->result_maxspeed, 110 * 3.6, 1.0);
    EXPECT_LT(car->getComponent<engine::Rigidbody>()->velocity().z, 0.1f) << "the car has stopped";

    EXPECT_EQ(label("A100"), "Accel 0-100 km/h:" + modes::formatNumber(measure->result_100kmh, ".00") + " s");
    EXPECT_EQ(label("A150"), "Accel 0-150 km/h:" + modes::formatNumber(measure->result_150kmh, ".00") + " s");
    EXPECT_EQ(label("A200"), "Accel 0-200 km/h:" + modes::formatNumber(measure->result_200kmh, ".00") + " s");
    EXPECT_EQ(label("A100200"), "Accel 100-200 km/h:" + modes::formatNumber(measure->result_100200kmh, ".00") + " s");
    EXPECT_EQ(label("T400"), "Time 0-400 m:" + modes::formatNumber(measure->result_400m, ".00") + " s");
    EXPECT_EQ(label("T1000"), "Time 0-1000 m:" + modes::formatNumber(measure->result_1000m, ".00") + " s");
    EXPECT_EQ(label("Max"), "Max Speed:396 km/h");
}

TEST_F(MeasureTest, SlowRunLeavesUnreachedMarksAsDashes) {
    gear(2);
    // The car reaches 30 m/s after 15 s and 225 m, then covers 300 m more in the last 10 s. At 525
    // m it is past the 400 m mark but short of 1000 m, and 150 km/h is never reached.
    profile->speed = [](double t) { return float(std::min(2.0 * t, 30.0)); }; // tops out at 108 km/h
    run(25.0);
    EXPECT_TRUE(measure->score100kmh);
    EXPECT_EQ(label("A150"), "Accel 0-150 km/h:-");
    EXPECT_EQ(label("A200"), "Accel 0-200 km/h:-");
    EXPECT_EQ(label("A100200"), "Accel 100-200 km/h:-") << "needs both 100 and 200";
    EXPECT_EQ(label("T400"), "Time 0-400 m:" + modes::formatNumber(measure->result_400m, ".00") + " s");
    EXPECT_EQ(label("T1000"), "Time 0-1000 m:-");
    EXPECT_EQ(label("Max"), "Max Speed:108 km/h");
}

TEST_F(MeasureTest, RussianLabelsAndUnknownLanguage) {
    gear(2);
    profile->speed = [](double) { return 10.f; };
    measure->lang = "RU";
    run(0.5);
    EXPECT_EQ(label("Max"), "Макс. скорость:36 км/ч");
    EXPECT_EQ(label("A100"), "Разгон 0-100 км/ч:-");
    EXPECT_EQ(label("T1000"), "Время 0-1000 м:-");

    measure->lang = "DE"; // other values leave the labels as they are
    // The peak doubles to 72 km/h, so a label still saying 36 shows that nothing was written.
    profile->speed = [](double) { return 20.f; };
    run(0.5);
    EXPECT_EQ(label("Max"), "Макс. скорость:36 км/ч");
}

TEST_F(MeasureTest, HittingTheGroundsWallLeavesForTheMenuAtOnce) {
    assets.writeScene("menu", nlohmann::json::parse(R"({"objects": []})"));
    gear(2);
    profile->speed = [](double) { return 100.f; };
    // At 100 m/s this ends near 2900 m, short of the wall; two more seconds would carry the car to
    // 3100 m.
    run(29.0);
    EXPECT_EQ(eng().sceneName(), "track");
    run(2.0); // the wall stands at 3000 m
    EXPECT_EQ(eng().sceneName(), "menu");
}

TEST(MeasureFormat, NumberFormats) {
    struct Case {
        float value;
        const char* format;
        const char* text;
    };
    // ".00" drops a leading zero, so 0.004 becomes just ".00". "0." rounds to a whole number and
    // prints no point. "00.00" pads to two whole digits but does not cut longer ones, as 123.46
    // shows.
    const Case cases[] = {
        {0.85f, ".00", ".85"},     {7.456f, ".00", "7.46"},       {12.f, ".00", "12.00"},   {0.004f, ".00", ".00"},
        {186.7f, "0.", "187"},     {186.4f, "0.", "186"},         {0.f, "0.", "0"},         {7.45f, "00.00", "07.45"},
        {12.3f, "00.00", "12.30"}, {123.456f, "00.00", "123.46"}, {0.5f, "00.00", "00.50"},
    };
    for (const Case& c : cases) EXPECT_EQ(modes::formatNumber(c.value, c.format), c.text) << c.value << " " << c.format;
}

TEST(MeasureFormat, FormatResultJoinsPrefixNumberAndUnit) {
    // A bare component with no engine is enough, because the text depends only on started, lang
    // and the arguments.
    modes::Measure m;
    EXPECT_EQ(m.formatResult(true, "Accel 0-100 km/h:", 0.85f, ".00", modes::Measure::mUnit::muSeconds), "")
        << "nothing before the start";
    m.started = true;
    struct Case {
        const char* lang;
        bool has;
        float value;
        const char* format;
        modes::Measure::mUnit unit;
        const char* text;
    };
    // A missing result gives a dash without a unit, whatever value is passed. A unit outside the
    // named ones still prints the number, with nothing after it.
    const Case cases[] = {
        {"EN", true, 0.85f, ".00", modes::Measure::mUnit::muSeconds, "P:.85 s"},
        {"EN", true, 186.7f, "0.", modes::Measure::mUnit::muKmh, "P:187 km/h"},
        {"RU", true, 7.456f, ".00", modes::Measure::mUnit::muSeconds, "P:7.46 с"},
        {"RU", true, 186.7f, "0.", modes::Measure::mUnit::muKmh, "P:187 км/ч"},
        {"EN", false, 5.f, ".00", modes::Measure::mUnit::muSeconds, "P:-"},
        {"EN", true, 5.f, ".00", modes::Measure::mUnit(7), "P:5.00"},
    };
    for (const Case& c : cases) {
        m.lang = c.lang;
        EXPECT_EQ(m.formatResult(c.has, "P:", c.value, c.format, c.unit), c.text);
    }
}

// The best 0-100 time as another process would read it from the store's file.
struct SavedBest {
    float best, check;
    bool flag;
};
// Opens a second store on the same file, so a value that was set but not saved does not show. The
// key has to match the one the test engine writes with. The default -9 cannot be a time and so
// marks an absent key.
SavedBest onDisk(engine::Engine& e) {
    engine::EncryptedStore store(e.securePrefs().file(), "test-key");
    return {store.getFloat(keys::kResult100, -9.f), store.getFloat(bestTime::kCheckKey, -9.f),
            store.getBool(keys::kHasResult100, false)};
}

TEST_F(MeasureTest, BestTimeIsKeptWhenBeatenOrNeverCheckedBefore) {
    struct Case {
        float storedBest; // < 0: none stored
        bool storedCheck; // a check copy of storedBest exists
        float run;
        bool saved;
        const char* why;
    };
    const Case cases[] = {
        {-1.f, false, 8.f, true, "first run ever"},
        {5.f, false, 8.f, true, "no check copy yet: even a slower time is kept"},
        {9.f, false, 8.f, true, "no check copy yet, faster"},
        {8.f, true, 7.f, true, "beaten"},
        {8.f, true, 8.f, false, "equal is not better"},
        {7.f, true, 9.f, false, "slower"},
        {2.5f, true, 9.f, true, "a stored best under 3 s is no best"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine::EncryptedStore& store = eng().securePrefs();
        // Clearing and then saving leaves just this row's values in the file; otherwise an earlier
        // row's best or check copy would decide the outcome.
        store.deleteAll();
        if (c.storedBest >= 0.f) store.setFloat(keys::kResult100, c.storedBest);
        if (c.storedCheck) store.setFloat(bestTime::kCheckKey, c.storedBest + float(bestTime::kOffset));
        store.save();
        load();
        // The time is put in by hand and submitted without driving, so exact ties such as 8
        // against 8 can be tested.
        measure->result_100kmh = c.run;
        measure->SubmitScore100kmh();
        const SavedBest d = onDisk(eng());
        // When the run is not kept, the file must still hold the old best.
        EXPECT_FLOAT_EQ(d.best, c.saved ? c.run : (c.storedBest >= 0.f ? c.storedBest : -9.f));
        if (c.saved) {
            EXPECT_FLOAT_EQ(d.check, c.run + float(bestTime::kOffset));
            EXPECT_TRUE(d.flag);
        }
    }
}

TEST_F(MeasureTest, RunSavesItsTimeOnceAtTheHundredMark) {
    gear(2);
    // After 5 s the car does 20 m/s, or 72 km/h, so the mark is still ahead. It is passed at 27.77
    // / 4 = 6.94 s, just before the speed levels off at 28 m/s.
    profile->speed = [](double t) { return float(std::min(4.0 * t, 28.0)); }; // 100 km/h after ~7 s
    run(5.0);
    EXPECT_FLOAT_EQ(onDisk(eng()).best, -9.f) << "nothing before the mark";
    run(5.0);
    ASSERT_TRUE(measure->score100kmh);
    EXPECT_FLOAT_EQ(onDisk(eng()).best, measure->result_100kmh);
    EXPECT_NEAR(measure->result_100kmh, 27.77 / 4.0, 0.04);
}

} // namespace
