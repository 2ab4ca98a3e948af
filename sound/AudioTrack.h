// The music player on the scene object "Tracker": random tracks from Sounds/Music/ at
// one of four volume steps (saved), the track's name scrolling on a label, and a
// spectrum display fed from the music.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "sound/AudioFx.h"

#include "engine/widgets/Text.h"

namespace engine {
class AudioSource;
} // namespace engine

namespace sound {

inline constexpr const char* kVolumeKey = "volume"; // encrypted store: music volume step 0..3
inline constexpr int kDefaultVolume = 2;
inline constexpr size_t kShownNameChars = 15; // characters of the track name the label shows at once
inline constexpr float kLabelStepSeconds = 0.4f;

class AudioTrack : public engine::Component {
public:
    std::vector<std::string> tracks;     // track names under Sounds/Music/
    std::string TrackName;               // the track playing
    int volume = kDefaultVolume;         // step 0..3; the music plays at volume / 3
    double min_switch_time = 0.0;        // s of game time: no new track starts by itself before
    engine::Ref<engine::Text> audioText; // optional label of the track name
    double last_Label_move_time = 0.0;   // s of game time
    int txtStart = 0;                    // first character of the name shown
    engine::Ref<AudioFx> Audio_fx;       // optional spectrum display

    static void reflect(engine::Fields<AudioTrack>& f) {
        using T = AudioTrack;
        f("tracks", &T::tracks)("audioText", &T::audioText)("Audio_fx", &T::Audio_fx);
    }

    void start() override;
    void update() override;
    void LoadRandomTrack();
    void SwitchTrack();
    void SwitchVolume();

    engine::AudioSource* source() const { return source_; }

private:
    double now() const;
    void moveLabel();

    engine::AudioSource* source_ = nullptr;
};

} // namespace sound
