// AudioSource: plays clips for its object. Play() runs the source's own clip (looped or once);
// PlayOneShot() adds overlapping copies that do not interrupt it. Pause and UnPause act on all of
// the source's sounds, Stop ends them all, and so does disabling or destroying the source.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  AudioClipPtr clip;
  bool loop = false;
  bool playOnAwake = true;  // plays `clip` whenever the source becomes enabled
  bool mute = false;        // keeps time but sounds at volume 0

  float volume() const { return volume_; }
  // Clamped to 0..1; applies at once to the sounds already playing.
  void setVolume(float v);

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
  // The source's own clip is playing (not paused, not ended).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    AudioSystem::Voice voice;
    float scale;
  };
  float Effective(float scale) const { return mute ? 0.0f : volume_ * scale; }
  AudioSystem* Audio() const;
  void Prune();
  float volume_ = 1;
  AudioSystem::Voice main_ = 0;
  std::vector<OneShot> oneShots_;
  bool paused_ = false;
};

}  // namespace engine
