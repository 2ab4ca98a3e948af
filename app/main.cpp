// t2: the game. In a window it keeps to the wall clock; with --headless it runs without a
// window at a fixed frame time, which is how tests, benchmarks and scripted runs drive it.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/CommandLine.h"
#include "app/GameSetup.h"
#include "app/Proving.h"
#include "app/Script.h"
#include "catalogue/SavedKeys.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/WindowEvents.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "t2/BuildInfo.h"

namespace {

std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }

int fail(const std::string& line, int code) {
    std::fprintf(stderr, "t2: %s\n", line.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::string(argv[1]) == "accel" || std::string(argv[1]) == "dyno"))
        return app::provingCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    std::string error;
    auto cl = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!cl) return fail(error + " (t2 --help lists the arguments)", 64);
    if (cl->help) {
        std::fputs(app::kUsage, stdout);
        return 0;
    }
    if (cl->version) {
        std::printf("t2 %s\n", t2build::kVersion);
        return 0;
    }

    engine::EngineConfig config;
    config.assetsDir = app::findAssets(cl->assetsDir);
    config.seed = cl->seed;
    try {
        config.dataDir = engine::resolveDataDir(cl->dataDir);
    } catch (const std::exception& e) { return fail(e.what(), 2); }

    // Every log line goes to the data folder's t2.log; the terminal sees warnings and
    // errors unless --verbose.
    // Something that is not a file in the log's place (a FIFO, a folder) is left alone:
    // opening a FIFO to write would wait for a reader forever.
    const std::filesystem::path logPath = config.dataDir / "t2.log";
    std::error_code logError;
    const auto logStatus = std::filesystem::symlink_status(logPath, logError);
    const bool logPlaceFree = !std::filesystem::exists(logStatus) || std::filesystem::is_regular_file(logStatus);
    std::ofstream logFile;
    if (logPlaceFree) logFile.open(logPath, std::ios::trunc);
    engine::setLogSink([&logFile](engine::LogLevel, std::string_view line) {
        if (logFile) logFile << line << '\n' << std::flush;
    });
    engine::setLogEchoLevel(cl->verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    engine::log(std::string("t2 ") + t2build::kVersion + ", assets from " + config.assetsDir.string());
    if (!logPlaceFree) engine::logWarning(logPath.string() + " is not a file: the log goes to the terminal only");

    std::unique_ptr<engine::Engine> game;
    try {
        game = std::make_unique<engine::Engine>(config);
    } catch (const std::exception& e) { return fail(e.what(), 2); }
    const bool screenshot = !cl->screenshot.empty();
    // Window size: --size, else the settings; the renderer keeps the screen current after.
    const engine::Settings& settings = game->settings();
    const int width = cl->sizeGiven ? cl->width : std::clamp(settings.getInt("render.width", cl->width), 1, 16384);
    const int height = cl->sizeGiven ? cl->height : std::clamp(settings.getInt("render.height", cl->height), 1, 16384);
    game->screen().width = width;
    game->screen().height = height;
    app::installGame(*game);

    // The renderer: nothing drawn headless, off screen for a screenshot, else a window.
    // Before the audio, so that a machine without a display says so in one line.
    const bool windowed = cl->windowed();
    engine::RenderMode mode = engine::RenderMode::null();
    if (screenshot) {
        mode = engine::RenderMode::offscreen(cl->width, cl->height);
    } else if (!cl->headless) {
        engine::WindowOptions window;
        window.width = width;
        window.height = height;
        window.vsync = settings.getBool("render.vsync", true);
        window.fullscreen = settings.getBool("render.fullscreen", false);
        window.pumpEvents = false; // the loop below hands the window's events to the input system
        mode = engine::RenderMode::windowed(window);
    }
    engine::Renderer* renderer = nullptr;
    try {
        renderer = &engine::installRenderer(*game, mode);
    } catch (const std::exception& e) { return fail(e.what(), 2); }
    // Before the scene: its sources play on awake.
    engine::AudioMixer& mixer = engine::installAudio(*game, cl->headless || screenshot);
    if (!cl->audioOut.empty()) {
        try {
            mixer.recordTo(std::make_unique<engine::WavWriter>(cl->audioOut, mixer.sampleRate(), 2));
        } catch (const std::exception& e) { return fail(e.what(), 2); }
    }
    if (screenshot && cl->frames < 0) cl->frames = 1;

    // --car: saved as the player's choice, as the menu would.
    if (!cl->car.empty()) game->securePrefs().setInt("car", *app::carIndexByName(cl->car));
    // --day-time: saved as the menu's time-of-day buttons would.
    if (cl->dayTime) game->securePrefs().setFloat(keys::kDayTime, *cl->dayTime);
    std::optional<app::ScriptPlayer> script;
    if (!cl->script.empty()) {
        try {
            script.emplace(app::loadScript(cl->script), game->settings().getFloat("headless.frame_time", 1.f / 60.f));
        } catch (const std::exception& e) { return fail(e.what(), 2); }
        if (cl->headless && cl->frames < 0) cl->frames = script->lastFrame() + 1;
    }

    const std::string scene = cl->scene.empty() ? game->settings().getString("game.start_scene", "menu") : cl->scene;
    try {
        game->loadSceneNow(scene);
    } catch (const std::exception& e) { return fail(e.what(), 2); }

    // Input and the network client once the scene stands, so a bad scene file is the
    // one line a failed start prints.
    engine::Input* input = &engine::installInput(*game);
    engine::installNet(*game);
    if (windowed) engine::openInputDevices(*input, config.dataDir / "gamecontrollerdb.txt");

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    const double frameTime = game->settings().getFloat("headless.frame_time", 1.f / 60.f);
    engine::FrameClock clock = app::frameClockFor(*cl, frameTime, game->maxFrameTime(), engine::steadySeconds);
    // A window draws at most one frame per frame time.
    const auto period =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(frameTime));
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; (cl->frames < 0 || frame < cl->frames) && !g_stop && !game->quitRequested(); ++frame) {
        if (windowed && !engine::pumpWindowEvents(*game, *input, *renderer)) g_stop = true;
        if (script && !script->beforeFrame(*game, *input, frame)) break;
        game->runFrame(clock.next());
        if (windowed) {
            // A slow frame moves the mark on rather than leaving a debt to catch up on.
            next = std::max(next + period, std::chrono::steady_clock::now());
            std::this_thread::sleep_until(next);
        }
    }
    engine::log("run ended after " + std::to_string(game->time().frameCount) + " frames, " +
                std::to_string(game->time().gameTime) + " s of game time");
    int code = 0;
    if (screenshot && !engine::Screenshot::save(*game, cl->screenshot, {cl->width, cl->height}))
        code = fail("no screenshot written to " + cl->screenshot + " (see the log)", 1);
    if (cl->dumpUi) std::fputs(app::dumpLabels(*game).c_str(), stdout);
    if (!cl->audioOut.empty() && !mixer.finishRecording())
        code = fail("the sound was not written whole to " + cl->audioOut + " (see the log)", 1);
    game->shutdown(); // saves both stores
    game.reset();
    engine::setLogSink({});
    return code;
}
