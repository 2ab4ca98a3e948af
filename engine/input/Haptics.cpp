#include "engine/input/Haptics.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

namespace engine {

void Haptics::tap() {
    ++taps_;
    bool played = false;
    if (motor_) {
        played = motor_->pulse(kTapStrength, kTapMilliseconds);
    } else if (input_) {
        const auto level = Uint16(std::clamp(kTapStrength, 0.f, 1.f) * 0xFFFF);
        for (auto* pad : PlatformInput::openControllers(*input_))
            if (SDL_GameControllerRumble(pad, level, level, kTapMilliseconds) == 0) played = true;
    }
    if (played) ++played_;
}

} // namespace engine
