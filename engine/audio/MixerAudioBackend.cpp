#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/core/Log.h"

namespace engine {

namespace {
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

#if defined(__linux__)
// ALSA's library prints each step of a failed device search to stderr itself (eight lines on a
// machine without a sound card). Its lines go to the log instead, where --verbose shows them; the
// one line that matters is ours.
void AlsaLine(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  (void)file, (void)line, (void)err;
  Debug::Log(std::string("sound: ALSA: ") + (function ? function : "") + ": " + text);
}

void RouteAlsaMessagesToTheLog() {
  static const bool done = [] {
    // The same library SDL loads for its ALSA driver; without it there is nothing to quieten.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&AlsaLine);
    return true;  // the library stays loaded: SDL keeps using it
  }();
  (void)done;
}
#else
void RouteAlsaMessagesToTheLog() {}
#endif
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string* error) {
  // Which device was tried: the driver SDL was asked for (or picked) and the output it opens.
  auto device = [](const char* driver) {
    std::string d = driver && *driver ? std::string("driver \"") + driver + "\"" : std::string("SDL's default driver");
    return "the default audio output (" + d + ")";
  };
  auto fail = [&](const std::string& what) {
    const char* sdl = SDL_GetError();
    if (error) *error = what + ": " + (sdl && *sdl ? sdl : "no reason given");
    return nullptr;
  };
  RouteAlsaMessagesToTheLog();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(device(SDL_getenv("SDL_AUDIODRIVER")) + " cannot start");
  // SDL_mixer marks a paused channel with the tick count of the pause, so a pause made while the
  // count still reads 0 (the first millisecond after SDL starts) would be lost: let it pass first.
  while (SDL_GetTicks() == 0) SDL_Delay(1);
  if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    std::string what = device(SDL_GetCurrentAudioDriver()) + " cannot be opened";
    auto result = fail(what);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return result;
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
    auto result = fail(device(SDL_GetCurrentAudioDriver()) + " reports no format");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return result;
  }
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(frequency, format, channels));
}

MixerAudioBackend::MixerAudioBackend(int frequency, unsigned short format, int channels)
    : frequency_(frequency), format_(format), channels_(channels), channelVoice_(kChannels, 0) {}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HaltChannel(-1);
  for (auto& [id, c] : chunks_) FreeChunk(c);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

size_t MixerAudioBackend::convertedBytes(uint64_t clipId) const {
  auto it = chunks_.find(clipId);
  return it == chunks_.end() || !it->second.chunk ? 0 : it->second.chunk->alen;
}

void MixerAudioBackend::FreeChunk(Converted& c) {
  // Mix_FreeChunk halts every channel still reading the buffer, so the buffer may go after it.
  if (c.chunk) Mix_FreeChunk(c.chunk);
  c.chunk = nullptr;
  c.data.clear();
  c.data.shrink_to_fit();
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClipPtr& clip) {
  if (auto it = chunks_.find(clip->id()); it != chunks_.end()) return it->second.chunk;
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_F32SYS, 1, clip->frequency(), format_, static_cast<Uint8>(channels_), frequency_);
  if (!stream) {
    Debug::LogError("audio: cannot convert clip " + clip->name() + ": " + SDL_GetError());
    return nullptr;
  }
  const auto& samples = clip->samples();
  Converted c;
  c.clip = clip;
  if (!samples.empty() &&
      SDL_AudioStreamPut(stream, samples.data(), static_cast<int>(samples.size() * sizeof(float))) != 0) {
    Debug::LogError("audio: cannot convert clip " + clip->name() + ": " + SDL_GetError());
    SDL_FreeAudioStream(stream);
    return nullptr;
  }
  SDL_AudioStreamFlush(stream);
  c.data.resize(static_cast<size_t>(std::max(0, SDL_AudioStreamAvailable(stream))));
  int got = c.data.empty() ? 0 : SDL_AudioStreamGet(stream, c.data.data(), static_cast<int>(c.data.size()));
  SDL_FreeAudioStream(stream);
  c.data.resize(static_cast<size_t>(std::max(0, got)));
  if (c.data.empty()) c.data.resize(static_cast<size_t>(SDL_AUDIO_BITSIZE(format_) / 8 * channels_), 0);
  c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
  if (!c.chunk) {
    Debug::LogError("audio: SDL_mixer refused clip " + clip->name() + ": " + Mix_GetError());
    return nullptr;
  }
  Mix_Chunk* chunk = c.chunk;
  chunks_.emplace(clip->id(), std::move(c));
  return chunk;
}

VoiceId MixerAudioBackend::Start(const AudioClipPtr& clip, float volume, bool loop, double) {
  if (!clip) return 0;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return 0;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 || channel >= kChannels) {
    Debug::LogWarning("audio: every channel is busy, " + clip->name() + " is not played");
    return 0;
  }
  Mix_Volume(channel, MixVolume(volume));
  VoiceId id = next_++;
  if (VoiceId old = channelVoice_[static_cast<size_t>(channel)]) voiceChannel_.erase(old);
  channelVoice_[static_cast<size_t>(channel)] = id;
  voiceChannel_[id] = channel;
  return id;
}

int MixerAudioBackend::ChannelOf(VoiceId voice) const {
  auto it = voiceChannel_.find(voice);
  if (it == voiceChannel_.end() || channelVoice_[static_cast<size_t>(it->second)] != voice) return -1;
  return it->second;
}

void MixerAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (int c = ChannelOf(voice); c >= 0) Mix_Volume(c, MixVolume(volume));
}

void MixerAudioBackend::Pause(VoiceId voice, double) {
  if (int c = ChannelOf(voice); c >= 0) Mix_Pause(c);
}

void MixerAudioBackend::Resume(VoiceId voice, double) {
  if (int c = ChannelOf(voice); c >= 0) Mix_Resume(c);
}

void MixerAudioBackend::Stop(VoiceId voice) {
  int c = ChannelOf(voice);
  if (c < 0) return;
  Mix_HaltChannel(c);
  channelVoice_[static_cast<size_t>(c)] = 0;
  voiceChannel_.erase(voice);
}

void MixerAudioBackend::StopAll() {
  Mix_HaltChannel(-1);
  std::fill(channelVoice_.begin(), channelVoice_.end(), 0);
  voiceChannel_.clear();
}

bool MixerAudioBackend::IsAlive(VoiceId voice, double) const {
  int c = ChannelOf(voice);
  return c >= 0 && Mix_Playing(c) != 0;
}

bool MixerAudioBackend::IsPaused(VoiceId voice) const {
  int c = ChannelOf(voice);
  return c >= 0 && Mix_Playing(c) != 0 && Mix_Paused(c) != 0;
}

void MixerAudioBackend::Update(double) {
  for (int c = 0; c < kChannels; ++c) {
    VoiceId v = channelVoice_[static_cast<size_t>(c)];
    if (v && !Mix_Playing(c)) {
      channelVoice_[static_cast<size_t>(c)] = 0;
      voiceChannel_.erase(v);
    }
  }
  // Converted copies of clips that no one holds any more, and that no channel plays.
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    bool inUse = false;
    for (int c = 0; c < kChannels && !inUse; ++c) inUse = Mix_Playing(c) && Mix_GetChunk(c) == it->second.chunk;
    if (it->second.clip.expired() && !inUse) {
      FreeChunk(it->second);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
