// The tuned car's rules: installing and removing parts under the kind, delete and link
// rules, the saved flags, restoring saved parts on load, and the effect orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/Engine.h"
#include "tests/tuning/CarFixture.h"
#include "tuning/KorCarDescription.h"
#include "tuning/UpgradeEffects.h"
#include "vehicle/Axles.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"

using t2test::CarFixture;
using t2test::Parts;
using t2test::PartSpec;
using Names = std::vector<std::string>;

namespace {

// Records every effect step the tuned car takes, then takes it.
class RecordingUpgradable : public tuning::Upgradable {
public:
    // One entry per step, the function's name with "+" for install or "-" for removal, such as
    // "InstallMuffler+". Entries pile up until a test clears them.
    std::vector<std::string> steps;
// The entry is written before the base runs, so the list shows the order in which steps begin. The
// base call is qualified because an unqualified one would come back to this override and never
// end.
#define RECORD(Fn)                                                                                                     \
    void Fn(engine::GameObject& o, bool b) override {                                                                  \
        steps.push_back(std::string(#Fn) + (b ? "+" : "-"));                                                           \
        tuning::Upgradable::Fn(o, b);                                                                                  \
    }
    // A step left out of this list would still run through the base class but leave no entry, so
    // the order checks could not see it.
    RECORD(InstallShifter)
    RECORD(InstallShortGear)
    RECORD(InstallMuffler)
    RECORD(InstallXenon)
    RECORD(InstallBoostGauge)
    RECORD(InstallGearbox)
    RECORD(InstallAero)
    RECORD(InstallUpgradeEngine)
    RECORD(InstallLPack)
    RECORD(InstallSwitchDash)
    RECORD(InstallUpgradeNozzles)
    RECORD(InstallPerfomance)
    RECORD(InstallECU)
    RECORD(InstallUpgradeMaterials)
    RECORD(InstallVisibleParts)
    RECORD(InstallTacho)
    RECORD(InstallSuspension)
    RECORD(InstallTurbo)
    RECORD(InstallWeightUpgrade)
    RECORD(InstallSnorkel)
#undef RECORD
};

// Two parts compete for the kind "muffler"; the filter has a kind of its own and shows that a
// replacement leaves other parts alone.
const Parts kMufflers = {{"muffler1", "muffler"}, {"muffler2", "muffler"}, {"filter", "intake"}};

} // namespace

TEST(Upgradable, InstallingSameKindRemovesTheOtherFirst) {
    CarFixture fx(kMufflers);
    tuning::Upgradable& car = fx.spawn();
    car.InstallUpgrade(fx.part("muffler1"), false);
    car.InstallUpgrade(fx.part("filter"), false);
    EXPECT_EQ(fx.installedRecords(), (Names{"muffler1", "filter"}));

    // muffler2 pushes out muffler1 because the kinds match. The filter was installed after
    // muffler1 and stays.
    car.InstallUpgrade(fx.part("muffler2"), false);
    EXPECT_EQ(fx.installedRecords(), (Names{"muffler2", "filter"}));
    EXPECT_EQ(fx.flag("muffler1"), 0);
    EXPECT_EQ(fx.flag("muffler2"), 1);
    // A part has two saved keys: "Car1_muffler1", an int that follows installing and removing, and
    // "Car1_muffler1haspart", a bool with no separator before the suffix.
    EXPECT_TRUE(fx.store().getBool("Car1_muffler1haspart", false)) << "the ever-installed flag is never cleared";
    EXPECT_TRUE(car.IsInstalled("muffler2"));
    EXPECT_FALSE(car.IsInstalled("muffler1"));
    // Every change is already on disk.
    EXPECT_FALSE(fx.store().dirty());
}

// The second argument marks a change as remote: it alters the live car but not the store. Traced
// here: after the remote install both mufflers are live and just muffler1 is saved; after the
// remote removal muffler2 is live and muffler1 is still saved; the last install makes both live
// again.
TEST(Upgradable, RemoteChangesTouchNeitherFlagsNorKinds) {
    CarFixture fx(kMufflers);
    tuning::Upgradable& car = fx.spawn();
    car.InstallUpgrade(fx.part("muffler1"), false);
    car.InstallUpgrade(fx.part("muffler2"), true);
    EXPECT_EQ(fx.installedRecords(), (Names{"muffler1", "muffler2"}));
    EXPECT_EQ(fx.flag("muffler2"), 0);
    // The ever-installed key is not even created by a remote install.
    EXPECT_FALSE(fx.store().hasKey("Car1_muffler2haspart"));

    car.UnistallUpgrade(fx.part("muffler1"), true);
    EXPECT_EQ(fx.flag("muffler1"), 1) << "a remote removal keeps the saved flag";
    // The kind rule reads saved flags: muffler2 is applied but not saved, so it stays.
    car.InstallUpgrade(fx.part("muffler1"), false);
    EXPECT_EQ(fx.installedRecords(), (Names{"muffler1", "muffler2"}));
}

TEST(Upgradable, InstallThenRemoveLeavesFlagZeroAndEverInstalledTrue) {
    CarFixture fx(kMufflers);
    tuning::Upgradable& car = fx.spawn();
    car.InstallUpgrade(fx.part("filter"), false);
    car.UnistallUpgrade(fx.part("filter"), false);
    // The default of -7 tells a stored zero from a missing key: had removal erased the key, this
    // would read -7.
    EXPECT_EQ(fx.store().getInt("Car1_filter", -7), 0);
    EXPECT_TRUE(fx.store().getBool("Car1_filterhaspart", false));
    EXPECT_TRUE(fx.installedRecords().empty());
    // Removing what is not installed changes nothing.
    car.UnistallUpgrade(fx.part("filter"), false);
    EXPECT_EQ(fx.store().getInt("Car1_filter", -7), 0);
}

TEST(Upgradable, DeleteListRemovesInstalledPartWithItsLinkedParts) {
    // The third field is the deleteList and the fourth the linkedParts. So carb deletes turbo1,
    // and turbo1 takes gauge along when it goes.
    CarFixture fx(Parts{{"turbo1", "turbo", {}, {"gauge"}},
                        {"gauge", "boost_gauge"},
                        {"carb", "fuel", {"turbo1", "missing_part"}},
                        {"filter", "intake"}});
    tuning::Upgradable& car = fx.spawn();
    for (const char* p : {"turbo1", "gauge", "filter"}) car.InstallUpgrade(fx.part(p), false);
    // carb does not name gauge; it goes because turbo1 links to it. The filter is neither listed
    // nor linked and stays.
    car.InstallUpgrade(fx.part("carb"), false);
    // carb comes first although it was installed last, since the names follow the order of the
    // part list.
    EXPECT_EQ(fx.installedRecords(), (Names{"carb", "filter"}));
    EXPECT_EQ(fx.flag("turbo1"), 0);
    EXPECT_EQ(fx.flag("gauge"), 0);
    EXPECT_EQ(fx.flag("carb"), 1) << "the name that matches no part is skipped";
    EXPECT_FALSE(fx.store().dirty()) << "every removal is already on disk";
}

TEST(Upgradable, LinkedPartsChainAndMutualLinksEndAfterOneVisitEach) {
    // The links form a cycle with a tail: turbo2 and intercooler name each other, turbo2 also
    // names gauge, and gauge names needle. Removing intercooler therefore has to reach turbo2,
    // gauge and needle, and stop when it meets intercooler again.
    CarFixture fx(Parts{{"turbo2", "turbo", {}, {"intercooler", "gauge"}},
                        {"intercooler", "intercooler", {}, {"turbo2"}},
                        {"gauge", "boost_gauge", {}, {"needle"}},
                        {"needle", "needle"},
                        {"other", "other"}},
                  "RecordingUpgradable");
    // The template names this type by string, so it must be registered before spawn() builds the
    // car. The cast below relies on it too.
    fx.engine().registry().add<RecordingUpgradable, tuning::Upgradable>("RecordingUpgradable");
    auto& car = static_cast<RecordingUpgradable&>(fx.spawn());
    for (const char* p : {"turbo2", "intercooler", "gauge", "needle", "other"}) car.InstallUpgrade(fx.part(p), false);
    car.steps.clear();

    car.UnistallUpgrade(fx.part("intercooler"), false);
    EXPECT_EQ(fx.installedRecords(), (Names{"other"}));
    for (const char* p : {"turbo2", "intercooler", "gauge", "needle"}) EXPECT_EQ(fx.flag(p), 0) << p;
    // The gauge's effect is reversed once, though two paths lead to it.
    EXPECT_EQ(std::count(car.steps.begin(), car.steps.end(), "InstallBoostGauge-"), 1);
}

TEST(Upgradable, TurboAndThrottleBodiesSwitchTheirSoundLayers) {
    // Neither part carries an effect component, so the sound flags have to follow from the part
    // itself.
    CarFixture fx(Parts{{"turbo3", "turbo"}, {"dudki", "throttle"}});
    tuning::Upgradable& car = fx.spawn();
    auto* sound = car.sound();
    ASSERT_NE(sound, nullptr);
    car.InstallUpgrade(fx.part("turbo3"), false);
    car.InstallUpgrade(fx.part("dudki"), false);
    EXPECT_TRUE(sound->turbo);
    EXPECT_TRUE(sound->drossels);
    car.UnistallUpgrade(fx.part("turbo3"), false);
    car.UnistallUpgrade(fx.part("dudki"), false);
    EXPECT_FALSE(sound->turbo);
    EXPECT_FALSE(sound->drossels);
}

TEST(Upgradable, ShifterAndShortGearRestoreTheDrivetrainExactly) {
    CarFixture fx(Parts{{"shifter", "shifter"}, {"shortgear", "main_gear"}});
    tuning::Upgradable& car = fx.spawn();
    vehicle::Drivetrain& d = *car.drivetrain();
    // A copy taken before the first install, so later changes to the drivetrain do not reach it.
    const vehicle::DrivetrainSettings stock = d.settings();
    car.InstallUpgrade(fx.part("shifter"), false);
    car.InstallUpgrade(fx.part("shortgear"), false);
    // With the fixture's values the shift time goes from 0.3 to 0.06 and the final drive from 4.1
    // to 5.125.
    EXPECT_FLOAT_EQ(d.shiftTime, stock.shiftTime / 5.f);
    EXPECT_FLOAT_EQ(d.finalDriveRatio, stock.finalDriveRatio * 1.25f);
    // Removal runs in the same order as installation, not in reverse, so the shifter has to undo
    // its own change while the short gear is still fitted.
    car.UnistallUpgrade(fx.part("shifter"), false);
    car.UnistallUpgrade(fx.part("shortgear"), false);
    // This comparison is exact, unlike the two above: a stock value worked out backwards with a
    // rounding error would fail it.
    EXPECT_TRUE(d.settings() == stock) << "shift time " << d.shiftTime << " vs " << stock.shiftTime << ", final drive "
                                       << d.finalDriveRatio << " vs " << stock.finalDriveRatio;
}

TEST(Upgradable, SnorkelMovesTheIntakeAndBack) {
    CarFixture fx(Parts{{"snorkel", "snorkel"}});
    tuning::Upgradable& car = fx.spawn();
    engine::GameObject& root = car.carRoot();
    // Copied before the install, because the part moves this very transform: from (0.2, 0.3, 1.4)
    // to the snorkel mouth at (0.8, 1.2, 1.0).
    const glm::vec3 stock = root.child("Intake")->transform.localPosition;
    car.InstallUpgrade(fx.part("snorkel"), false);
    EXPECT_EQ(root.child("Intake")->transform.localPosition, root.child("SnorkelIntake")->transform.localPosition);
    car.UnistallUpgrade(fx.part("snorkel"), false);
    EXPECT_EQ(root.child("Intake")->transform.localPosition, stock);
}

TEST(Upgradable, EffectsRunInTheFixedInstallAndRemovalOrders) {
    // One part object that carries every effect component and is named and kinded so
    // that the name- and kind-selected steps also run.
    const Names allEffects = {"UpgradeGearbox",  "UpgradeAero",         "UpgradeEngine", "UpgradeLPack",
                              "SwitchDash",      "UpgradeNozzles",      "NewPerfomance", "UpgradeECU",
                              "UpgradeMaterial", "UpgradeVisibleParts", "UpgradeTacho",  "UpgradeSuspension",
                              "UpgradeTurbo",    "UpgradeWeight"};
    struct Case {
        PartSpec part;
        // Step names without a sign; the loop below adds "+" for the install list and "-" for the
        // removal list.
        Names install, removal;
    };
    // Removal is not the install order reversed. In the first case the ECU step moves ahead of the
    // dash step, and the visible parts move behind the turbo. The snorkel step is last on install
    // and first on removal. The order does not come from the component list either: snorkel_kit
    // lists its weight before its aero, yet aero runs first. The last case has nothing to select a
    // step and must record none.
    const Case cases[] = {
        {{"everything", "muffler", {}, {}, false, allEffects},
         {"InstallMuffler", "InstallGearbox", "InstallAero", "InstallUpgradeEngine", "InstallLPack",
          "InstallSwitchDash", "InstallUpgradeNozzles", "InstallPerfomance", "InstallECU", "InstallUpgradeMaterials",
          "InstallVisibleParts", "InstallTacho", "InstallSuspension", "InstallTurbo", "InstallWeightUpgrade"},
         {"InstallMuffler", "InstallGearbox", "InstallAero", "InstallUpgradeEngine", "InstallLPack", "InstallECU",
          "InstallSwitchDash", "InstallUpgradeNozzles", "InstallPerfomance", "InstallUpgradeMaterials", "InstallTacho",
          "InstallSuspension", "InstallTurbo", "InstallVisibleParts", "InstallWeightUpgrade"}},
        {{"snorkel_kit", "snorkel", {}, {}, false, {"UpgradeWeight", "UpgradeAero"}},
         {"InstallAero", "InstallWeightUpgrade", "InstallSnorkel"},
         {"InstallSnorkel", "InstallAero", "InstallWeightUpgrade"}},
        {{"lamps", "xenon", {}, {}, false, {"UpgradeMaterial"}},
         {"InstallXenon", "InstallUpgradeMaterials"},
         {"InstallXenon", "InstallUpgradeMaterials"}},
        {{"gauge", "boost_gauge", {}, {}, false, {"UpgradeTacho"}},
         {"InstallBoostGauge", "InstallTacho"},
         {"InstallBoostGauge", "InstallTacho"}},
        // "shortgear" with a gearbox component takes the gearbox effect in its own step only.
        {{"shortgear", "main_gear", {}, {}, false, {"UpgradeGearbox"}},
         {"InstallShortGear", "InstallGearbox"},
         {"InstallShortGear", "InstallGearbox"}},
        {{"shifter", "shifter", {}, {}, false, {"UpgradeGearbox"}},
         {"InstallShifter", "InstallGearbox"},
         {"InstallShifter", "InstallGearbox"}},
        {{"plain", "", {}, {}, false, {}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part.name);
        CarFixture fx(Parts{c.part}, "RecordingUpgradable");
        fx.engine().registry().add<RecordingUpgradable, tuning::Upgradable>("RecordingUpgradable");
        auto& car = static_cast<RecordingUpgradable&>(fx.spawn());
        // The steps were not cleared after spawn(), so the comparison below also requires that
        // loading a car with no saved parts takes no recorded step.
        car.InstallUpgrade(fx.part(c.part.name), false);
        Names expected;
        for (auto& s : c.install) expected.push_back(s + "+");
        EXPECT_EQ(car.steps, expected);
        car.steps.clear();
        car.UnistallUpgrade(fx.part(c.part.name), false);
        expected.clear();
        for (auto& s : c.removal) expected.push_back(s + "-");
        EXPECT_EQ(car.steps, expected);
    }
}

TEST(Upgradable, LoadRestoresSavedPartsStockPartsAndTheDebugPart) {
    // The fifth field, true for the injector, is set_from_stock: the factory fits this part.
    CarFixture fx(Parts{{"injector", "fuel", {}, {}, true},
                        {"muffler1", "muffler"},
                        {"muffler2", "muffler"},
                        {"filter", "intake"},
                        {"debug_part", "debug"},
                        {"spare", "other"}});
    fx.editCar([](nlohmann::json& root) {
        for (auto& ch : root["children"])
            if (ch["name"] == "Upgradable") ch["components"][0]["DebugUpgradeName"] = "debug_part";
    });
    // The flags are stored before spawn(), since the load that reads them runs in the frame
    // spawn() advances.
    fx.store().setInt("Car1_muffler1", 1);
    fx.store().setInt("Car1_muffler2", 1); // a later child of the same kind wins
    fx.store().setInt("Car1_filter", 2);   // only 1 counts as installed
    fx.store().setInt("Car1_injector", 0); // removed by the player, fitted from the factory
    tuning::Upgradable& car = fx.spawn();
    // Filter is missing because its flag is 2, spare because it has no flag, and muffler1 because
    // muffler2 replaced it during the load.
    EXPECT_EQ(fx.installedRecords(), (Names{"injector", "muffler2", "debug_part"}));
    EXPECT_EQ(fx.flag("injector"), 1) << "a stock part's flag is written back";
    EXPECT_EQ(fx.flag("muffler1"), 0);
    // The four are injector, muffler1, muffler2 and debug_part: muffler1 counts although it did
    // not last.
    EXPECT_EQ(car.ucount, 4);
    // The load list grows with every install, the one of muffler1 that muffler2 then
    // removed too; the debug part has no catalogue caption.
    EXPECT_EQ(car.list, "\nInjector\nsporty muffler\nSemiracing exhaust system\n");

    // The stock part and the debug part come back on the next load whatever their flags say.
    car.UnistallUpgrade(fx.part("injector"), false);
    car.UnistallUpgrade(fx.part("debug_part"), false);
    EXPECT_EQ(fx.flag("injector"), 0);
    EXPECT_EQ(fx.flag("debug_part"), 0);
    // muffler2 was not removed, so its saved flag alone brings it back; the other two return with
    // their flags at 0.
    fx.respawn();
    EXPECT_EQ(fx.installedRecords(), (Names{"injector", "muffler2", "debug_part"}));
    EXPECT_EQ(fx.flag("injector"), 1);
}

TEST(Upgradable, DebugUpgradeNameIsInstalledOnEveryLoad) {
    CarFixture fx(Parts{{"turbo1", "turbo"}});
    // This rewrites the file but not the template the fixture keeps, so an editCar call after it
    // would write the old template back over the change.
    fx.assets.writeResource("TestCar", [&] {
        auto doc = nlohmann::json::parse(std::ifstream(fx.assets.path() / "resources/TestCar.json"));
        for (auto& ch : doc["object"]["children"])
            if (ch["name"] == "Upgradable") ch["components"][0]["DebugUpgradeName"] = "turbo1";
        return doc;
    }());
    fx.spawn();
    // No flag was saved for turbo1, so its name in DebugUpgradeName is enough to install it.
    EXPECT_EQ(fx.installedRecords(), (Names{"turbo1"}));
}

TEST(Upgradable, ChildWithoutRecordIsSkippedWhateverItsFlag) {
    CarFixture fx(Parts{{"filter", "intake"}});
    // This key has the form of a part's flag but names the object that holds the parts.
    fx.store().setInt("Car1_Upgradable", 1);
    tuning::Upgradable& car = fx.spawn();
    // The child is added after the load in spawn(), so LoadUpgrades is called by hand to walk the
    // children again.
    car.gameObject().createChild("not_a_part");
    fx.store().setInt("Car1_not_a_part", 1);
    car.LoadUpgrades();
    EXPECT_TRUE(fx.installedRecords().empty());
}

TEST(Upgradable, StockTextsAndTheInstalledList) {
    struct Case {
        const char* lang; // nullptr: never saved
        const char* listAfterLoad;
        const char* freshList;
    };
    // Two texts are compared: the list written by the load, in lower case, and the one
    // GetUpgradesList builds on request, capitalised. They treat an unknown language differently:
    // for "DE" the load writes nothing, while the fresh list falls back to Russian.
    const Case cases[] = {
        {"EN", "full stock", "Full stock"},
        {"RU", "полный сток", "Полный сток"},
        {nullptr, "полный сток", "Full stock"}, // the list reads "RU" when unset, captions read "EN"
        {"DE", "", "Полный сток"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "unset");
        CarFixture fx(Parts{{"turbo3", "turbo"}, {"bagajnik", "roof"}});
        if (c.lang) fx.plain().setString("Lang", c.lang);
        tuning::Upgradable& car = fx.spawn();
        EXPECT_EQ(car.list, c.listAfterLoad);
        EXPECT_EQ(car.GetUpgradesList(), c.freshList);
    }

    CarFixture fx(Parts{{"turbo3", "turbo"}, {"bagajnik", "roof"}});
    fx.plain().setString("Lang", "EN");
    tuning::Upgradable& car = fx.spawn();
    car.InstallUpgrade(fx.part("turbo3"), false);
    car.InstallUpgrade(fx.part("bagajnik"), false);
    // Each caption is preceded by a line break, so the text starts with one. The stock text gives
    // way as soon as a part is installed.
    EXPECT_EQ(car.GetUpgradesList(), "\nGT35 turbo\nRoof rack");
    car.UnistallUpgrade(fx.part("turbo3"), false);
    EXPECT_EQ(car.GetUpgradesList(), "\nRoof rack");
    // The load found no parts and wrote "full stock"; the two installs then added a line each
    // behind it.
    EXPECT_EQ(car.list, "full stock\nGT35 turbo\nRoof rack") << "removals never shorten the load list";

    // ucount is never reset: once a load has installed something, a later load with
    // nothing installed leaves the list empty instead of the stock text.
    car.LoadUpgrades(); // installs the saved roof rack: the count goes up
    // The earlier installs by hand did not count: after two of them and this load, which installs
    // one part, the count is 1.
    EXPECT_EQ(car.ucount, 1);
    car.UnistallUpgrade(fx.part("bagajnik"), false);
    car.LoadUpgrades();
    // The load starts the list afresh, so the old lines are gone, and with the count still at 1
    // the stock text is not written either.
    EXPECT_EQ(car.list, "");
}

TEST(Upgradable, LoadSetsRevLimitFromTheCurveAndSilencesHighRevs) {
    CarFixture fx(Parts{});
    fx.spawn();
    tuning::Upgradable& car = fx.car();
    // The fixture's torque curve ends at 6200 rpm, and the limit is set 50 below that, at 6150.
    EXPECT_FLOAT_EQ(car.drivetrain()->revLimit, 6200.f - 50.f);
    EXPECT_FLOAT_EQ(car.sound()->highRevVolume, 0.f);
    // The rear axle has 0.22, so this value also shows which axle was read. In the same way the
    // rebound factor of 0.5 differs from the bump factor of 0.4.
    EXPECT_FLOAT_EQ(car.susp_travel, 0.2f) << "stock front axle remembered";
    EXPECT_FLOAT_EQ(car.fast_rebound_factor, 0.5f);
}

TEST(Upgradable, RideHeightAndOffsetMoveTheWheels) {
    CarFixture fx(Parts{});
    // Saved values are hundredths of the units used for positions: 5 becomes 0.05.
    fx.store().setFloat("Car1_et", 5.f);
    fx.store().setFloat("Car1_front_sh", 3.f);
    fx.store().setFloat("Car1_rear_sh", 2.f);
    tuning::Upgradable& car = fx.spawn();
    auto pos = [&](const char* w) { return car.carRoot().child(w)->transform.localPosition; };
    // The offset pushes wheels outwards on both sides: -0.7 - 0.05 = -0.75 on the left and 0.7 +
    // 0.05 = 0.75 on the right.
    EXPECT_NEAR(pos("WheelFL").x, -0.75f, 1e-6);
    EXPECT_NEAR(pos("WheelFR").x, 0.75f, 1e-6);
    EXPECT_NEAR(pos("WheelRR").x, 0.75f, 1e-6);
    // A positive height moves the wheel down against the body: 3 gives -0.03 in front and 2 gives
    // -0.02 at the rear.
    EXPECT_NEAR(pos("WheelFL").y, -0.03f, 1e-6);
    EXPECT_NEAR(pos("WheelRL").y, -0.02f, 1e-6);
    EXPECT_FLOAT_EQ(car.last_et, 0.05f);

    // A new setting replaces the old one instead of adding to it.
    car.ApplySettings(0.01f, 0.f, 0.04f);
    EXPECT_NEAR(pos("WheelFL").x, -0.71f, 1e-6);
    EXPECT_NEAR(pos("WheelFL").y, 0.f, 1e-6);
    EXPECT_NEAR(pos("WheelRR").y, -0.04f, 1e-6);
}

TEST(Upgradable, FactoryModeAppliesNoSavedPart) {
    // The part is marked set_from_stock, which an ordinary load installs whatever its flag, so
    // factory mode has to hold back even those.
    CarFixture fx(Parts{{"turbo1", "turbo", {}, {}, true}});
    fx.store().setBool("FactoryMode", true);
    tuning::Upgradable& car = fx.spawn();
    EXPECT_TRUE(fx.installedRecords().empty());
    // The wheels are still mounted: factory mode takes the car's default model and saves its name.
    EXPECT_TRUE(car.wheelsInstalled);
    EXPECT_EQ(car.installed_wheel_name, "stock");
    EXPECT_EQ(fx.store().getString("Car1_wheels", ""), "stock");
}

TEST(Upgradable, CarsNeverShareKeysAndDynoGoesUnmeasured) {
    // The third argument changes the name in the template and thus the prefix of every key the
    // test looks up.
    CarFixture fx(Parts{{"turbo1", "turbo"}}, "Upgradable", "Vaz2107");
    tuning::Upgradable& car = fx.spawn();
    car.InstallUpgrade(fx.part("turbo1"), false);
    EXPECT_EQ(fx.store().getInt("Vaz2107_turbo1", 0), 1);
    EXPECT_FALSE(fx.store().hasKey("Vaz2106_turbo1"));
    car.SetDynoStatusNotMeasured();
    // The default is 0, so -1 can only come from a stored value and not from a missing key.
    for (const char* q : {"DynoMaxPower", "DynoMaxPowerRPM", "DynoMaxTorque", "DynoMaxTorqueRPM"})
        EXPECT_EQ(fx.store().getInt(std::string("Vaz2107_") + q, 0), -1) << q;

    // Renaming the car loses its saved parts.
    car.car_name = "Vaz2107b";
    EXPECT_FALSE(car.IsInstalled("turbo1"));
}

TEST(Upgradable, InstalledPartsSurviveARestart) {
    CarFixture fx(Parts{{"turbo1", "turbo"}, {"filter", "intake"}});
    fx.spawn().InstallUpgrade(fx.part("turbo1"), false);
    fx.testEngine().restart();
    // spawn() and not respawn(), which would first pass the root pointer from before the restart
    // to destroy(). Filter was never installed, so turbo1 must come back alone.
    fx.spawn();
    EXPECT_EQ(fx.installedRecords(), (Names{"turbo1"}));
}
