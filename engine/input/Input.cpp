#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/Haptics.h"
#include "engine/input/InputSources.h"
#include "engine/input/SdlInput.h"

namespace engine {

namespace {

float moveTowards(float from, float to, float maxStep) {
    if (std::abs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}

// The larger in size of two values; the first on a tie.
float larger(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }

float padAxisValue(Sint16 v) { return std::clamp(float(v) / 32767.f, -1.f, 1.f); }

// The script's own gamepad, apart from every real one.
constexpr int32_t kScriptPad = -1;

} // namespace

Input::Input() : devices_(std::make_unique<Devices>()) {}

Input::~Input() {
    // After SDL_Quit the devices are closed and freed already.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (auto& [id, pad] : devices_->controllers) SDL_GameControllerClose(pad);
    if (devices_->sensor && SDL_WasInit(SDL_INIT_SENSOR)) SDL_SensorClose(devices_->sensor);
}

void Input::openDevices() {
    if (!devices_->sensor && SDL_WasInit(SDL_INIT_SENSOR)) {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
            SDL_Sensor* sensor = devices_->sensor = SDL_SensorOpen(i);
            if (sensor) {
                devices_->accelSensors.insert(SDL_SensorGetInstanceID(sensor));
                log(std::string("input: accelerometer '") +
                    (SDL_SensorGetName(sensor) ? SDL_SensorGetName(sensor) : "?") + "' opened");
                break;
            }
        }
    }
}

bool Input::hasControl(std::string_view name) const { return controls_.find(name) != controls_.end(); }

const Input::Control* Input::control(std::string_view name) const {
    auto it = controls_.find(name);
    if (it != controls_.end()) return &it->second;
    if (warned_.find(name) == warned_.end()) {
        warned_.emplace(name);
        logWarning("input: no control named '" + std::string(name) + "' in input.json (reads as 0)");
    }
    return nullptr;
}

Input::Control* Input::control(std::string_view name) {
    return const_cast<Control*>(static_cast<const Input*>(this)->control(name));
}

void Input::setScreenSize(int width, int height) { screen_ = {std::max(width, 1), std::max(height, 1)}; }

glm::vec2 Input::windowToScreen(float x, float y) const { return {x, float(screen_.y) - y}; }

// ---- buttons ---------------------------------------------------------------------

void Input::press(uint32_t id) {
    auto& s = sources_[id];
    if (s.live) return;
    s.live = true;
    s.pressedSince = true;
}

void Input::release(uint32_t id) {
    auto it = sources_.find(id);
    if (it == sources_.end() || !it->second.live) return;
    it->second.live = false;
    it->second.releasedSince = true;
}

uint32_t Input::scriptSource(std::string_view name) {
    auto it = scriptIds_.find(name);
    if (it == scriptIds_.end()) it = scriptIds_.emplace(std::string(name), int(scriptIds_.size())).first;
    return sourceId(InputDevice::Script, it->second);
}

void Input::setPadButton(int32_t pad, int button, bool down) {
    auto& held = padButtons_[pad];
    if (down) held.insert(button);
    else held.erase(button);
    // The button counts as held while any pad holds it.
    bool any = false;
    for (const auto& [id, set] : padButtons_) any = any || set.contains(button);
    if (any) press(sourceId(InputDevice::Pad, button));
    else release(sourceId(InputDevice::Pad, button));
}

void Input::dropPad(int32_t pad) {
    auto buttons = padButtons_[pad];
    for (int b : buttons) setPadButton(pad, b, false);
    padButtons_.erase(pad);
    padAxes_.erase(pad);
    if (auto it = devices_->controllers.find(pad); it != devices_->controllers.end()) {
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(it->second);
        devices_->controllers.erase(it);
    }
}

void Input::pressButton(std::string_view name) {
    if (control(name)) press(scriptSource(name));
}

void Input::releaseButton(std::string_view name) {
    if (control(name)) release(scriptSource(name));
}

void Input::setAxisOverride(std::string_view name, float value) {
    if (auto* c = control(name)) c->override = value;
}

void Input::clearAxisOverride(std::string_view name) {
    if (auto* c = control(name)) c->override.reset();
}

void Input::setAccelerationOverride(std::optional<glm::vec3> acceleration) { accelOverride_ = acceleration; }

void Input::releaseAll() {
    for (auto& [id, s] : sources_)
        if (s.live) release(id);
    padButtons_.clear();
    for (auto& [id, axes] : padAxes_) axes.clear();
    for (auto& t : live_) t.down = false;
}

// ---- touches ---------------------------------------------------------------------

Input::LiveTouch* Input::findLive(Origin o, int64_t device, int64_t finger) {
    for (auto& t : live_)
        if (t.down && t.origin == o && t.device == device && t.finger == finger) return &t;
    return nullptr;
}

void Input::fingerDown(Origin o, int64_t device, int64_t finger, glm::vec2 pos) {
    if (auto* t = findLive(o, device, finger)) { // a second down without an up: a move
        t->position = pos;
        return;
    }
    int id = 0;
    while (std::any_of(live_.begin(), live_.end(), [&](const LiveTouch& t) { return t.id == id; })) ++id;
    LiveTouch t;
    t.origin = o;
    t.device = device;
    t.finger = finger;
    t.id = id;
    t.position = t.framePosition = t.pressPosition = pos;
    live_.push_back(t);
}

void Input::fingerMove(Origin o, int64_t device, int64_t finger, glm::vec2 pos) {
    if (auto* t = findLive(o, device, finger)) t->position = pos;
}

void Input::fingerUp(Origin o, int64_t device, int64_t finger, glm::vec2 pos) {
    if (auto* t = findLive(o, device, finger)) {
        t->position = pos;
        t->down = false;
    }
}

void Input::pointerDown(int id, glm::vec2 position) { fingerDown(Origin::Script, 0, id, position); }
void Input::pointerMove(int id, glm::vec2 position) { fingerMove(Origin::Script, 0, id, position); }
void Input::pointerUp(int id, glm::vec2 position) { fingerUp(Origin::Script, 0, id, position); }

// ---- events ----------------------------------------------------------------------

void Input::setSensorReading(const float* data) {
    // SDL reports m/s^2 with the reaction to gravity pointing up; the game reads the
    // pull of gravity in units of g.
    sensorLive_ = glm::vec3(data[0], data[1], data[2]) * (-1.f / SDL_STANDARD_GRAVITY);
}

void Input::pressKey(std::string_view keyName, bool down) {
    const SDL_Scancode code = SDL_GetScancodeFromName(std::string(keyName).c_str());
    if (code == SDL_SCANCODE_UNKNOWN) return;
    if (down) press(sourceId(InputDevice::Key, code));
    else release(sourceId(InputDevice::Key, code));
}

void Input::pressPadButton(std::string_view buttonName, bool down) {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(std::string(buttonName).c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID) setPadButton(kScriptPad, button, down);
}

void Input::movePadAxis(std::string_view axisName, float value) {
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(std::string(axisName).c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return;
    // Through the pad's own 16-bit reading, as a real stick reports it.
    padAxes_[kScriptPad][axis] = padAxisValue(Sint16(std::lround(value * (value < 0 ? 32768.f : 32767.f))));
}

bool Input::isKeyName(std::string_view keyName) {
    return SDL_GetScancodeFromName(std::string(keyName).c_str()) != SDL_SCANCODE_UNKNOWN;
}

bool Input::isPadButtonName(std::string_view buttonName) {
    return SDL_GameControllerGetButtonFromString(std::string(buttonName).c_str()) != SDL_CONTROLLER_BUTTON_INVALID;
}

bool Input::isPadAxisName(std::string_view axisName) {
    return SDL_GameControllerGetAxisFromString(std::string(axisName).c_str()) != SDL_CONTROLLER_AXIS_INVALID;
}

void Input::handlePlatformEvent(const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    handleTextEvent(event);
    switch (e.type) {
    case SDL_KEYDOWN:
        if (!e.key.repeat && e.key.keysym.scancode != SDL_SCANCODE_UNKNOWN)
            press(sourceId(InputDevice::Key, e.key.keysym.scancode));
        break;
    case SDL_KEYUP:
        if (e.key.keysym.scancode != SDL_SCANCODE_UNKNOWN) release(sourceId(InputDevice::Key, e.key.keysym.scancode));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // made up by SDL from a finger we already track
        mouseLive_ = windowToScreen(float(e.motion.x), float(e.motion.y));
        mouseAccum_.x += float(e.motion.xrel);
        mouseAccum_.y -= float(e.motion.yrel); // up is positive
        if (mouseAsTouch_) fingerMove(Origin::Mouse, 0, 0, mouseLive_);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        mouseLive_ = windowToScreen(float(e.button.x), float(e.button.y));
        if (down) press(sourceId(InputDevice::Mouse, e.button.button));
        else release(sourceId(InputDevice::Mouse, e.button.button));
        if (mouseAsTouch_ && e.button.button == SDL_BUTTON_LEFT) {
            if (down) fingerDown(Origin::Mouse, 0, 0, mouseLive_);
            else fingerUp(Origin::Mouse, 0, 0, mouseLive_);
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        mouseAccum_.z += e.wheel.preciseY != 0.f ? e.wheel.preciseY : float(e.wheel.y);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break; // the mouse is a finger already
        const glm::vec2 pos{e.tfinger.x * float(screen_.x), (1.f - e.tfinger.y) * float(screen_.y)};
        if (e.type == SDL_FINGERDOWN) fingerDown(Origin::Finger, e.tfinger.touchId, e.tfinger.fingerId, pos);
        else if (e.type == SDL_FINGERMOTION) fingerMove(Origin::Finger, e.tfinger.touchId, e.tfinger.fingerId, pos);
        else fingerUp(Origin::Finger, e.tfinger.touchId, e.tfinger.fingerId, pos);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
            if (auto* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (devices_->controllers.contains(id)) {
                    SDL_GameControllerClose(pad); // already open; SDL counts opens
                } else {
                    devices_->controllers[id] = pad;
                    const char* name = SDL_GameControllerName(pad);
                    log(std::string("input: gamepad '") + (name ? name : "?") + "' connected");
                }
            }
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED: dropPad(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        setPadButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION: padAxes_[e.caxis.which][e.caxis.axis] = padAxisValue(e.caxis.value); break;
    case SDL_SENSORUPDATE:
        if (devices_->accelSensors.contains(e.sensor.which)) setSensorReading(e.sensor.data);
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        if (e.csensor.sensor == SDL_SENSOR_ACCEL) setSensorReading(e.csensor.data);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setScreenSize(e.window.data1, e.window.data2);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
        break;
    default: break;
    }
}

// ---- the frame -------------------------------------------------------------------

float Input::readAnalog(const Analog& a) const {
    float v = 0.f;
    switch (a.kind) {
    case Analog::PadAxis:
        for (const auto& [pad, axes] : padAxes_)
            if (auto it = axes.find(a.code); it != axes.end()) v = larger(v, it->second);
        break;
    case Analog::MouseX: v = mouseDelta_.x; break;
    case Analog::MouseY: v = mouseDelta_.y; break;
    case Analog::MouseWheel: v = mouseDelta_.z; break;
    }
    if (a.invert) v = -v;
    if (a.kind == Analog::PadAxis) {
        // Inside the dead zone the stick rests; beyond it the travel is rescaled so the
        // value still starts at 0 and reaches 1.
        const float m = std::abs(v);
        v = m <= a.deadZone ? 0.f : std::copysign((m - a.deadZone) / (1.f - a.deadZone), v);
    } else if (std::abs(v) <= a.deadZone) {
        v = 0.f;
    }
    return v * a.scale;
}

void Input::update(float dt) {
    dt = std::max(dt, 0.f);
    for (auto& [id, s] : sources_) {
        s.down = s.pressedSince;
        s.up = s.releasedSince;
        s.held = s.live;
        s.pressedSince = s.releasedSince = false;
    }
    mouseDelta_ = mouseAccum_;
    mouseAccum_ = glm::vec3(0.f);
    mouseFrame_ = mouseLive_;
    textFrame_ = std::exchange(textLive_, {});

    for (auto& [name, c] : controls_) {
        auto state = [&](uint32_t id) -> const Source* {
            auto it = sources_.find(id);
            return it == sources_.end() ? nullptr : &it->second;
        };
        // A button is the positive side only; the negative side counts for the axis.
        bool pos = false, neg = false, anyDown = false;
        for (uint32_t id : c.positive)
            if (const auto* s = state(id)) {
                pos = pos || s->held;
                anyDown = anyDown || s->down;
            }
        for (uint32_t id : c.negative)
            if (const auto* s = state(id)) neg = neg || s->held;
        if (auto it = scriptIds_.find(name); it != scriptIds_.end())
            if (const auto* s = state(sourceId(InputDevice::Script, it->second))) {
                pos = pos || s->held;
                anyDown = anyDown || s->down;
            }

        const bool wasHeld = c.held;
        c.held = pos;
        c.down = !wasHeld && (pos || anyDown);
        c.up = (wasHeld && !pos) || (!wasHeld && !pos && anyDown); // a tap inside one frame: both

        const float target = float(pos) - float(neg);
        if (target != 0.f) {
            if (c.snap && c.smoothed * target < 0.f) c.smoothed = 0.f;
            c.smoothed = c.sensitivity > 0.f ? moveTowards(c.smoothed, target, c.sensitivity * dt) : target;
        } else {
            c.smoothed = c.gravity > 0.f ? moveTowards(c.smoothed, 0.f, c.gravity * dt) : 0.f;
        }

        float analog = 0.f;
        for (const auto& a : c.analog) analog = larger(analog, readAnalog(a));
        if (c.override) analog = larger(analog, *c.override);

        c.raw = larger(target, analog);
        c.value = larger(c.smoothed, analog);
        if (c.invert) {
            c.raw = -c.raw;
            c.value = -c.value;
        }
    }

    // Fingers: a touch is reported Began on its first frame even when it was already
    // lifted, then Ended on the next, so a quick tap is never lost.
    touches_.clear();
    std::vector<int> finished;
    for (auto& t : live_) {
        Touch out;
        out.id = t.id;
        out.position = t.position;
        out.pressPosition = t.pressPosition;
        if (!t.reported) {
            out.phase = TouchPhase::Began;
            t.reported = true;
        } else {
            out.delta = t.position - t.framePosition;
            if (!t.down) {
                out.phase = TouchPhase::Ended;
                finished.push_back(t.id);
            } else {
                out.phase = out.delta != glm::vec2(0.f) ? TouchPhase::Moved : TouchPhase::Stationary;
            }
        }
        t.framePosition = t.position;
        touches_.push_back(out);
    }
    std::erase_if(live_, [&](const LiveTouch& t) {
        return !t.down && std::find(finished.begin(), finished.end(), t.id) != finished.end();
    });

    // Tilt.
    if (sensorLive_) accelFromSensor_ = true;
    if (accelOverride_) {
        accelFrame_ = *accelOverride_;
    } else if (accelFromSensor_) {
        accelFrame_ = *sensorLive_;
    } else {
        auto axis = [&](const std::string& n) {
            auto it = controls_.find(n);
            return n.empty() || it == controls_.end() ? 0.f : std::clamp(it->second.value, -1.f, 1.f);
        };
        const float x = axis(tiltX_), y = axis(tiltY_);
        accelFrame_ = {x, y, -std::sqrt(std::max(0.f, 1.f - x * x - y * y))};
    }
}

void Input::gatherInput(Engine& engine) { update(engine.time().deltaTime); }

// ---- queries ---------------------------------------------------------------------

float Input::getAxis(std::string_view name) const {
    const auto* c = control(name);
    return c ? c->value : 0.f;
}
float Input::getAxisRaw(std::string_view name) const {
    const auto* c = control(name);
    return c ? c->raw : 0.f;
}
bool Input::getButton(std::string_view name) const {
    const auto* c = control(name);
    return c && c->held;
}
bool Input::getButtonDown(std::string_view name) const {
    const auto* c = control(name);
    return c && c->down;
}
bool Input::getButtonUp(std::string_view name) const {
    const auto* c = control(name);
    return c && c->up;
}

const Input::Source* Input::keySource(std::string_view keyName) const {
    const int code = scancodeFromName(keyName);
    if (code == SDL_SCANCODE_UNKNOWN) {
        if (warned_.find(keyName) == warned_.end()) {
            warned_.emplace(keyName);
            logWarning("input: unknown key name '" + std::string(keyName) + "'");
        }
        return nullptr;
    }
    auto it = sources_.find(sourceId(InputDevice::Key, code));
    return it == sources_.end() ? nullptr : &it->second;
}
bool Input::getKey(std::string_view keyName) const {
    const auto* s = keySource(keyName);
    return s && s->held;
}
bool Input::getKeyDown(std::string_view keyName) const {
    const auto* s = keySource(keyName);
    return s && s->down;
}
bool Input::getKeyUp(std::string_view keyName) const {
    const auto* s = keySource(keyName);
    return s && s->up;
}

// ---- installation ----------------------------------------------------------------

Input& installInput(Engine& engine) {
    if (auto* existing = engine.service<Input>()) return *existing;
    auto owned = std::make_unique<Input>();
    owned->setScreenSize(engine.settings().getInt("window.width", 1280),
                         engine.settings().getInt("window.height", 720));
    owned->loadFiles(engine.resources().assetsDir() / "config" / "input.json", engine.dataDir() / "input.json");
    owned->openDevices();
    Input& input = engine.adoptSystem(std::move(owned));
    // Added after the input, so it goes first at shutdown.
    auto* haptics = new Haptics(&input);
    engine.setService<Haptics>(haptics);
    engine.atShutdown([&engine, haptics] {
        engine.setService<Haptics>(nullptr);
        delete haptics;
    });
    return input;
}

} // namespace engine
