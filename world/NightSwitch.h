// What the night lights share: they look at the sky's night flag only every 201 to 400
// frames, the period drawn per object, so a street full of them spreads its checks over
// different frames.
#pragma once

namespace engine {
class Engine;
}

namespace world {

class Sky;

struct NightCountdown {
    int cc = 0;
    int cc_max = 200;
    // Draws the period; call before the first frame.
    void draw(engine::Engine& engine);
    // Counts one frame; true on the frames a check is due.
    bool tick() {
        if (++cc <= cc_max) return false;
        cc = 0;
        return true;
    }
};

// The Sky component of the scene object "Sky", or nullptr.
Sky* sceneSky(engine::Engine& engine);

} // namespace world
