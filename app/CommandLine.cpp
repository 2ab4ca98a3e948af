/*
 * Turns the words of the command line into one CommandLine value and answers questions that follow
 * from it. parseCommandLine walks the words from left to right and checks values as it reads them,
 * so the caller gets either a complete result or nullopt with an error text. A car name is looked
 * up through carIndexByName, and carRosterText supplies the list for the message when it is not
 * found. frameClockFor takes the parsed result and picks the kind of clock the main loop runs on.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "catalogue/T2.h"

#include "engine/render/Screenshot.h"

namespace app {

// The parser does not read this text, so a new option needs a branch in parseCommandLine as well
// as a line here. The accel and dyno forms are not known to parseCommandLine, which would answer
// "unknown argument"; their words belong to provingCommand.
const char* const kUsage =
    "usage: t2 [--headless] [--scene NAME] [--frames N] [--data-dir DIR] [--assets DIR] [--seed S] [--verbose]\n"
    "          [--screenshot FILE.png] [--size WxH] [--car NAME] [--day-time T] [--script FILE.t2play]\n"
    "          [--dump-ui] [--audio-out FILE.wav]\n"
    "       t2 accel --car NAME [--parts KEY,KEY...] [--data-dir DIR] [--json]\n"
    "       t2 dyno --car NAME [--parts KEY,KEY...] [--data-dir DIR] [--json] [--plot FILE.png]\n"
    "       t2 --version\n"
    "  --headless      run with no window, fixed frame time\n"
    "  --scene NAME    scene to open (assets/scenes/NAME.json)\n"
    "  --frames N      run N frames, then exit\n"
    "  --data-dir DIR  folder of saved progress and settings\n"
    "  --seed S        seed of the random numbers\n"
    "  --screenshot F  draw off screen (no window), write F as PNG after the frames (default 1), exit\n"
    "  --size WxH      size of the window or of the screenshot (default: the settings render.width and\n"
    "                  render.height for a window, 1280x720 for a screenshot)\n"
    "  --car NAME      drive this car in this run (Niva, Oka, ... Volga), as if chosen in the menu\n"
    "  --day-time T    start the day clock at T (0 midnight, 0.5 noon, up to 1), saved as the menu would\n"
    "  --script FILE   feed the timed input events of FILE (see README.md); headless runs end after its last\n"
    "  --dump-ui       when the run ends, print every shown text label as a JSON line on stdout\n"
    "  --audio-out F   write what the game plays to F (WAV, 48 kHz stereo); headless and picture runs\n"
    "                  write exactly the run's game time\n"
    "In a window, F11 or Alt+Enter switches between full screen and the window.\n";

namespace {
// Accepts the text only if from_chars used up all of it: "12" passes, while "12x", " 12", "+12"
// and an empty text fail. A number too big for T fails through ec, and so does a minus sign when T
// is unsigned.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
} // namespace

// A repeated option overwrites the earlier one, so the last on the line wins. On a bad argument
// the half-filled result is dropped.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the option's value, so the loop does not read that word again as an
        // option. The reference a was bound before the step and still names the option in later
        // error texts. Null means the line has ended and error is already set, so the branches
        // just return nullopt.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        // The flags set a field and parsing goes on, so a bad word after --help is still an error.
        if (a == "--headless") cl.headless = true;
        else if (a == "--verbose") cl.verbose = true;
        else if (a == "--help" || a == "-h") cl.help = true;
        else if (a == "--version") cl.version = true;
        else if (a == "--scene") {
            const std::string* v = value("a scene name");
            if (!v) return std::nullopt;
            cl.scene = *v;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return std::nullopt;
            // -1 is the field's own mark for running until quit. A typed -1 is refused, so that
            // mode comes from leaving the option out.
            if (!parseNumber(*v, cl.frames) || cl.frames < 0) {
                error = "--frames needs a whole number of 0 or more, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            cl.dataDir = *v;
        } else if (a == "--assets") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            cl.assetsDir = *v;
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            // The seed is unsigned with 32 bits, so 4294967296 and -1 both fail inside parseNumber
            // and no range test is needed here.
            if (!parseNumber(*v, cl.seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            const std::string* v = value("a file name");
            if (!v) return std::nullopt;
            cl.screenshot = *v;
        } else if (a == "--size") {
            const std::string* v = value("a size such as 1280x720");
            if (!v) return std::nullopt;
            auto size = engine::Screenshot::parseSize(*v);
            if (!size) {
                error = "--size needs WIDTHxHEIGHT, each from 1 to 16384, not '" + *v + "'";
                return std::nullopt;
            }
            cl.width = size->x;
            cl.height = size->y;
            // Tells an explicit 1280x720 apart from the same numbers standing there as defaults.
            cl.sizeGiven = true;
        } else if (a == "--car") {
            const std::string* v = value("a car name");
            if (!v) return std::nullopt;
            // Tests whether an index was found, not its value, so the car at index 0 passes. The
            // name is kept as typed: "niva" stays in lower case, and whoever looks it up later
            // must ignore case too.
            if (!carIndexByName(*v)) {
                error = "--car needs one of " + carRosterText() + ", not '" + *v + "'";
                return std::nullopt;
            }
            cl.car = *v;
        } else if (a == "--day-time") {
            const std::string* v = value("a time of day from 0 to 1");
            if (!v) return std::nullopt;
            float t = -1.f;
            // Written as "not inside the range" because from_chars also reads "nan". Comparisons
            // with NaN are false, so it ends in the error here, while a test for t < 0 or t > 1
            // would let it through.
            if (!parseNumber(*v, t) || !(t >= 0.f && t <= 1.f)) {
                error = "--day-time needs a time of day from 0 (midnight) to 1, such as 0.5 for noon, not '" + *v + "'";
                return std::nullopt;
            }
            cl.dayTime = t;
        } else if (a == "--script") {
            const std::string* v = value("a script file");
            if (!v) return std::nullopt;
            cl.script = *v;
        } else if (a == "--audio-out") {
            const std::string* v = value("a file name");
            if (!v) return std::nullopt;
            cl.audioOut = *v;
        } else if (a == "--dump-ui") {
            cl.dumpUi = true;
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    return cl;
}

engine::FrameClock frameClockFor(const CommandLine& cl, double fixedFrame, double maxFrame,
                                 engine::FrameClock::Source now) {
    // The time source is handed on in this case alone; the fixed clock does not take one.
    if (cl.windowed() && cl.script.empty()) return engine::FrameClock::measured(fixedFrame, maxFrame, std::move(now));
    return engine::FrameClock::fixed(fixedFrame);
}

std::optional<int> carIndexByName(const std::string& name) {
    auto lower = [](std::string s) {
        // tolower needs a value that fits an unsigned char. A plain char may be negative for bytes
        // above 127, and passing that on is undefined behaviour.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    const auto& names = catalogue::T2::CarNames();
    // The result is the position in CarNames, so a stored index means the same car only while that
    // list keeps its order.
    for (size_t i = 0; i < names.size(); ++i)
        if (lower(names[i]) == lower(name)) return int(i);
    return std::nullopt;
}

std::string carRosterText() {
    std::string out;
    // out is still empty at the first name, so the separator goes between names and not in front:
    // A and B give "A, B".
    for (const auto& n : catalogue::T2::CarNames()) out += (out.empty() ? "" : ", ") + n;
    return out;
}

} // namespace app
