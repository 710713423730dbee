/*
 * Drives audio sources through whole engine frames on a backend that makes no sound, then checks
 * the outcome in two places. The play log tells what was started, at which volume and time, and
 * the silent backend's voice count tells what is still sounding. The fixture wires one speaker
 * with one source to a fresh engine, and time moves when a test steps that engine. Clip ends are
 * therefore exact frame counts rather than real waiting.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/driver/Driver.h"
#include "engine/json/Json.h"

using namespace engine;

namespace {

// Member order matters: the engine is built first because the service lookup and the object
// creation below it need a running engine, and it is destroyed last.
struct AudioFixture : ::testing::Test {
  Engine engine;
  AudioSystem& audio = engine.GetService<AudioSystem>();
  GameObject* speaker = GameObject::Create("Speaker");
  AudioSource* source = speaker->AddComponent<AudioSource>();
  AudioClipPtr halfSecond = AudioClip::Create("half", Synth::Tone(440, 0.5f));

  // Runs the nearest whole number of 1/60 s frames, so 0.4 s is 24 steps. Rounding instead of
  // truncating keeps a product just under a whole number from losing a frame.
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i) engine.Step(1 / 60.f);
  }
  // The cast is to a reference, so a different backend throws std::bad_cast instead of yielding a
  // null to dereference.
  SilentAudioBackend& silent() { return dynamic_cast<SilentAudioBackend&>(audio.backend()); }
};

}  // namespace

TEST_F(AudioFixture, HeadlessEnginesUseTheSilentBackend) { EXPECT_EQ(audio.backend().name(), "silent"); }

TEST_F(AudioFixture, OverlappingOneShotsAreRecordedWithTheirVolumes) {
  source->setVolume(0.8f);
  engine.Step(1 / 60.f);
  for (float scale : {1.0f, 0.5f, 0.25f}) source->PlayOneShot(halfSecond, scale);
  // Sequence numbers start at 1 and the bound is exclusive, so 0 returns the whole log.
  auto plays = audio.PlaysSince(0);
  ASSERT_EQ(plays.size(), 3u);
  // The logged volume is the source's volume times the scale of the call: 0.8 * 0.5 = 0.4 and 0.8
  // * 0.25 = 0.2.
  EXPECT_FLOAT_EQ(plays[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(plays[1].volume, 0.4f);
  EXPECT_FLOAT_EQ(plays[2].volume, 0.2f);
  for (auto& p : plays) {
    EXPECT_EQ(p.clip, "half");
    EXPECT_TRUE(p.oneShot);
    EXPECT_EQ(p.source, "Speaker");
    // No step runs between the three calls, so their times must match exactly.
    EXPECT_DOUBLE_EQ(p.time, plays[0].time);
  }
  EXPECT_EQ(silent().voiceCount(), 3u) << "one-shots overlap instead of cutting each other";
  EXPECT_FALSE(source->isPlaying()) << "one-shots are not the source's own clip";
  // After 24 frames, 0.4 s, the half-second clips still sound; the 12 frames below bring them to
  // 0.6 s, past their end.
  Seconds(0.4f);
  EXPECT_EQ(silent().voiceCount(), 3u);
  Seconds(0.2f);
  EXPECT_EQ(silent().voiceCount(), 0u) << "each ends after the clip's length";
  // Asking from the second play's number leaves out that play itself and returns just the third.
  EXPECT_EQ(audio.PlaysSince(plays[1].seq).size(), 1u);
}

TEST_F(AudioFixture, PlayPauseUnpauseKeepTheClipsTiming) {
  source->clip = halfSecond;
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Seconds(0.3f);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  // The pause is four times the clip's length, so counting it would end the clip before the next
  // check.
  Seconds(2);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying()) << "time spent paused does not count";
  // Played time is now 0.3 + 0.15 = 0.45 s, just short of the end; the next 0.1 s makes it 0.55 s.
  Seconds(0.15f);
  EXPECT_TRUE(source->isPlaying());
  Seconds(0.1f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, SoundRunsOnRealTimeNotOnTheGamesTimeScale) {
  source->clip = halfSecond;
  source->Play();
  // At scale 0 game time stands still, so a clip timed by it would still be playing after 0.6 s.
  Time::setTimeScale(0);
  Seconds(0.6f);
  Time::setTimeScale(1);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, LoopsRunUntilStoppedAndDisablingStopsEverything) {
  source->clip = halfSecond;
  source->loop = true;
  source->Play();
  source->PlayOneShot(halfSecond);
  // Six clip lengths pass, long enough for the one-shot to end while the loop goes on.
  Seconds(3);
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  // Starts both kinds of voice again, so that deactivation has a looping clip and a one-shot to
  // silence.
  source->Play();
  source->PlayOneShot(halfSecond);
  speaker->SetActive(false);
  EXPECT_EQ(silent().voiceCount(), 0u) << "a hidden object's sounds stop, one-shots too";
}

TEST_F(AudioFixture, PlayRestartsAndVolumeChangesReachPlayingVoices) {
  source->clip = halfSecond;
  source->Play();
  Seconds(0.4f);
  source->Play();
  // The first start is now 0.7 s back, beyond the clip's end, but the second is 0.3 s back, so the
  // source still plays only if Play reset the position.
  Seconds(0.3f);
  EXPECT_TRUE(source->isPlaying()) << "a second Play starts the clip from the beginning";
  EXPECT_EQ(silent().voiceCount(), 1u);
  // Volumes above 1 are clamped when set, so the getter returns 1, not 3.
  source->setVolume(3);
  EXPECT_FLOAT_EQ(source->volume(), 1.0f);
  source->setVolume(0.25f);
  auto plays = audio.PlaysSince(0);
  // The restart is logged as a play of its own, while volume changes add no entry.
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_FALSE(plays[1].oneShot);
  // The live voice follows the source's volume.
  bool found = false;
  // The source is not asked for its voice id here, so the first few ids are probed; a negative
  // volume marks an id with no live voice.
  for (VoiceId v = 1; v < 10; ++v) {
    if (silent().VolumeOf(v) >= 0) {
      EXPECT_FLOAT_EQ(silent().VolumeOf(v), 0.25f);
      found = true;
    }
  }
  // Without this the loop could pass by finding no voice to compare.
  EXPECT_TRUE(found);
}

TEST_F(AudioFixture, PlayOnAwakeStartsTheClipWhenEnabled) {
  AudioSource* s;
  {
    // Outside a build scope AddComponent runs the enable hook at once, before the clip below is
    // assigned, and there would be nothing to start.
    BuildScope build;  // as scene builders do: hooks run once the object is set up
    s = GameObject::Create("Music")->AddComponent<AudioSource>();
    s->clip = Synth::LoopClip();
    s->loop = true;
  }
  // The hooks ran when the scope closed, so the clip plays without a single engine step.
  EXPECT_TRUE(s->isPlaying());
  s->gameObject()->SetActive(false);
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(s->isPlaying()) << "enabled again, it starts again";
  // One play comes from the end of the build scope and one from the reactivation.
  EXPECT_EQ(audio.PlaysSince(0).size(), 2u);
}

TEST_F(AudioFixture, DriverReadsThePlayLog) {
  // The source keeps its default volume, so the logged volume equals the scale, 0.5.
  source->PlayOneShot(halfSecond, 0.5f);
  auto reply = engine::json::Value::Parse(Driver::Execute(R"({"cmd":"audio.log","since":0})")).value();
  ASSERT_TRUE(reply["ok"].AsBool()) << engine::json::Dump(reply);
  ASSERT_EQ(reply["plays"].Size(), 1u);
  EXPECT_EQ(reply["plays"][0]["clip"], "half");
  EXPECT_DOUBLE_EQ(reply["plays"][0]["volume"].AsDouble(), 0.5);
  EXPECT_EQ(reply["backend"], "silent");
  // The single play has sequence number 1, and the exclusive bound turns this into an empty array
  // rather than a missing field.
  auto later = engine::json::Value::Parse(Driver::Execute(R"({"cmd":"audio.log","since":1})")).value();
  EXPECT_EQ(later["plays"], engine::json::Value::Array());
}
