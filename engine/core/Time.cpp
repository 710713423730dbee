/*
 * Gives game code plain functions for the current engine's clock, gravity, frame rate and options.
 * No state is kept here: each call goes through Engine::Current(), and the setters for time filter
 * their input first.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

namespace Time {
// The clock is a double; as a float it gets coarse over a long run. Past 131072 seconds, about 36
// hours, neighbouring values are 1/64 s apart, so use timeAsDouble() there.
float time() { return static_cast<float>(Engine::Current().time().time); }
double timeAsDouble() { return Engine::Current().time().time; }
float unscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
float deltaTime() { return Engine::Current().time().deltaTime; }
float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
float timeScale() { return Engine::Current().time().timeScale; }
// Negative scales become 0, so game time can stop but not run backwards.
void setTimeScale(float scale) { Engine::Current().mutableTime().timeScale = scale < 0 ? 0 : scale; }
uint64_t frameCount() { return Engine::Current().time().frameCount; }
float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
// A refused value leaves the earlier step in force.
void setFixedDeltaTime(float step) {
  if (std::isfinite(step) && step >= kMinimumFixedDeltaTime) Engine::Current().mutableTime().fixedDeltaTime = step;
}
}  // namespace Time

namespace Physics {
Vector3 gravity() { return Engine::Current().gravity; }
void setGravity(Vector3 gravity) { Engine::Current().gravity = gravity; }
}  // namespace Physics

namespace Application {
int targetFrameRate() { return Engine::Current().targetFrameRate; }
void setTargetFrameRate(int fps) { Engine::Current().targetFrameRate = fps; }
void Quit() { Engine::Current().RequestQuit(); }
bool isHeadless() { return Engine::Current().options().headless; }
std::string persistentDataPath() { return Engine::Current().options().dataDir; }
std::string version() { return Engine::Current().options().version; }
std::string productName() { return Engine::Current().options().productName; }
}  // namespace Application

}  // namespace engine
