/*
 * Plays randomly picked music tracks one after another, scrolls the current name through a label
 * and keeps the volume setting in the encrypted store. The per-frame update starts a new track
 * once the source is silent and game time has passed min_switch_time. Loading a track moves that
 * time on by the track's length.
 */
#include "sound/AudioTrack.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiEvent.h"
#include "sound/AudioFx.h"

namespace sound {

double AudioTrack::now() const { return time().gameTime; }

void AudioTrack::start() {
    source_ = gameObject().getComponent<engine::AudioSource>();
    if (!source_) source_ = &gameObject().addComponent<engine::AudioSource>();
    source_->loop = false;
    source_->spatial = false;
    // Already due, so a later update loads the first track.
    min_switch_time = now();
    volume = engine().securePrefs().getInt(kVolumeKey, kDefaultVolume);
    source_->volume = float(volume) / 3.f;
    if (AudioFx* fx = Audio_fx.get()) fx->source = source_;
    // The menu shows the volume as lit marks.
    if (engine::GameObject* menu = engine().find("Menu"))
        engine::invokePersistentCall(*this, {menu, "ShowVolume", {}}, {});
}

void AudioTrack::LoadRandomTrack() {
    if (!source_) return;
    source_->volume = float(volume) / 3.f;
    source_->stop();
    source_->setClip(nullptr);
    if (tracks.empty()) return;
    TrackName = tracks[size_t(engine().random().range(0, int(tracks.size())))];
    const std::string path = "Sounds/Music/" + TrackName;
    double length = 0.0;
    if (auto tune = engine::synth::builtinTune(path, length)) {
        source_->setStream(std::move(tune));
    } else {
        source_->clip = path;
    }
    source_->play();
    // A loaded clip's own length replaces the one from builtinTune; with neither, length stays 0
    // and the next switch waits only for the source to fall silent.
    if (source_->loadedClip()) length = source_->loadedClip()->length();
    min_switch_time = now() + length;
}

void AudioTrack::moveLabel() {
    engine::Text* label = audioText.get();
    if (!label || now() - last_Label_move_time <= kLabelStepSeconds) return;
    last_Label_move_time = now();
    // Restarts after the window that ends on the last character. The signed subtraction goes
    // negative for short names, which holds the start at 0 and keeps substr in range after a track
    // change.
    if (txtStart > int(TrackName.size()) - int(kShownNameChars)) txtStart = 0;
    label->text = TrackName.substr(size_t(txtStart), kShownNameChars);
    ++txtStart;
}

void AudioTrack::update() {
    moveLabel();
    if (source_ && !source_->isPlaying() && now() > min_switch_time) LoadRandomTrack();
}

void AudioTrack::SwitchTrack() { LoadRandomTrack(); }

void AudioTrack::SwitchVolume() {
    // Steps through 0 to 3 and wraps to mute; 2 plays at two thirds.
    volume = (volume + 1) % 4;
    if (source_) source_->volume = float(volume) / 3.f;
    auto& store = engine().securePrefs();
    store.setInt(kVolumeKey, volume);
    store.save();
}

} // namespace sound
