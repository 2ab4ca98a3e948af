// Player input: named axes and buttons bound to keys, mouse and gamepads by
// assets/config/input.json (a data-folder input.json replaces entries by name), the
// device's tilt, and the fingers on the screen (the mouse counts as one finger).
//
// The platform's event pump (engine/platform/WindowEvents.h) hands every device event
// to it (engine/input/SdlInput.h); this header knows no platform library. The state that
// the queries return is taken once per frame, at the start of the frame (gatherInput),
// so every component sees the same values for the whole frame. Scripted input
// (pressButton, setAxisOverride, pressKey, pointerDown...) takes the same path.
//
// input.json:
//   {
//     "mouseActsAsTouch": true,                 // the left button and the pointer make finger 0
//     "tilt": {"x": "TiltX", "y": "TiltY"},     // controls that stand in for the accelerometer
//     "controls": {
//       "Horizontal": {
//         "keys": ["Right", "D"], "negativeKeys": ["Left", "A"],   // physical key names
//         "gamepadButtons": ["dpright"], "negativeGamepadButtons": ["dpleft"], // gamepad button names
//         "mouseButtons": ["left"], "negativeMouseButtons": [],    // left, middle, right, x1, x2
//         "axes": [{"gamepad": "leftx", "deadZone": 0.15, "invert": false, "scale": 1},
//                  {"mouse": "Mouse X", "scale": 0.1}],              // Mouse X, Mouse Y, Mouse ScrollWheel
//         "sensitivity": 3, "gravity": 3, "snap": true, "invert": false, "deadZone": 0
//       }
//     }
//   }
// Keys and buttons push the smoothed value towards +1 (positive side) or -1 at
// `sensitivity` per second and let it fall back to 0 at `gravity` per second (0 = at
// once); with `snap`, reversing starts from 0. Analog axes are not smoothed: a stick
// reads 0 inside its dead zone and the rest of its travel is rescaled to 0..1; mouse
// axes are this frame's motion in pixels (up positive) times `scale`. The control reads
// whichever of its sources is furthest from 0. "deadZone" on the control is the default
// of its axes. A button is held while any source of its positive side is.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace engine {

class Haptics;

enum class TouchPhase { Began, Moved, Stationary, Ended };

// Typing for text fields, in the order it happened this frame: letters (UTF-8, as the
// keyboard layout or the phone's keyboard makes them), Backspace (with key repeat) and
// Return.
struct TextEdit {
    enum Kind { Insert, Backspace, Submit };
    Kind kind = Insert;
    std::string text; // Insert only
};

// One finger on the screen as of this frame, in pixels from the bottom-left corner.
struct Touch {
    int id = 0; // small number, the lowest free one when the finger went down
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f};         // movement since the previous frame
    glm::vec2 pressPosition{0.f}; // where the finger went down
    TouchPhase phase = TouchPhase::Began;
};

class Input : public EngineSystem {
public:
    Input();
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Bindings. configure replaces everything; overlay replaces the entries it names
    // and keeps the others. Bad names are logged (with `origin`) and skipped.
    void configure(const nlohmann::json& doc, std::string_view origin = "input.json");
    void overlay(const nlohmann::json& doc, std::string_view origin = "input.json");
    // The shipped file, then the data folder's one on top. A missing override is fine;
    // a malformed file is logged and ignored.
    void loadFiles(const std::filesystem::path& defaults, const std::filesystem::path& overrides);
    bool hasControl(std::string_view name) const;

    // Opens the accelerometer when the platform's sensors are running. Gamepads are
    // opened as the platform reports them.
    void openDevices();

    // Window coordinates: touches and the mouse are reported in pixels of this size.
    void setScreenSize(int width, int height);
    glm::ivec2 screenSize() const { return screen_; }

    // Takes this frame's state; gatherInput calls it with the frame time.
    void update(float dt);
    void gatherInput(Engine& engine) override;

    // Queries (state of the current frame). An unknown name reads 0 / false and is
    // logged once.
    float getAxis(std::string_view name) const;      // smoothed, -1..1 for keys
    float getAxisRaw(std::string_view name) const;   // keys as -1, 0 or 1 at once
    bool getButton(std::string_view name) const;     // held
    bool getButtonDown(std::string_view name) const; // went down this frame
    bool getButtonUp(std::string_view name) const;   // went up this frame
    // Single keys by key name ("Space", "Left Shift", "W").
    bool getKey(std::string_view keyName) const;
    bool getKeyDown(std::string_view keyName) const;
    bool getKeyUp(std::string_view keyName) const;
    glm::vec2 mousePosition() const { return mouseFrame_; }

    // Tilt in units of gravity, x to the right and y up the device: a device lying face
    // up reads (0, 0, -1). From the accelerometer once it has reported, otherwise from
    // the controls named in the config's "tilt" section.
    glm::vec3 acceleration() const { return accelFrame_; }
    bool hasAccelerometer() const { return accelFromSensor_; }

    int touchCount() const { return int(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(size_t(index)); }
    const std::vector<Touch>& touches() const { return touches_; }

    // Scripted feed. An override is an analog value of its own for the name (taken as
    // is, no dead zone) until cleared; pressButton holds the name as its key would.
    void setAxisOverride(std::string_view name, float value);
    void clearAxisOverride(std::string_view name);
    void pressButton(std::string_view name);
    void releaseButton(std::string_view name);
    // A scripted finger; position in pixels from the bottom-left corner. The id is the
    // script's own name for the finger; the touch gets its id as a real finger does.
    void pointerDown(int id, glm::vec2 position);
    void pointerMove(int id, glm::vec2 position);
    void pointerUp(int id, glm::vec2 position);
    void setAccelerationOverride(std::optional<glm::vec3> acceleration);
    // A physical key by key name, a button or a stick axis ("leftx", value -1..1) of a
    // gamepad of the script's own, by the names of input.json; as the device would.
    void pressKey(std::string_view keyName, bool down);
    void pressPadButton(std::string_view buttonName, bool down);
    void movePadAxis(std::string_view axisName, float value);
    static bool isKeyName(std::string_view keyName);
    static bool isPadButtonName(std::string_view buttonName);
    static bool isPadAxisName(std::string_view axisName);

    // Typing of this frame, and the scripted feed of it.
    const std::vector<TextEdit>& textEdits() const { return textFrame_; }
    void typeText(std::string_view utf8);
    void pressEditKey(TextEdit::Kind kind);
    // Asks the platform for typed text (the on-screen keyboard on a phone) while on.
    void setTextInputActive(bool on);
    bool textInputActive() const { return textInputOn_; }

    // Lets go of every key, button and finger (focus lost).
    void releaseAll();

private:
    struct Analog {
        enum Kind { PadAxis, MouseX, MouseY, MouseWheel } kind = PadAxis;
        int code = 0;
        float deadZone = 0.f;
        float scale = 1.f;
        bool invert = false;
    };
    struct Control {
        std::vector<uint32_t> positive, negative;
        std::vector<Analog> analog;
        float sensitivity = 3.f, gravity = 3.f;
        bool snap = true, invert = false;
        std::optional<float> override;
        // this frame
        float smoothed = 0.f, value = 0.f, raw = 0.f;
        bool held = false, down = false, up = false;
    };
    struct Source {
        bool live = false, pressedSince = false, releasedSince = false;
        bool held = false, down = false, up = false;
    };
    enum class Origin : uint8_t { Mouse, Finger, Script };
    struct LiveTouch {
        Origin origin;
        int64_t device = 0, finger = 0;
        int id = 0;
        glm::vec2 position{0.f}, framePosition{0.f}, pressPosition{0.f};
        bool down = true, reported = false;
    };

    void parseControls(const nlohmann::json& doc, std::string_view origin, bool replaceAll);
    bool parseControl(const std::string& name, const nlohmann::json& j, std::string_view origin, Control& out);
    const Control* control(std::string_view name) const;
    Control* control(std::string_view name);
    uint32_t scriptSource(std::string_view name);
    void press(uint32_t source);
    void release(uint32_t source);
    const Source* keySource(std::string_view keyName) const;
    float readAnalog(const Analog& a) const;
    void fingerDown(Origin o, int64_t device, int64_t finger, glm::vec2 pos);
    void fingerMove(Origin o, int64_t device, int64_t finger, glm::vec2 pos);
    void fingerUp(Origin o, int64_t device, int64_t finger, glm::vec2 pos);
    LiveTouch* findLive(Origin o, int64_t device, int64_t finger);
    void setPadButton(int32_t pad, int button, bool down);
    void dropPad(int32_t pad);
    void setSensorReading(const float* data);
    glm::vec2 windowToScreen(float x, float y) const;

    std::map<std::string, Control, std::less<>> controls_;
    std::unordered_map<uint32_t, Source> sources_;
    std::map<std::string, int, std::less<>> scriptIds_; // pressButton's own source per name
    std::string tiltX_, tiltY_;
    bool mouseAsTouch_ = true;
    glm::ivec2 screen_{1280, 720};

    // The platform's side: its event feed and its open devices (engine/input/SdlInput.h).
    friend struct PlatformInput;
    struct Devices;
    void handlePlatformEvent(const void* event);
    void handleTextEvent(const void* event);

    // live device state (between frames)
    std::map<int32_t, std::map<int, float>> padAxes_; // by pad: axis -> value
    std::map<int32_t, std::set<int>> padButtons_;
    std::unique_ptr<Devices> devices_;
    glm::vec2 mouseLive_{0.f}, mouseFrame_{0.f};
    glm::vec3 mouseAccum_{0.f}, mouseDelta_{0.f}; // x, y, wheel
    std::optional<glm::vec3> sensorLive_, accelOverride_;
    glm::vec3 accelFrame_{0.f, 0.f, -1.f};
    bool accelFromSensor_ = false;
    std::vector<LiveTouch> live_;
    std::vector<Touch> touches_;
    std::vector<TextEdit> textLive_, textFrame_;
    bool textInputOn_ = false;
    mutable std::set<std::string, std::less<>> warned_;
};

// Makes an Input (bindings from <assets>/config/input.json and <data>/input.json) and
// a Haptics the engine's services and frame system; both go at shutdown. Calling it
// again returns the one already installed.
Input& installInput(Engine& engine);

} // namespace engine
