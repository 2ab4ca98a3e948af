/*
 * Runs the accel and dyno commands and the measurements behind them. provingCommand parses the
 * words, builds an engine on a scratch folder or the given data folder, installs the game, runs
 * one measurement and prints it as text or JSON. runAccel runs the frames itself and collects its
 * times in a hook on the driver, while runDyno leaves the work to garage::DynoSweep. Bad input
 * travels as an exception up to provingCommand, which turns it into a message on stderr and the
 * exit code 2.
 */
#include "app/Proving.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "app/DynoChart.h"
#include "app/GameSetup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/DataDir.h"
#include "vehicle/Axles.h"
#include "vehicle/Drivetrain.h"

namespace app {

// Frames run back to back with the engine's fixed step, so the times are simulated seconds and do
// not depend on how fast the machine is.
AccelResult runAccel(engine::Engine& engine, const std::string& car, const std::vector<std::string>& parts,
                     double maxSeconds, bool trace) {
    garage::ProvingCar pc = garage::prepareProvingCar(engine, car, {parts, {}});
    const double dt = engine.time().fixedDeltaTime;
    // About one second of game time, such as 50 frames at a step of 0.02. The hook is not set yet,
    // so none of this counts towards t.
    for (int i = 0; i < int(1.0 / dt); ++i) engine.runFrame(dt); // settle on the springs

    AccelResult r;
    double t = 0.0;
    // Distance is taken along z from where the car stands after settling, so a small roll during
    // that second does not count.
    const float z0 = pc.root->position().z;
    double lastGain = 0.0, gainMark = 0.0; // when and from what speed the car last gained 0.5 km/h
    pc.driver->phase = garage::ProvingDriver::Phase::Run;
    // Holds references to this function's locals, so it must not stay on the driver after the
    // return. t grows nowhere else: the loop below reaches maxSeconds because this hook is called.
    pc.driver->afterStep = [&] {
        t += dt;
        const double kmh = pc.driver->speedKmh();
        const double dist = pc.root->position().z - z0;
        auto mark = [&](std::optional<double>& slot, bool reached) {
            // The first step that reaches a mark fills the slot, and passing it again later
            // changes nothing. Times are counted in whole steps of dt, without interpolation.
            if (!slot && reached) slot = t;
        };
        mark(r.t100, kmh >= 100.0);
        mark(r.t150, kmh >= 150.0);
        mark(r.t200, kmh >= 200.0);
        mark(r.t400m, dist >= 400.0);
        mark(r.t1000m, dist >= 1000.0);
        // True in the first step at or past each half second: with dt = 0.02, t = 0.50 leaves
        // about 0 and prints, while t = 0.52 leaves just over 0.02 and does not. The 1e-9 catches
        // a summed t that falls a hair short of the half second.
        if (trace && std::fmod(t + 1e-9, 0.5) < dt) {
            const vehicle::Drivetrain& d = *pc.drivetrain;
            std::string wheels;
            if (auto* axles = pc.root->getComponent<vehicle::Axles>())
                for (vehicle::Wheel* w : axles->allWheels()) {
                    char b[96];
                    std::snprintf(b, sizeof b, " [c%.3f L%.0f w%.1f s%.2f T%.0f F%.0f r%.3f]", w->compression, w->load,
                                  w->angularVelocity, w->slipRatio, w->driveTorque, w->longitudinalForce, w->radius);
                    wheels += b;
                }
            std::fprintf(stderr, "t %5.1f v %6.1f rpm %5.0f g %d clutch %.2f T %6.1f boost %.2f y %.3f%s\n", t, kmh,
                         d.rpm, d.gear, d.clutch, d.engineTorque, d.boost, pc.root->position().y, wheels.c_str());
        }
        // Compares with the last mark and not with the last step, so slow gains add up: from a
        // mark of 180.0, a speed of 180.4 changes nothing, while 180.6 moves the mark and restarts
        // the wait. vmax_kmh below still takes the small rises.
        if (kmh > gainMark + 0.5) lastGain = t, gainMark = kmh;
        r.vmax_kmh = std::max(r.vmax_kmh, kmh);
    };
    // The early stop also needs the 1000 m time. A car that levels off sooner keeps running until
    // it has covered the distance or the time is up.
    while (t < maxSeconds) {
        engine.runFrame(dt);
        // Top speed is reached once it has not grown for ten seconds.
        if (r.t1000m && t - lastGain > 10.0) break;
    }
    // Stays empty unless both speeds were reached. Times of 12.4 and 51.9 give 39.5.
    if (r.t100 && r.t200) r.t100_200 = *r.t200 - *r.t100;
    // The hook refers to locals that end with this function.
    pc.driver->afterStep = nullptr;
    return r;
}

DynoResult runDyno(engine::Engine& engine, const std::string& car, const std::vector<std::string>& parts) {
    garage::DynoSweep sweep(engine, car, {parts, {}});
    // advance returns true once the sweep is over, and the result is read after that.
    while (!sweep.advance(1000)) {}
    return sweep.result();
}

namespace {

// An empty string means not given: without car the parser throws, without dataDir the run gets a
// scratch folder, and without plot no chart is written.
struct ProvingArgs {
    std::string car, dataDir, plot;
    std::vector<std::string> parts;
    bool json = false, trace = false;
};

// An option of the other command, such as --plot with accel, falls through to the unknown-argument
// error.
ProvingArgs parseProvingArgs(const std::string& command, const std::vector<std::string>& args) {
    ProvingArgs a;
    for (size_t i = 0; i < args.size(); ++i) {
        // Throws on failure, so the branches need no check of their own. i moves on success alone,
        // so args[i] in the message is still the option.
        auto value = [&](const char* what) -> std::string {
            // "--plot --json" is a forgotten file name, not a file called --json.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                throw ProvingError(args[i] + " needs " + what +
                                   (i + 1 < args.size() ? ", not '" + args[i + 1] + "'" : ""));
            return args[++i];
        };
        if (args[i] == "--car") a.car = value("a car name");
        else if (args[i] == "--parts") {
            std::string list = value("part keys separated by commas");
            size_t start = 0;
            // Empty keys are skipped. In "a,,b," the keys found are a at 0 and b at 3; the last
            // round starts at 5, the size of the text, finds nothing and ends the loop. A second
            // --parts adds to the list.
            while (start <= list.size()) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                if (comma > start) a.parts.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (args[i] == "--data-dir") a.dataDir = value("a folder");
        else if (args[i] == "--json") a.json = true;
        else if (args[i] == "--trace" && command == "accel") a.trace = true;
        else if (args[i] == "--plot" && command == "dyno") a.plot = value("a file name");
        else throw ProvingError("unknown argument '" + args[i] + "' for " + command);
    }
    // Checked after the loop because --car may stand anywhere among the options.
    if (a.car.empty()) throw ProvingError(command + " needs --car NAME (cars: " + garage::carList() + ")");
    return a;
}

// Rounds to milliseconds, so 12.34567 becomes 12.346. A mark that was not reached becomes null,
// which keeps its key in the output.
nlohmann::json seconds(const std::optional<double>& v) {
    return v ? nlohmann::json(std::round(*v * 1000.0) / 1000.0) : nlohmann::json(nullptr);
}

std::string cell(const std::optional<double>& v) {
    char buf[32];
    if (!v) return "not reached";
    std::snprintf(buf, sizeof buf, "%.2f s", *v);
    return buf;
}

// A fresh folder for a run that should not touch the player's saved state.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        // The random number keeps runs going on at the same time out of each other's folder.
        path = std::filesystem::temp_directory_path() / ("t2-proving-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        // With an error_code, remove_all reports a failed delete without throwing; an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

// Returns 0 on success and 2 after an error. Any command other than accel is treated as dyno, so
// the caller must pass one of these two.
int provingCommand(const std::string& command, const std::vector<std::string>& args) {
    try {
        ProvingArgs a = parseProvingArgs(command, args);
        // Declared before the engine and so destroyed after it, also when an exception ends the
        // block: the folder is removed once the engine is gone.
        std::optional<ScratchDir> scratch;
        engine::EngineConfig config;
        config.assetsDir = findAssets();
        if (a.dataDir.empty()) {
            scratch.emplace();
            config.dataDir = scratch->path;
        } else {
            config.dataDir = engine::resolveDataDir(a.dataDir);
        }
        // Set before the engine is built, so it already holds while the engine starts up.
        engine::setLogEchoLevel(engine::LogLevel::Error);
        engine::Engine engine(config);
        installGame(engine);
        // The lambda is called on the spot. Parts a and b give "a, b", used in the printed heading
        // and in the chart's title.
        const std::string partsText = a.parts.empty() ? "stock" : [&] {
            std::string s;
            for (auto& p : a.parts) s += (s.empty() ? "" : ", ") + p;
            return s;
        }();

        if (command == "accel") {
            AccelResult r = runAccel(engine, a.car, a.parts, 120.0, a.trace);
            if (a.json) {
                nlohmann::json j = {{"car", a.car},
                                    {"t100", seconds(r.t100)},
                                    {"t150", seconds(r.t150)},
                                    {"t200", seconds(r.t200)},
                                    {"t100_200", seconds(r.t100_200)},
                                    {"t400m", seconds(r.t400m)},
                                    {"t1000m", seconds(r.t1000m)},
                                    {"vmax_kmh", std::round(r.vmax_kmh * 10.0) / 10.0}};
                std::printf("%s\n", j.dump().c_str());
            } else {
                std::printf("%s acceleration (%s)\n", a.car.c_str(), partsText.c_str());
                std::printf("  0-100 km/h    %s\n  0-150 km/h    %s\n  0-200 km/h    %s\n  100-200 km/h  %s\n",
                            cell(r.t100).c_str(), cell(r.t150).c_str(), cell(r.t200).c_str(), cell(r.t100_200).c_str());
                std::printf("  400 m         %s\n  1000 m        %s\n  top speed     %.1f km/h\n",
                            cell(r.t400m).c_str(), cell(r.t1000m).c_str(), r.vmax_kmh);
            }
        } else {
            DynoResult r = runDyno(engine, a.car, a.parts);
            if (a.json) {
                // A point becomes an array of revs, N m and hp, with revs rounded to whole numbers
                // and the other two to tenths.
                nlohmann::json curve = nlohmann::json::array();
                for (auto& p : r.curve)
                    curve.push_back({std::round(double(p.x)), std::round(double(p.y) * 10.0) / 10.0,
                                     std::round(double(p.z) * 10.0) / 10.0});
                nlohmann::json j = {{"car", a.car},
                                    {"max_power_hp", std::round(r.max_power_hp * 10.0) / 10.0},
                                    {"max_power_rpm", r.max_power_rpm},
                                    {"max_torque_nm", std::round(r.max_torque_nm * 10.0) / 10.0},
                                    {"max_torque_rpm", r.max_torque_rpm},
                                    {"curve", curve}};
                std::printf("%s\n", j.dump().c_str());
            } else {
                std::printf("%s dyno (%s)\n  max power   %.1f hp at %.0f rpm\n  max torque  %.1f N m at %.0f rpm\n",
                            a.car.c_str(), partsText.c_str(), r.max_power_hp, r.max_power_rpm, r.max_torque_nm,
                            r.max_torque_rpm);
                std::printf("  %6s %8s %7s\n", "rpm", "N m", "hp");
                // The table keeps to points whose revs, cut to a whole number, divide by 500: 1500
                // is printed and 1550 is not. The JSON and the chart take the full curve.
                for (auto& p : r.curve)
                    if (int(p.x) % 500 == 0) std::printf("  %6.0f %8.1f %7.1f\n", p.x, p.y, p.z);
            }
            // Comes after the printing, so when the chart cannot be written the figures are
            // already on stdout, although the command then returns 2.
            if (!a.plot.empty() && !writeDynoChart(r, a.plot, a.car + " (" + partsText + ")"))
                throw ProvingError("cannot write the chart to " + a.plot);
        }
        return 0;
    } catch (const ProvingError& e) {
        std::fprintf(stderr, "t2: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "t2: %s\n", e.what());
        return 2;
    }
}

} // namespace app
