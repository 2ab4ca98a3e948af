// Scripted play: timed input events read from a .t2play file and fed into a running game
// through the input system's scripted feed, so a headless run can be driven like a
// player would. README.md describes the file format.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Engine;
class Input;
} // namespace engine

namespace app {

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScriptEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Key, Pad, PadAxis, Button, Axis, Type, Quit };

    // When: at a game time (seconds since the run began) or before a frame (0 first).
    double at = 0.0;
    long frame = -1; // >= 0: frame-timed, `at` unused

    Kind kind = Kind::Quit;
    bool down = false; // Key, Pad, Button
    std::string name;  // key, pad button or axis, control, the element's object name, or the typed text
    bool onElement = false;
    glm::vec2 point{0.f}; // the screen point, or the offset from the element's centre
    int finger = 0;
    float value = 0.f;  // PadAxis, Axis
    bool clear = false; // Axis: drop the override
    int line = 0;       // in the file, for messages
};

// Parses a script; throws ScriptError naming the line of the first bad one. Events come
// back in the order they fire (stable for events at the same moment).
std::vector<ScriptEvent> parseScript(const std::string& text, const std::string& origin);
std::vector<ScriptEvent> loadScript(const std::string& file);

// Feeds the events due before each frame.
class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptEvent> events, double frameTime);

    // Feeds every event due before frame `frame` (0 first); returns false once a quit
    // event has fired.
    bool beforeFrame(engine::Engine& engine, engine::Input& input, long frame);
    // Frames the script needs to fire its last event.
    long lastFrame() const;
    bool finished() const { return next_ >= events_.size(); }

private:
    long frameOf(const ScriptEvent& e) const;
    void fire(engine::Engine& engine, engine::Input& input, const ScriptEvent& e);

    std::vector<ScriptEvent> events_;
    double frameTime_;
    size_t next_ = 0;
};

// The screen point (pixels from the bottom-left corner) at the centre of the named
// object's rectangle, or nullopt when no active object has that name or it has no rectangle.
std::optional<glm::vec2> elementCentre(engine::Engine& engine, const std::string& name);

// The active scene as {"scene": name}, then every text label on an active object of the
// scene and of the kept objects as {"object": name, "text": text}; one JSON object per line.
std::string dumpLabels(engine::Engine& engine);

} // namespace app
