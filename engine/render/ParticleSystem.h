// ParticleSystem: a small emitter of camera-facing quads. It emits at `rateOverTime` per second and
// in bursts (at a time within each cycle of `duration`), gives each particle a start lifetime, speed,
// size (times startSizeMultiplier), rotation and colour, pulls it by gravity (9.81 * gravityModifier
// downwards) and tints it by colour over lifetime. It runs on game time (Time::deltaTime) unless
// useUnscaledTime, on its transform (position, rotation, scale) in local simulation space or leaving
// particles where they were born in world space. Every random draw comes from a generator seeded by
// Random::NextSeed().
#pragma once

#include <memory>
#include <random>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

// A value picked uniformly between min and max for each particle (a constant when they are equal).
struct MinMax {
  float min = 0, max = 0;
  constexpr MinMax() = default;
  constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
  float Sample(std::mt19937& rng) const;
  float constant() const { return max; }
};

// Colour keys over 0..1 of a particle's life, interpolated linearly; no keys means white.
struct ColorGradient {
  struct Key {
    float time;
    Color color;
  };
  std::vector<Key> keys;
  Color Evaluate(float t) const;
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 1;
  int cycles = 1;  // how often it repeats within one cycle of the system
  float interval = 0.01f;
};

enum class SimulationSpace { Local, World };

class ParticleSystem : public WorldRenderer {
 public:
  ParticleSystem();

  // Main.
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  MinMax startLifetime{5};
  MinMax startSpeed{5};
  MinMax startSize{1};
  float startSizeMultiplier = 1;
  MinMax startRotation{0};  // degrees about the view axis
  Color startColor = Color::white();
  float gravityModifier = 0;
  int maxParticles = 1000;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  bool useUnscaledTime = false;
  // Emission.
  bool emissionEnabled = true;
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  // Shape: particles leave a disc of `shapeRadius` around the object's up (+y) axis within a cone of
  // `shapeAngle` degrees; 180 sends them every way.
  float shapeAngle = 25;
  float shapeRadius = 1;
  // Over lifetime.
  bool colorOverLifetimeEnabled = false;
  ColorGradient colorOverLifetime;
  float endSizeMultiplier = 1;  // size at the end of life relative to the start size
  // The image: a sprite, or a soft round dot.
  std::shared_ptr<Sprite> sprite;

  void Play();
  // Stops emitting; the living particles play out, or vanish with `clear`.
  void Stop(bool clear = false);
  void Pause();
  void Clear();
  // Emits `count` particles now (even when not playing).
  void Emit(int count);
  // Advances by `seconds` as a frame would.
  void Simulate(float seconds);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }

  struct Particle {
    Vector3 position;  // local or world, by simulation space
    Vector3 velocity;
    float size;
    float rotation;
    float lifetime;
    float age;
    Color color;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  // Turning the object on plays again from the start when playOnAwake; turning it off stops and
  // clears the system.
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Draw(CameraDraw& draw) override;
  Bounds bounds() const override;

 private:
  Vector3 ToWorld(Vector3 p) const;
  void EmitOne();
  void RunBursts(float from, float to);

  std::mt19937 rng_;
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  float time_ = 0;
  float emitDebt_ = 0;
  bool startedCycle_ = false;
};

}  // namespace engine
