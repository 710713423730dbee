/*
 * Stands between audio sources and the backend. Play records the request in the log, starts it on
 * the backend and files the backend's voice under an id of its own; the other calls translate that
 * id back and do nothing when it is unknown. A hook in the engine's late phase removes ended
 * voices each frame.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/driver/Driver.h"

namespace engine {

// The backend is opened before the hook is added, because Update uses it without a check.
AudioSystem::AudioSystem() {
  Engine& e = Engine::Current();
  backend_ = OpenBackend(e.options().headless);
  hook_ = e.AddHook(Phase::Late, [this] { Update(); }, HookOrder::Audio);
  RegisterDriverCommands();
}

AudioSystem::~AudioSystem() {
  // The hook captures this object, so it must go before the object does; without a current engine
  // there is nothing to remove it from.
  if (Engine* e = Engine::TryCurrent()) e->RemoveHook(hook_);
  backend_->StopAll();
}

std::unique_ptr<AudioBackend> AudioSystem::OpenBackend(bool headless) {
  if (headless) return std::make_unique<SilentAudioBackend>();
  std::string error;
  if (auto mixer = MixerAudioBackend::Open(&error)) return mixer;
  // Said once, here: from now on every play goes to the silent backend without a word.
  Debug::LogWarning("sound: " + error + "; the game plays on without sound");
  return std::make_unique<SilentAudioBackend>();
}

void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
  // Refusing null keeps the rule that there is a backend at all times.
  if (!backend) return;
  backend_->StopAll();
  // The stored backend ids mean nothing to the new backend. Ids held by sources simply stop
  // matching, and next_ is not reset, so they cannot match a later voice.
  voices_.clear();
  backend_ = std::move(backend);
}

AudioPlay& AudioPlayLog::Append() {
  if (slots_.size() < capacity_) {
    // Room for the whole ring is taken at the first play, so the slots never move afterwards.
    if (slots_.capacity() == 0) slots_.reserve(capacity_);
    slots_.emplace_back();
    ++count_;
    return slots_.back();
  }
  if (count_ < slots_.size()) {
    // Cleared before: refill from the head.
    AudioPlay& slot = slots_[(head_ + count_) % slots_.size()];
    ++count_;
    return slot;
  }
  // When the ring is full the oldest slot is reused and the head moves on: with a capacity of 4,
  // the fifth play takes slot 0 and slot 1 becomes the oldest. The slot still holds its former
  // play, so the caller must set every field.
  AudioPlay& slot = slots_[head_];
  head_ = (head_ + 1) % slots_.size();
  return slot;
}

// A binary search, which needs voices_ sorted by id. With ids 3, 5 and 8, a search for 6 lands on
// 8, fails the comparison and returns end(). Voice 0 is never stored and so is never found.
std::vector<std::pair<AudioSystem::Voice, VoiceId>>::iterator AudioSystem::FindVoice(Voice voice) {
  auto it = std::lower_bound(voices_.begin(), voices_.end(), voice,
                             [](const auto& entry, Voice v) { return entry.first < v; });
  return it != voices_.end() && it->first == voice ? it : voices_.end();
}

std::vector<std::pair<AudioSystem::Voice, VoiceId>>::const_iterator AudioSystem::FindVoice(Voice voice) const {
  auto it = std::lower_bound(voices_.begin(), voices_.end(), voice,
                             [](const auto& entry, Voice v) { return entry.first < v; });
  return it != voices_.end() && it->first == voice ? it : voices_.end();
}

double AudioSystem::Now() const {
  Engine* e = Engine::TryCurrent();
  return e ? e->time().unscaledTime : 0.0;
}

AudioSystem::Voice AudioSystem::Play(const AudioClipPtr& clip, float volume, bool loop, bool oneShot,
                                     std::string_view source) {
  if (!clip) return 0;
  volume = std::clamp(volume, 0.0f, 1.0f);
  // Logged before the backend is asked, so a play that the backend refuses still gets a sequence
  // number and an entry.
  AudioPlay& play = log_.Append();
  play.seq = ++seq_;
  // Assigning into the old string reuses its memory, which keeps a warm log free of allocations.
  play.clip.assign(clip->name());
  play.volume = volume;
  play.time = Now();
  play.gameTime = 0;
  play.frame = 0;
  if (Engine* e = Engine::TryCurrent()) {
    play.gameTime = e->time().time;
    play.frame = e->time().frameCount;
  }
  play.loop = loop;
  play.oneShot = oneShot;
  play.source.assign(source);

  VoiceId v = backend_->Start(clip, volume, loop, Now());
  if (!v) return 0;
  // Ids are this system's own and rise by one, so appending keeps the table sorted.
  Voice id = next_++;
  voices_.emplace_back(id, v);
  return id;
}

void AudioSystem::SetVolume(Voice voice, float volume) {
  if (auto it = FindVoice(voice); it != voices_.end()) backend_->SetVolume(it->second, std::clamp(volume, 0.0f, 1.0f));
}

void AudioSystem::Pause(Voice voice) {
  if (auto it = FindVoice(voice); it != voices_.end()) backend_->Pause(it->second, Now());
}

void AudioSystem::Resume(Voice voice) {
  if (auto it = FindVoice(voice); it != voices_.end()) backend_->Resume(it->second, Now());
}

void AudioSystem::Stop(Voice voice) {
  auto it = FindVoice(voice);
  if (it == voices_.end()) return;
  backend_->Stop(it->second);
  voices_.erase(it);
}

bool AudioSystem::IsAlive(Voice voice) const {
  auto it = FindVoice(voice);
  return it != voices_.end() && backend_->IsAlive(it->second, Now());
}

bool AudioSystem::IsPaused(Voice voice) const {
  auto it = FindVoice(voice);
  return it != voices_.end() && backend_->IsPaused(it->second);
}

std::vector<AudioPlay> AudioSystem::PlaysSince(uint64_t since) const {
  std::vector<AudioPlay> out;
  for (const AudioPlay& p : log_) {
    if (p.seq > since) out.push_back(p);
  }
  return out;
}

void AudioSystem::Update() {
  double now = Now();
  // Ended voices leave the table before the backend's own update, which may forget them. Paused
  // voices count as alive and stay.
  std::erase_if(voices_, [&](const auto& entry) { return !backend_->IsAlive(entry.second, now); });
  backend_->Update(now);
}

void AudioSystem::RegisterDriverCommands() {
  // The flag lasts for the whole process, so a second audio system does not register the command
  // again.
  static bool registered = false;
  if (registered) return;
  registered = true;
  Driver::RegisterCommand(
      "audio.log",
      [](const Driver::Request& q, Driver::Reply& r) {
        // The service is looked up for each request instead of being captured, so the command also
        // works with an audio system created later.
        auto& audio = Engine::Current().GetService<AudioSystem>();
        std::vector<Driver::Reply> list;
        // A negative number is raised to 0 before the conversion; as an unsigned value -1 would be
        // huge and match no play.
        for (const AudioPlay& p : audio.PlaysSince(static_cast<uint64_t>(std::max<long long>(0, q.Int("since", 0))))) {
          Driver::Reply one;
          one.Set("seq", static_cast<unsigned long long>(p.seq));
          one.Set("clip", p.clip);
          one.Set("volume", p.volume);
          one.Set("time", p.time);
          one.Set("gameTime", p.gameTime);
          one.Set("frame", static_cast<unsigned long long>(p.frame));
          one.Set("loop", p.loop);
          one.Set("oneShot", p.oneShot);
          one.Set("source", p.source);
          list.push_back(std::move(one));
        }
        r.Set("plays", list);
        // A client can send this number back as "since" to get only the plays that followed.
        r.Set("last", static_cast<unsigned long long>(audio.lastSeq()));
        r.Set("backend", audio.backend().name());
      },
      "sounds played after a sequence number: {since}");
}

}  // namespace engine
