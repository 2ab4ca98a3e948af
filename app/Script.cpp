/*
 * Reads timed input events from text and feeds them to the engine's input frame by frame.
 * loadScript reads the file, parseScript splits it into lines and words, and parseLine turns the
 * words of one line into a ScriptEvent; the first mistake ends the reading with a ScriptError.
 * ScriptPlayer sorts the events by frame, and beforeFrame fires those that are due. It has to be
 * called with rising frame numbers, since next_ moves forward and does not go back.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace app {

namespace {

// Splits a line into words; "double quotes" keep spaces in one word. '#' starts a comment.
std::vector<std::string> words(const std::string& line, bool& unclosed) {
    std::vector<std::string> out;
    std::string cur;
    // have tells an empty word from no word, so a pair of quotes with nothing between them gives
    // an empty word. Quotes may also open inside a word: a"b c"d is the single word ab cd.
    bool inQuote = false, have = false;
    for (char c : line) {
        if (inQuote) {
            if (c == '"') inQuote = false;
            else cur += c;
        } else if (c == '"') {
            inQuote = have = true;
        } else if (c == '#') {
            // Ends the line even in the middle of a word, so a#b gives a. Inside quotes the branch
            // above has already taken the # as text.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // The carriage return counts as a blank, so a file with Windows line ends gives the
            // same words.
            if (have) out.push_back(std::exchange(cur, {}));
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have) out.push_back(cur);
    unclosed = inQuote;
    return out;
}

// The whole text has to be a number, so "1.5s" fails. from_chars also reads "inf" and "nan";
// isfinite turns them away before they get into a time or a position.
bool number(const std::string& s, double& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}
// Kept apart from number so that frames stay integers: for "1.5" the reading stops at the dot, and
// the text fails.
bool whole(const std::string& s, long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Reads the words of one line from position i on.
struct LineReader {
    // A reference, so the list of words has to live as long as the reader.
    const std::vector<std::string>& w;
    size_t i;
    std::string where;

    [[noreturn]] void fail(const std::string& what) const { throw ScriptError(where + ": " + what); }
    bool more() const { return i < w.size(); }
    // Takes the next word and moves on. At the end of the line it throws, with what naming the
    // missing thing, so callers need no check of their own.
    const std::string& word(const char* what) {
        if (!more()) fail(std::string("expected ") + what);
        return w[i++];
    }
    double num(const char* what) {
        const std::string& s = word(what);
        double v;
        if (!number(s, v)) fail(std::string("expected ") + what + ", not '" + s + "'");
        return v;
    }
    bool upDown() {
        const std::string& s = word("down or up");
        if (s == "down") return true;
        if (s == "up") return false;
        fail("expected down or up, not '" + s + "'");
    }
    // Called last, so leftover words are an error and are not silently dropped.
    void end() const {
        if (more()) fail("unexpected '" + w[i] + "'");
    }
};

// Takes "element NAME", with an optional pair of offsets, or a plain "x y"; both may end in
// "finger N". For an element, point is an offset from its centre, which fire adds when the event
// is due.
void readPointer(LineReader& r, ScriptEvent& e) {
    if (r.more() && r.w[r.i] == "element") {
        ++r.i;
        e.onElement = true;
        e.name = r.word("an element name");
        // A word other than finger has to begin a pair of offsets, so one number on its own is an
        // error.
        if (r.more() && r.w[r.i] != "finger") {
            e.point.x = float(r.num("an x offset"));
            e.point.y = float(r.num("a y offset"));
        }
    } else {
        e.point.x = float(r.num("x (pixels) or 'element'"));
        e.point.y = float(r.num("y (pixels)"));
    }
    if (r.more()) {
        if (r.word("finger") != "finger") r.fail("expected 'finger N'");
        const double f = r.num("a finger number");
        // Tested as a double before the cast to int: 10 is out of range, and 2.5 differs from its
        // floor of 2.
        if (f < 0 || f > 9 || f != std::floor(f)) r.fail("finger numbers run from 0 to 9");
        e.finger = int(f);
    }
}

ScriptEvent parseLine(const std::vector<std::string>& w, const std::string& where) {
    LineReader r{w, 0, where};
    ScriptEvent e;
    const std::string& when = r.word("'at SECONDS' or 'frame N'");
    if (when == "at") {
        // e.frame keeps its default here. frameOf prefers a frame of 0 or more to the time, so
        // that default has to be negative for at to count.
        e.at = r.num("seconds");
        if (e.at < 0) r.fail("a time of 0 or more");
    } else if (when == "frame") {
        const std::string& s = r.word("a frame number");
        if (!whole(s, e.frame) || e.frame < 0) r.fail("expected a frame number of 0 or more, not '" + s + "'");
    } else {
        r.fail("a line starts with 'at SECONDS' or 'frame N', not '" + when + "'");
    }
    const std::string& verb = r.word("an action");
    if (verb == "pointer") {
        const std::string& phase = r.word("down, move or up");
        if (phase == "down") e.kind = ScriptEvent::Kind::PointerDown;
        else if (phase == "move") e.kind = ScriptEvent::Kind::PointerMove;
        else if (phase == "up") e.kind = ScriptEvent::Kind::PointerUp;
        else r.fail("expected pointer down, move or up, not '" + phase + "'");
        readPointer(r, e);
    } else if (verb == "key") {
        e.kind = ScriptEvent::Kind::Key;
        e.down = r.upDown();
        e.name = r.word("a key name");
        // Names are checked while parsing, so a misspelt key is reported before the script starts
        // playing and not halfway through.
        if (!engine::Input::isKeyName(e.name)) r.fail("unknown key '" + e.name + "'");
    } else if (verb == "pad") {
        e.kind = ScriptEvent::Kind::Pad;
        e.down = r.upDown();
        e.name = r.word("a gamepad button");
        if (!engine::Input::isPadButtonName(e.name)) r.fail("unknown gamepad button '" + e.name + "'");
    } else if (verb == "padaxis") {
        e.kind = ScriptEvent::Kind::PadAxis;
        e.name = r.word("a gamepad axis");
        if (!engine::Input::isPadAxisName(e.name)) r.fail("unknown gamepad axis '" + e.name + "'");
        e.value = float(r.num("a value from -1 to 1"));
        if (e.value < -1.f || e.value > 1.f) r.fail("gamepad axis values run from -1 to 1");
    } else if (verb == "button") {
        e.kind = ScriptEvent::Kind::Button;
        e.down = r.upDown();
        // Taken as it is, unlike the key and gamepad names, which are checked against Input.
        e.name = r.word("an input control name");
    } else if (verb == "axis") {
        e.kind = ScriptEvent::Kind::Axis;
        e.name = r.word("an input control name");
        if (r.more() && r.w[r.i] == "clear") {
            // Not the same as a value of 0: fire removes the override for clear, but sets an
            // override of 0 for 0.
            ++r.i;
            e.clear = true;
        } else {
            e.value = float(r.num("a value or 'clear'"));
        }
    } else if (verb == "type") {
        e.kind = ScriptEvent::Kind::Type;
        // Takes a single word, so text with spaces needs quotes; without them end() rejects the
        // second word.
        e.name = r.word("the text typed");
    } else if (verb == "quit") {
        e.kind = ScriptEvent::Kind::Quit;
    } else {
        r.fail("unknown action '" + verb + "' (pointer, key, pad, padaxis, button, axis, type, quit)");
    }
    r.end();
    return e;
}

} // namespace

std::vector<ScriptEvent> parseScript(const std::string& text, const std::string& origin) {
    std::vector<ScriptEvent> events;
    std::istringstream in(text);
    std::string line;
    // n also counts blank lines and comments, so messages give the line number an editor shows.
    for (int n = 1; std::getline(in, line); ++n) {
        const std::string where = origin + ":" + std::to_string(n);
        bool unclosed = false;
        const auto w = words(line, unclosed);
        if (unclosed) throw ScriptError(where + ": a quote is not closed");
        if (w.empty()) continue;
        ScriptEvent e = parseLine(w, where);
        e.line = n;
        events.push_back(std::move(e));
    }
    return events;
}

std::vector<ScriptEvent> loadScript(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(file + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return parseScript(ss.str(), file);
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, double frameTime)
    : events_(std::move(events)), frameTime_(frameTime) {
    // A stable sort keeps events of the same frame in file order, so a press written before its
    // release stays before it, even if one is given by time and the other by frame.
    std::stable_sort(events_.begin(), events_.end(),
                     [this](const ScriptEvent& a, const ScriptEvent& b) { return frameOf(a) < frameOf(b); });
}

long ScriptPlayer::frameOf(const ScriptEvent& e) const {
    if (e.frame >= 0) return e.frame;
    // Before the first frame whose start time has reached `at` (a little slack for rounding).
    return long(std::ceil(e.at / frameTime_ - 1e-6));
}

// After the sort the last event has the highest frame. An empty script gives 0.
long ScriptPlayer::lastFrame() const { return events_.empty() ? 0 : frameOf(events_.back()); }

bool ScriptPlayer::beforeFrame(engine::Engine& engine, engine::Input& input, long frame) {
    // The <= also fires events of frames that were passed over, in order. next_ moves on before
    // the event is handled, so it does not fire twice.
    while (next_ < events_.size() && frameOf(events_[next_]) <= frame) {
        const ScriptEvent& e = events_[next_++];
        // Events after the quit are left unfired in this call, even those of the same frame.
        if (e.kind == ScriptEvent::Kind::Quit) return false;
        fire(engine, input, e);
    }
    return true;
}

void ScriptPlayer::fire(engine::Engine& engine, engine::Input& input, const ScriptEvent& e) {
    using K = ScriptEvent::Kind;
    switch (e.kind) {
    case K::PointerDown:
    case K::PointerMove:
    case K::PointerUp: {
        glm::vec2 p = e.point;
        if (e.onElement) {
            // Looked up when the event fires, so the pointer goes to where the element is at that
            // moment. The script is parsed without an engine and could not know the place.
            auto centre = elementCentre(engine, e.name);
            if (!centre) {
                engine::logWarning("script line " + std::to_string(e.line) + ": no element '" + e.name +
                                   "' on screen, event skipped");
                return;
            }
            p += *centre;
        }
        if (e.kind == K::PointerDown) input.pointerDown(e.finger, p);
        else if (e.kind == K::PointerMove) input.pointerMove(e.finger, p);
        else input.pointerUp(e.finger, p);
        break;
    }
    case K::Key: input.pressKey(e.name, e.down); break;
    case K::Type: input.typeText(e.name); break;
    case K::Pad: input.pressPadButton(e.name, e.down); break;
    case K::PadAxis: input.movePadAxis(e.name, e.value); break;
    case K::Button:
        if (e.down) input.pressButton(e.name);
        else input.releaseButton(e.name);
        break;
    case K::Axis:
        if (e.clear) input.clearAxisOverride(e.name);
        else input.setAxisOverride(e.name, e.value);
        break;
    // beforeFrame returns on Quit without calling fire; the case is here to complete the switch.
    case K::Quit: break;
    }
}

} // namespace app
