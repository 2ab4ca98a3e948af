// Shared helpers of the input tests: SDL's event subsystem, an engine with input
// installed over test assets, and builders for the SDL events a window would pump.
#pragma once
#include <SDL.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Haptics.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "tests/support/TestEngine.h"

namespace inputtest {

// SDL is started once per test program, with events only: no window, no devices.
class SdlEvents : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};

inline const ::testing::Environment* const sdlEnvironment = ::testing::AddGlobalTestEnvironment(new SdlEvents);

constexpr double kFrame = 0.1; // long frames keep the ramp arithmetic readable

// An engine over assets of the test's own with the given input.json, input installed.
struct InputRig {
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> engine;
    engine::Input* input = nullptr;

    explicit InputRig(const std::string& inputJson, const std::string& dataOverride = "") {
        assets.writeFile("config/input.json", inputJson);
        engine = std::make_unique<t2test::TestEngine>(assets.path());
        if (!dataOverride.empty()) std::ofstream(engine->dataDir() / "input.json", std::ios::binary) << dataOverride;
        input = &engine::installInput(engine->get());
    }
    engine::Input& in() { return *input; }
    void send(const SDL_Event& e) { engine::feedSdlEvent(*input, e); }
    void frame(double dt = kFrame) { engine->get().runFrame(dt); }
};

// Captures the log lines written while it lives.
struct LogCapture {
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    engine::LogSink previous;
    LogCapture() {
        previous = engine::setLogSink(
            [this](engine::LogLevel l, std::string_view m) { lines.emplace_back(l, std::string(m)); });
    }
    ~LogCapture() { engine::setLogSink(previous); }
    int count(engine::LogLevel level, const std::string& part) const {
        int n = 0;
        for (const auto& [l, m] : lines)
            if (l == level && m.find(part) != std::string::npos) ++n;
        return n;
    }
    int errors() const {
        int n = 0;
        for (const auto& [l, m] : lines) n += l == engine::LogLevel::Error;
        return n;
    }
};

inline SDL_Event keyEvent(bool down, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(code);
    return e;
}

inline SDL_Event padButton(bool down, SDL_GameControllerButton b, SDL_JoystickID pad = 0) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = Uint8(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event padAxis(SDL_GameControllerAxis a, float value, SDL_JoystickID pad = 0) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = Uint8(a);
    e.caxis.value = Sint16(value >= 0 ? value * 32767.f : value * 32768.f);
    return e;
}

inline SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event mouseMotion(int x, int y, int xrel, int yrel, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

inline SDL_Event mouseWheel(float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = int(y);
    e.wheel.preciseY = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// A finger at (x, y) in SDL's window-relative 0..1 coordinates, y down.
inline SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1.f;
    return e;
}

} // namespace inputtest
