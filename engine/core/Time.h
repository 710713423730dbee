// Frame time as the game reads it, and application-wide settings.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace engine {

struct TimeState {
  double time = 0;           // game time in seconds: advances by deltaTime
  double unscaledTime = 0;   // real (or, headless, fixed-step) time since start
  float deltaTime = 0;       // unscaledDeltaTime * timeScale
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  uint64_t frameCount = 0;   // frames begun so far; 1 during the first frame
  float fixedDeltaTime = 0.02f;  // the step the physics world advances by
};

namespace Time {
float time();
float unscaledTime();
double timeAsDouble();
float deltaTime();
float unscaledDeltaTime();
float timeScale();
// 0 freezes game time (routines, tweens, delays on game time); 5 runs it five times faster.
void setTimeScale(float scale);
uint64_t frameCount();
inline constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
inline constexpr float kFixedStep = 1.0f / 60.0f;
// The physics step (not the frame step above): the 2D world moves its falling bodies by whole steps
// of it, keeping the rest of a frame's game time for the next frame; contacts are found every frame.
// Values below kMinimumFixedDeltaTime, or not finite, are ignored.
float fixedDeltaTime();
void setFixedDeltaTime(float step);
inline constexpr float kMinimumFixedDeltaTime = 0.0001f;
}  // namespace Time

// Settings of the 3D physics, which this engine does not have: kept and read back, used by nothing.
namespace Physics {
Vector3 gravity();
void setGravity(Vector3 gravity);
}  // namespace Physics

namespace Application {
int targetFrameRate();
void setTargetFrameRate(int fps);  // -1: as fast as the display allows
// Ends the main loop after this frame; every behaviour's OnApplicationQuit runs first.
void Quit();
bool isHeadless();
// Folder for stored settings and caches.
std::string persistentDataPath();
std::string version();
std::string productName();
}  // namespace Application

}  // namespace engine
