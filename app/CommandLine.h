// The t2 executable's command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"

namespace app {

struct CommandLine {
    bool headless = false;
    std::string scene;     // empty: the setting "game.start_scene"
    long frames = -1;      // -1: run until quit
    std::string dataDir;   // empty: T2_DATA_DIR, XDG_DATA_HOME/t2, ~/.local/share/t2
    std::string assetsDir; // empty: T2_ASSETS_DIR or the built-in path
    uint32_t seed = 1;
    bool verbose = false; // echo every log line, not only warnings and errors
    bool help = false;
    std::string screenshot; // non-empty: draw off screen, write this PNG after the frames, exit
    int width = 1280;       // --size WxH: the window's or the screenshot's size
    int height = 720;
    bool sizeGiven = false;       // --size was on the line; else a window takes render.width/height
    std::string car;              // non-empty: the saved car choice for this run, by car name
    std::optional<float> dayTime; // the saved time of day for this run, 0..1
    std::string script;           // non-empty: a .t2play file of timed input events
    bool dumpUi = false;          // print the active text labels as JSON lines when the run ends
    bool version = false;         // print the version and exit
    std::string audioOut;         // non-empty: write the mixer's output to this WAV file

    // A window opens unless the run is headless or draws off screen for a picture.
    bool windowed() const { return !headless && screenshot.empty(); }
};

// The clock of the main loop's frames: a window without a script keeps to the wall clock
// read from now, each frame capped at maxFrame; headless runs, pictures and scripted runs
// take the fixed frame time so that they repeat exactly.
engine::FrameClock frameClockFor(const CommandLine& cl, double fixedFrame, double maxFrame,
                                 engine::FrameClock::Source now);

// Index of a car in the roster by its name (case-insensitive), or nullopt.
std::optional<int> carIndexByName(const std::string& name);
// The roster's names, comma-separated, for messages.
std::string carRosterText();

// Parses argv; on a bad argument returns nullopt and sets error to one line.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

} // namespace app
