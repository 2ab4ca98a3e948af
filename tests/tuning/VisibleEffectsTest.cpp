// The parts the player sees: headlights, boost gauge, second tachometer, replacement
// dashboard needles, materials and body parts, each applied and reversed on the real
// tuned car.
#include <gtest/gtest.h>

#include <map>

#include "catalogue/T2.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/RenderComponents.h"
#include "presentation/DashBoard.h"
#include "tests/support/TestEngine.h"
#include "tests/tuning/CarFixture.h"
#include "tuning/UpgradeEffects.h"
#include "vehicle/Drivetrain.h"

using nlohmann::json;
using t2test::CarFixture;
using t2test::Parts;
using t2test::PartSpec;

namespace {

// The kind falls back to the part's name when none is given, so parts with different names also
// differ in kind unless a test says otherwise. Kind matters because installing a part takes off an
// installed one of the same kind.
PartSpec partWith(const std::string& name, json component, std::string kind = "") {
    return PartSpec{.name = name, .kind = kind.empty() ? name : kind, .components = {std::move(component)}};
}

// Without a component list the object gets an empty array, which suits needles and body parts that
// only need to exist, be found by name and be switched on or off.
json object(const std::string& name, json components = json::array()) {
    return {{"name", name}, {"components", std::move(components)}};
}

// The outer braces of the component argument make a list that holds one Light object. The tests
// expect intensity and colour to arrive unchanged in engine::Light.
json lamp(const std::string& name, float intensity, json colour) {
    return object(name, {{{"type", "Light"}, {"lightType", 0}, {"intensity", intensity}, {"color", colour}}});
}

// The car gets a dashboard with its two needles and the spare needles the parts fit,
// and, when asked, head lamps with a near and a far beam.
void fitCabin(CarFixture& fx, bool headLamps) {
    // The edit works on the car's description, so it has to come before fx.spawn(), which builds
    // the objects the tests then look at.
    fx.editCar([&](json& root) {
        for (auto& c : root["children"])
            if (c["name"] == "DashBoard") {
                // This assignment replaces whatever components the object had. Needle paths start
                // at the car root, not at the dashboard, hence the "DashBoard/" in front of each
                // name; dashChild looks them up the same way.
                c["components"] = {{{"type", "DashBoard"},
                                    {"speedoMeterNeedleOnBoard", "DashBoard/Speedo"},
                                    {"tachoMeterNeedleOnBoard", "DashBoard/Tacho"},
                                    {"speedoMeterFactor", 1.2},
                                    {"speedoMeterNeedleAngle", -10},
                                    {"tachoMeterNeedleAngle", -20},
                                    {"RPMFactor", 3.0}}};
                // Speedo and Tacho are the stock needles. The others belong to no gauge until a
                // part names them, so a test can tell by pointer which needle the dashboard holds.
                c["children"] = {object("Speedo"),  object("Tacho"),  object("Boost"),   object("Tacho2"),
                                 object("SpeedoB"), object("TachoB"), object("SpeedoC"), object("TachoC")};
            }
        // Both beams are added even without head lamps, so the test without them still has lights
        // to check. They differ in intensity and colour, which makes a mix-up of near and far on
        // removal show.
        root["children"].push_back(lamp("NearBeam", 1.5f, {1.0, 0.9, 0.7}));
        root["children"].push_back(lamp("FarBeam", 2.5f, {0.9, 0.85, 0.6}));
    });
    // This component is what ties the two Light objects to the car as its beams. Left out, they
    // are plain lights that xenon must not touch.
    if (headLamps) fx.setRootComponent({{"type", "HeadLamps"}, {"Spotlight", "NearBeam"}, {"SpotlightFar", "FarBeam"}});
}

// The beam must be a direct child of the car root and carry a Light, as fitCabin sets it up, since
// neither lookup is checked here.
engine::Light& light(tuning::Upgradable& car, const char* name) {
    return *car.carRoot().child(name)->getComponent<engine::Light>();
}

engine::GameObject* dashChild(tuning::Upgradable& car, const char* name) {
    return car.carRoot().find(std::string("DashBoard/") + name);
}

const json kXenon = {{"type", "UpgradeXenon"}, {"XenonColor", {0.7, 0.8, 1.0, 1.0}}, {"XenonBrightness", 4.0}};

} // namespace

TEST(VisibleEffects, XenonLightsBothBeamsAndRemovalGivesBackEachBeamsStockLight) {
    CarFixture fx(Parts{partWith("xenon1", kXenon, "xenon")});
    fitCabin(fx, true);
    tuning::Upgradable& car = fx.spawn();
    // The car has noted both stock intensities by the end of spawn, before any part is installed.
    // Removal depends on these being the stock values.
    EXPECT_FLOAT_EQ(car.light_near_intensity, 1.5f);
    EXPECT_FLOAT_EQ(car.light_far_intensity, 2.5f);

    car.InstallUpgrade(fx.part("xenon1"), false);
    for (const char* beam : {"NearBeam", "FarBeam"}) {
        SCOPED_TRACE(beam);
        EXPECT_FLOAT_EQ(light(car, beam).intensity, 4.f);
        EXPECT_EQ(light(car, beam).color, glm::vec3(0.7f, 0.8f, 1.f));
    }

    car.UnistallUpgrade(fx.part("xenon1"), false);
    // One part gives both beams the same light, yet each must return to its own: 1.5 for the near
    // beam and 2.5 for the far one.
    EXPECT_FLOAT_EQ(light(car, "NearBeam").intensity, 1.5f);
    EXPECT_EQ(light(car, "NearBeam").color, glm::vec3(1.f, 0.9f, 0.7f));
    EXPECT_FLOAT_EQ(light(car, "FarBeam").intensity, 2.5f);
    EXPECT_EQ(light(car, "FarBeam").color, glm::vec3(0.9f, 0.85f, 0.6f));
}

TEST(VisibleEffects, XenonLoadedFromTheSavedFlagStillRemembersTheStockLightsFirst) {
    CarFixture fx(Parts{partWith("xenon1", kXenon, "xenon")});
    fitCabin(fx, true);
    // The key is the car's name, an underscore and the part's name. It must be set before spawn,
    // because the saved part is put on while the car loads.
    fx.store().setInt("Car1_xenon1", 1);
    tuning::Upgradable& car = fx.spawn();
    EXPECT_FLOAT_EQ(light(car, "NearBeam").intensity, 4.f);
    // Had loading applied the xenon before noting the stock lights, removal would give back 4.0
    // here instead of 1.5 and 2.5.
    car.UnistallUpgrade(fx.part("xenon1"), false);
    EXPECT_FLOAT_EQ(light(car, "NearBeam").intensity, 1.5f);
    EXPECT_FLOAT_EQ(light(car, "FarBeam").intensity, 2.5f);
}

TEST(VisibleEffects, WithoutHeadLampsXenonChangesNoLight) {
    CarFixture fx(Parts{partWith("xenon1", kXenon, "xenon")});
    fitCabin(fx, false);
    tuning::Upgradable& car = fx.spawn();
    // Installing and removing must both run through without the HeadLamps component. One beam is
    // checked after each step, and both still have the values from fitCabin.
    car.InstallUpgrade(fx.part("xenon1"), false);
    EXPECT_FLOAT_EQ(light(car, "NearBeam").intensity, 1.5f);
    car.UnistallUpgrade(fx.part("xenon1"), false);
    EXPECT_FLOAT_EQ(light(car, "FarBeam").intensity, 2.5f);
}

TEST(VisibleEffects, BoostGaugeHandsTheDashboardItsNeedleAndRemovalTakesItOff) {
    CarFixture fx(Parts{partWith("boost_gauge",
                                 {{"type", "UpgradeBoostGauge"},
                                  {"boost_arrow", "DashBoard/Boost"},
                                  {"start_angle_boost_arrow", -45},
                                  {"boost_arrow_factor", 90}},
                                 "boost_gauge")});
    fitCabin(fx, false);
    tuning::Upgradable& car = fx.spawn();
    // Checked with ASSERT because the next line dereferences the dashboard; an EXPECT would let
    // the test run on into a null pointer.
    ASSERT_NE(car.ds.get(), nullptr);
    presentation::DashBoard& dash = *car.ds;

    car.InstallUpgrade(fx.part("boost_gauge"), false);
    // Pointers are compared, so the gauge must hold the very object under the dashboard that the
    // part's path names.
    EXPECT_EQ(dash.boost_gauge_arrow.get(), dashChild(car, "Boost"));
    EXPECT_FLOAT_EQ(dash.boost_gauge_arrow_start, -45.f);
    EXPECT_FLOAT_EQ(dash.boost_gauge_factor, 90.f);

    car.UnistallUpgrade(fx.part("boost_gauge"), false);
    EXPECT_EQ(dash.boost_gauge_arrow.get(), nullptr);
}

TEST(VisibleEffects, SecondTachometerRemovalLeavesNoNeedleAndZeroFactorAndAngle) {
    CarFixture fx(Parts{partWith("tacho10000", {{"type", "UpgradeTacho"},
                                                {"tacho_needle", "DashBoard/Tacho2"},
                                                {"tacho_needle_start_angle", 30},
                                                {"RPMFactor", 2.2}})});
    fitCabin(fx, false);
    tuning::Upgradable& car = fx.spawn();
    presentation::DashBoard& dash = *car.ds;

    car.InstallUpgrade(fx.part("tacho10000"), false);
    EXPECT_EQ(dash.tachoMeterNeedleOnBoard2.get(), dashChild(car, "Tacho2"));
    EXPECT_FLOAT_EQ(dash.RPMFactor2, 2.2f);
    EXPECT_FLOAT_EQ(dash.tachoMeterNeedleAngle2, 30.f);

    car.UnistallUpgrade(fx.part("tacho10000"), false);
    EXPECT_EQ(dash.tachoMeterNeedleOnBoard2.get(), nullptr);
    // Zero is compared exactly, since removal is expected to set the factor and the angle rather
    // than work them out. The 2.2 and 30 seen after installing show that these fields were not
    // zero all along.
    EXPECT_EQ(dash.RPMFactor2, 0.f);
    EXPECT_EQ(dash.tachoMeterNeedleAngle2, 0.f);
}

namespace {
// The arguments come in the same order as the fields of MainNeedles, so a test can write the same
// row of values for the part and for the expected result. Keep the two orders in step: four
// neighbouring floats would swap without a compile error.
json switchDash(const char* speedo, const char* tacho, float rpmFactor, float speedoFactor, float speedoAngle,
                float tachoAngle) {
    return {{"type", "SwitchDash"},
            {"db", "DashBoard"},
            {"new_speedo_arrow", std::string("DashBoard/") + speedo},
            {"new_tacho_arrow", std::string("DashBoard/") + tacho},
            {"new_RPMfactor", rpmFactor},
            {"new_speedoFactor", speedoFactor},
            {"new_speedoAngle", speedoAngle},
            {"new_tachoAngle", tachoAngle}};
}

// A snapshot of the main needles and their calibration, so that one comparison covers all six
// values. The defaulted comparison is exact for the floats, which works because values are handed
// over and given back without arithmetic.
struct MainNeedles {
    engine::GameObject *speedo, *tacho;
    float rpmFactor, speedoFactor, speedoAngle, tachoAngle;
    bool operator==(const MainNeedles&) const = default;
};
MainNeedles needlesOf(const presentation::DashBoard& d) {
    return {d.speedoMeterNeedleOnBoard.get(), d.tachoMeterNeedleOnBoard.get(), d.RPMFactor, d.speedoMeterFactor,
            d.speedoMeterNeedleAngle,         d.tachoMeterNeedleAngle};
}
} // namespace

TEST(VisibleEffects, DashboardSwitchGivesNewNeedlesAndRemovalGivesTheOldOnesBack) {
    CarFixture fx(Parts{partWith("wd2107", switchDash("SpeedoB", "TachoB", 4.f, 1.5f, 5.f, 15.f))});
    fitCabin(fx, false);
    tuning::Upgradable& car = fx.spawn();
    presentation::DashBoard& dash = *car.ds;
    // Taken after spawn and before installing, so it holds what the dashboard really loaded and
    // removal is measured against that.
    const MainNeedles stock = needlesOf(dash);

    car.InstallUpgrade(fx.part("wd2107"), false);
    EXPECT_EQ(needlesOf(dash),
              (MainNeedles{dashChild(car, "SpeedoB"), dashChild(car, "TachoB"), 4.f, 1.5f, 5.f, 15.f}));
    car.UnistallUpgrade(fx.part("wd2107"), false);
    EXPECT_EQ(needlesOf(dash), stock);
}

TEST(VisibleEffects, DashboardSwitchAppliedTwiceKeepsTheFirstPartsNeedlesAsTheOldOnes) {
    // Two clusters of different kinds, so the second does not take the first off.
    CarFixture fx(Parts{partWith("wd2107", switchDash("SpeedoB", "TachoB", 4.f, 1.5f, 5.f, 15.f)),
                        partWith("speedo", switchDash("SpeedoC", "TachoC", 6.f, 0.8f, -5.f, -15.f))});
    fitCabin(fx, false);
    tuning::Upgradable& car = fx.spawn();
    presentation::DashBoard& dash = *car.ds;
    const MainNeedles stock = needlesOf(dash);

    car.InstallUpgrade(fx.part("wd2107"), false);
    // This snapshot is both what the second part should remember and what the dashboard should
    // show once that part is off again.
    const MainNeedles first = needlesOf(dash);
    car.InstallUpgrade(fx.part("speedo"), false);
    // The old values are kept in the SwitchDash component of the part itself. Each installed part
    // thus has its own memory, and the two form a chain: speedo holds the state of wd2107, which
    // holds the stock state.
    const tuning::SwitchDash& second = *fx.part("speedo").getComponent<tuning::SwitchDash>();
    EXPECT_EQ((MainNeedles{second.old_speedo_arrow.get(), second.old_tacho_arrow.get(), second.old_RPMfactor,
                           second.old_speedoFactor, second.old_speedoAngle, second.old_tachoAngle}),
              first);

    // Taken off in reverse order, each gives back what it found.
    car.UnistallUpgrade(fx.part("speedo"), false);
    EXPECT_EQ(needlesOf(dash), first);
    car.UnistallUpgrade(fx.part("wd2107"), false);
    EXPECT_EQ(needlesOf(dash), stock);
}

TEST(VisibleEffects, MaterialSwapDressesEveryListedMeshAndRemovalDressesItInTheDefault) {
    const json installed = {{"shader", "lit"}, {"_Color", {0.1, 0.1, 0.1, 1}}, {"_EmissionLM", 0.5}};
    // The default is 0.8 grey while the meshes are built with 0.5 grey. The difference shows that
    // removal dresses them in the part's own default and does not bring back the material they
    // had.
    const json stock = {{"shader", "lit"}, {"_Color", {0.8, 0.8, 0.8, 1}}};
    CarFixture fx(Parts{partWith("partcolor", {{"type", "UpgradeMaterial"},
                                               {"parts", {"Panel", "Grille"}},
                                               {"mtlInstalled", installed},
                                               {"mtlDefault", stock}})});
    fitCabin(fx, false);
    fx.editCar([](json& root) {
        // Roof gets the same mesh and material as the other two but is missing from the part's
        // list, so it shows that the swap keeps to the listed names.
        for (const char* n : {"Panel", "Grille", "Roof"})
            root["children"].push_back(
                object(n, {{{"type", "MeshRenderer"}, {"material", {{"_Color", {0.5, 0.5, 0.5, 1}}}}}}));
    });
    tuning::Upgradable& car = fx.spawn();
    auto colour = [&](const char* n) {
        return car.carRoot().child(n)->getComponent<engine::MeshRenderer>()->material.color;
    };

    car.InstallUpgrade(fx.part("partcolor"), false);
    EXPECT_EQ(colour("Panel"), glm::vec4(0.1f, 0.1f, 0.1f, 1.f));
    EXPECT_EQ(colour("Grille"), glm::vec4(0.1f, 0.1f, 0.1f, 1.f));
    EXPECT_FLOAT_EQ(car.carRoot().child("Grille")->getComponent<engine::MeshRenderer>()->material.emission, 0.5f);
    EXPECT_EQ(colour("Roof"), glm::vec4(0.5f, 0.5f, 0.5f, 1.f)); // not listed

    car.UnistallUpgrade(fx.part("partcolor"), false);
    EXPECT_EQ(colour("Panel"), glm::vec4(0.8f, 0.8f, 0.8f, 1.f));
    EXPECT_EQ(colour("Grille"), glm::vec4(0.8f, 0.8f, 0.8f, 1.f));
}

TEST(VisibleEffects, VisiblePartsShowAndHideTheirListsAndRemovalSwapsBack) {
    CarFixture fx(Parts{
        partWith(
            "kenguru1",
            {{"type", "UpgradeVisibleParts"}, {"visibleParts", {"Guard", "GuardLamps"}}, {"hiddenParts", {"Bumper"}}}),
        partWith("logo",
                 {{"type", "UpgradeVisibleParts"}, {"visibleParts", json::array()}, {"hiddenParts", json::array()}}),
    });
    fitCabin(fx, false);
    fx.editCar([](json& root) {
        for (const char* n : {"Guard", "GuardLamps"}) {
            json o = object(n);
            // The guard parts start hidden and the bumper shown, the reverse of what the installed
            // part asks for, so each of the three must flip.
            o["active"] = false;
            root["children"].push_back(o);
        }
        root["children"].push_back(object("Bumper"));
    });
    tuning::Upgradable& car = fx.spawn();
    // This reads the object's own flag, which is what the part switches, regardless of whether its
    // parents are active.
    auto shown = [&](const char* n) { return car.carRoot().child(n)->activeSelf(); };
    // The order is Guard, GuardLamps, Bumper; the expected vectors below rely on it.
    auto all = [&] { return std::vector<bool>{shown("Guard"), shown("GuardLamps"), shown("Bumper")}; };
    const std::vector<bool> asBuilt{false, false, true};
    ASSERT_EQ(all(), asBuilt);

    // Empty lists change nothing, on or off.
    car.InstallUpgrade(fx.part("logo"), false);
    EXPECT_EQ(all(), asBuilt);
    car.UnistallUpgrade(fx.part("logo"), false);
    EXPECT_EQ(all(), asBuilt);

    car.InstallUpgrade(fx.part("kenguru1"), false);
    EXPECT_EQ(all(), (std::vector<bool>{true, true, false}));
    car.UnistallUpgrade(fx.part("kenguru1"), false);
    EXPECT_EQ(all(), asBuilt);
}

namespace {

// What the visible parts may change on a car: every object's activation, every mesh's
// material colour, the beams and the dashboard's needles and their calibration.
struct Looks {
    // Objects are keyed by their path from the car root, with the root itself under an empty path,
    // for example "/DashBoard/Boost".
    std::map<std::string, bool> active;
    std::map<std::string, glm::vec4> colours;
    std::map<std::string, float> values;
    std::map<std::string, const engine::GameObject*> needles;
    bool operator==(const Looks&) const = default;
};

// Walks the object and everything below it, adding each child's name to the path. Inactive objects
// are visited too, so a hidden part still has an entry and shows up when it is switched on.
void collect(const engine::GameObject& o, const std::string& path, Looks& out) {
    out.active[path] = o.activeSelf();
    if (auto* r = o.getComponent<engine::MeshRenderer>()) out.colours[path] = r->material.color;
    if (auto* l = o.getComponent<engine::Light>()) {
        // The added " light" keeps a lamp's colour apart from a mesh colour on the same object.
        // The fourth number is a constant 1, there only to fit the map's type.
        out.values[path + " light"] = l->intensity;
        out.colours[path + " light"] = glm::vec4(l->color, 1.f);
    }
    for (auto& c : o.children()) collect(*c, path + "/" + c->name, out);
}

Looks looksOf(tuning::Upgradable& car) {
    Looks l;
    collect(car.carRoot(), "", l);
    // The dashboard must exist; the caller asserts this before the first snapshot.
    const presentation::DashBoard& d = *car.ds;
    l.values.insert({{"RPMFactor", d.RPMFactor},
                     {"RPMFactor2", d.RPMFactor2},
                     {"speedoMeterFactor", d.speedoMeterFactor},
                     {"speedoMeterNeedleAngle", d.speedoMeterNeedleAngle},
                     {"tachoMeterNeedleAngle", d.tachoMeterNeedleAngle},
                     {"tachoMeterNeedleAngle2", d.tachoMeterNeedleAngle2}});
    // The boost gauge's calibration stays behind when it comes off; without its needle it shows nothing.
    l.needles = {{"speedo", d.speedoMeterNeedleOnBoard.get()},
                 {"tacho", d.tachoMeterNeedleOnBoard.get()},
                 {"tacho2", d.tachoMeterNeedleOnBoard2.get()},
                 {"boost", d.boost_gauge_arrow.get()}};
    return l;
}

// Names what differs, for a readable failure.
std::string differences(const Looks& a, const Looks& b) {
    std::string out;
    auto each = [&](const auto& x, const auto& y, const char* what) {
        for (const auto& [k, v] : x)
            if (auto it = y.find(k); it == y.end() || !(it->second == v)) out += std::string(what) + " " + k + "; ";
    };
    each(a.active, b.active, "active");
    each(a.colours, b.colours, "colour");
    each(a.values, b.values, "value");
    each(a.needles, b.needles, "needle");
    return out;
}

// Decides which parts the test of the shipped cars tries. A new effect component has to be added
// here, and whatever it changes to Looks, or that test will pass it by.
bool visiblePart(const engine::GameObject& part) {
    return part.getComponent<tuning::UpgradeXenon>() || part.getComponent<tuning::UpgradeBoostGauge>() ||
           part.getComponent<tuning::UpgradeTacho>() || part.getComponent<tuning::SwitchDash>() ||
           part.getComponent<tuning::UpgradeMaterial>() || part.getComponent<tuning::UpgradeVisibleParts>();
}

} // namespace

TEST(VisibleEffects, EveryVisiblePartOfTheShippedCarsComesOffLeavingTheCarAsBuilt) {
    t2test::TestEngine eng;
    for (const std::string& name : catalogue::T2::CarNames()) {
        SCOPED_TRACE(name);
        engine::GameObject* root = eng->instantiate(name);
        ASSERT_NE(root, nullptr);
        eng.frames(1);
        tuning::Upgradable& car = *root->find("Upgradable")->getComponent<tuning::Upgradable>();
        ASSERT_NE(car.ds.get(), nullptr) << "no dashboard";
        // One snapshot serves for all parts of this car, because each part is taken off before the
        // next goes on.
        const Looks asBuilt = looksOf(car);
        int seen = 0;
        for (auto& child : car.gameObject().children()) {
            if (!visiblePart(*child)) continue;
            SCOPED_TRACE(child->name);
            ++seen;
            car.InstallUpgrade(*child, true);
            // Without this check a part that does nothing would pass, since removing it would also
            // leave the car as built.
            EXPECT_NE(differences(looksOf(car), asBuilt), "") << "changes nothing the player sees";
            if (child->getComponent<tuning::UpgradeBoostGauge>()) {
                // The boost is set by hand and one frame run so that the dashboard moves its
                // needle. With a factor of 90 and a start of -45, a boost of 0.5 would put the
                // needle at 0.5 * 90 - 45 = 0.
                car.drivetrain()->boost = 0.5f;
                eng.frames(1);
                const float boost = car.drivetrain()->boost; // as the engine model left it for the pass
                // At zero boost the formula gives just the start angle, and the factor would go
                // untested.
                EXPECT_GT(boost, 0.f);
                EXPECT_FLOAT_EQ(car.ds->boost_gauge_arrow_actual,
                                boost * car.ds->boost_gauge_factor + car.ds->boost_gauge_arrow_start);
            }
            car.UnistallUpgrade(*child, true);
            EXPECT_EQ(differences(looksOf(car), asBuilt), "");
        }
        // Guards against a loop that finds no parts and so passes without testing anything.
        EXPECT_GT(seen, 0) << "no visible parts";
        eng->destroy(root);
        eng.frames(1);
    }
}
