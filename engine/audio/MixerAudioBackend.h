// The SDL_mixer backend. Each clip is converted once into the format the opened device reports
// (Mix_QuerySpec) and handed to SDL_mixer without copying (Mix_QuickLoad_RAW), so the converted
// buffer stays alive here until its chunk is freed.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend final : public AudioBackend {
 public:
  static constexpr int kChannels = 32;
  // Opens the audio device; null (and the reason in `error`) when there is none.
  static std::unique_ptr<MixerAudioBackend> Open(std::string* error);
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  std::string_view name() const override { return "sdl_mixer"; }
  VoiceId Start(const AudioClipPtr& clip, float volume, bool loop, double now) override;
  void SetVolume(VoiceId voice, float volume) override;
  void Pause(VoiceId voice, double now) override;
  void Resume(VoiceId voice, double now) override;
  void Stop(VoiceId voice) override;
  void StopAll() override;
  bool IsAlive(VoiceId voice, double now) const override;
  bool IsPaused(VoiceId voice) const override;
  void Update(double now) override;

  int deviceFrequency() const { return frequency_; }
  size_t cachedClipCount() const { return chunks_.size(); }
  // Bytes of the device-format copy of a clip (0 when not converted yet).
  size_t convertedBytes(uint64_t clipId) const;

 private:
  MixerAudioBackend(int frequency, unsigned short format, int channels);
  struct Converted {
    std::weak_ptr<AudioClip> clip;
    std::vector<unsigned char> data;  // owned here; SDL_mixer reads it in place
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
  int ChannelOf(VoiceId voice) const;  // -1 once the voice's channel was taken by another voice
  void FreeChunk(Converted& c);

  int frequency_;
  unsigned short format_;
  int channels_;
  std::unordered_map<uint64_t, Converted> chunks_;
  std::vector<VoiceId> channelVoice_;
  std::unordered_map<VoiceId, int> voiceChannel_;
  VoiceId next_ = 1;
};

}  // namespace engine
