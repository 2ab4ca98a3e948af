// The SDL side of Input, for the engine's event pump and the haptics: hands Input one
// device event, and lists the open gamepads. Only engine code includes this.
#pragma once
#include <SDL.h>

#include <map>
#include <set>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// The devices Input has opened.
struct Input::Devices {
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    SDL_Sensor* sensor = nullptr;
    std::set<SDL_SensorID> accelSensors;
};

struct PlatformInput {
    static void feed(Input& input, const SDL_Event& event) { input.handlePlatformEvent(&event); }
    static std::vector<SDL_GameController*> openControllers(const Input& input) {
        std::vector<SDL_GameController*> out;
        for (const auto& [id, pad] : input.devices_->controllers) out.push_back(pad);
        return out;
    }
};

// One event of the window's event pump (or a test's own).
inline void feedSdlEvent(Input& input, const SDL_Event& event) { PlatformInput::feed(input, event); }

} // namespace engine
