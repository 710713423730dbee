/*
 * Simulates particles on the CPU and draws each as a quad turned to the camera. Update feeds frame
 * time to Simulate, which moves and retires the living particles first, then walks the emission
 * cycle and adds new ones through Emit. Play, Stop and Pause only set the flags and clock that
 * Simulate reads, while Draw and bounds read the resulting list and convert positions with
 * ToWorld.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

float MinMax::Sample(std::mt19937& rng) const {
  // Equal bounds return without drawing from rng, so constants do not advance the random sequence.
  // Reversed bounds are put in order below, as the distribution requires.
  if (min == max) return min;
  return std::uniform_real_distribution<float>(std::min(min, max), std::max(min, max))(rng);
}

// Keys must be in ascending time order, as the first key at or after t ends the search. With keys
// at 0 and 0.5, t = 0.25 gives an even mix; times outside the keys take the nearest end's colour.
Color ColorGradient::Evaluate(float t) const {
  if (keys.empty()) return Color::white();
  if (t <= keys.front().time) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      float span = b.time - a.time;
      return Color::Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1);
    }
  }
  return keys.back().color;
}

ParticleSystem::ParticleSystem() : rng_(static_cast<uint32_t>(Random::NextSeed())) {}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(/*clear=*/true); }

void ParticleSystem::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleSystem::Play() {
  // Resuming keeps the cycle time and emission debt, whereas a fresh start below resets both.
  if (paused_) {
    paused_ = false;
    playing_ = true;
    return;
  }
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  emitDebt_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  paused_ = false;
  if (clear) Clear();
  // With particles still alive the system keeps playing; Simulate clears the flag once the last
  // one dies.
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Pause() {
  if (!playing_) return;
  paused_ = true;
  playing_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

Vector3 ParticleSystem::ToWorld(Vector3 p) const {
  return simulationSpace == SimulationSpace::Local ? transform()->TransformPoint(p) : p;
}

void ParticleSystem::EmitOne() {
  // At the cap the request is dropped, not postponed: Simulate has already taken it off the debt.
  if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  float half = std::clamp(shapeAngle, 0.0f, 180.0f) * kDeg2Rad;
  float theta = (unit(rng_) * 2 - 1) * half;
  Vector3 dir{std::sin(theta), std::cos(theta), 0};
  // The square root spreads births evenly over the disc's area: a draw of 0.25 gives half the
  // radius, which encloses a quarter of the area.
  float r = shapeRadius > 0 ? shapeRadius * std::sqrt(unit(rng_)) : 0;
  float phi = unit(rng_) * 2 * kPi;
  Vector3 offset{r * std::cos(phi), r * std::sin(phi), 0};
  Particle p;
  // The floor keeps age / lifetime in Draw from dividing by zero.
  p.lifetime = std::max(startLifetime.Sample(rng_), 1e-4f);
  float speed = startSpeed.Sample(rng_);
  p.size = startSize.Sample(rng_) * startSizeMultiplier;
  p.rotation = startRotation.Sample(rng_);
  p.color = startColor;
  p.age = 0;
  if (simulationSpace == SimulationSpace::World) {
    p.position = transform()->TransformPoint(offset);
    p.velocity = transform()->rotation() * dir * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::RunBursts(float from, float to) {
  for (const ParticleBurst& b : bursts) {
    for (int k = 0; k < std::max(1, b.cycles); ++k) {
      float t = b.time + k * std::max(b.interval, 0.0f);
      // The range is half open, so a burst falling exactly where two steps meet fires in the later
      // one only.
      if (t >= from && t < to) Emit(b.count);
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0) return;
  Vector3 gravity{0, -9.81f * gravityModifier, 0};
  // Local velocities are rotated by the transform when drawn, so gravity is turned the opposite
  // way first to end up pointing down in the world.
  if (simulationSpace == SimulationSpace::Local) gravity = transform()->rotation().Inverse() * gravity;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  // Only emission depends on playing: particles made by Emit on a stopped system have already
  // moved and aged above.
  if (playing_ && emitting_) {
    float cycle = std::max(duration, 1e-3f);
    float remaining = dt;
    // A long frame may cross the end of one or more cycles: run each piece in turn.
    while (remaining > 0 && emitting_) {
      // With a cycle of 5, time 4.9 and a frame of 0.3, this runs 0.1 to the end, wraps, then runs
      // 0.2.
      float step = std::min(remaining, cycle - time_);
      if (emissionEnabled) {
        RunBursts(time_, time_ + step);
        emitDebt_ += std::max(rateOverTime, 0.0f) * step;
        int n = static_cast<int>(emitDebt_);
        // The fraction carries over: at 10 per second and 0.04 s steps the debt goes 0.4, 0.8,
        // 1.2, emits one and keeps 0.2.
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
      }
      time_ += step;
      remaining -= step;
      if (time_ >= cycle) {
        if (loop) {
          time_ -= cycle;
        } else {
          time_ = cycle;
          emitting_ = false;
        }
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Draw(CameraDraw& draw) {
  if (particles_.empty()) return;
  const Camera& cam = draw.camera();
  Quaternion camRot = cam.transform()->rotation();
  Vector3 right = camRot * Vector3::right(), up = camRot * Vector3::up();
  float scale = simulationSpace == SimulationSpace::Local ? std::fabs(transform()->lossyScale().x) : 1;
  std::shared_ptr<const Texture> texture;
  Vector2 lo{0, 1}, hi{1, 0};
  if (sprite && sprite->texture()) {
    texture = sprite->texture();
    lo = sprite->uvMin();
    hi = sprite->uvMax();
  } else {
    texture = RenderWorld::Get().DefaultParticleTexture();
  }
  std::array<Vector2, 4> uv{Vector2{lo.x, lo.y}, Vector2{hi.x, lo.y}, Vector2{hi.x, hi.y}, Vector2{lo.x, hi.y}};
  for (const Particle& p : particles_) {
    float life = p.age / p.lifetime;
    // Half the side of the quad: size 2 at scale 1, halfway through life with an end multiplier of
    // 0.5, gives 2 * 0.75 / 2 = 0.75.
    float h = p.size * scale * Mathf::LerpUnclamped(1, endSizeMultiplier, life) / 2;
    Color c = p.color;
    if (colorOverLifetimeEnabled) c = c * colorOverLifetime.Evaluate(life);
    if (h <= 0 || c.a <= 0) continue;
    float a = p.rotation * kDeg2Rad;
    Vector3 r = (right * std::cos(a) + up * std::sin(a)) * h;
    Vector3 u = (up * std::cos(a) - right * std::sin(a)) * h;
    Vector3 centre = ToWorld(p.position);
    // The corners run in the same order as uv, starting at lo, so the two lists must change
    // together.
    draw.Quad({centre - r - u, centre + r - u, centre + r + u, centre - r + u}, uv, texture, c);
  }
}

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return {transform()->position(), {}};
  std::vector<Vector3> pts;
  pts.reserve(particles_.size());
  for (const Particle& p : particles_) pts.push_back(ToWorld(p.position));
  return Bounds::Around(pts.data(), pts.size());
}

}  // namespace engine
