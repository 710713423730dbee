/*
 * Shows an advert title after a random wait and glides it to a random spot. Start draws the
 * flight, then the Fly routine waits, calls ShowTitle and moves the object frame by frame.
 */
#include "app/AdText.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Ease.h"

namespace Zenmoor::Game::Base {

namespace {

// A draw in [lo, hi): the shared generator's inclusive range, nudged off its upper end.
float HalfOpen(float lo, float hi) {
  float v = engine::Random::Range(lo, hi);
  // A draw equal to hi becomes lo, so a delay of exactly 5.0 turns into 0.1.
  return v >= hi ? lo : v;
}

}  // namespace

AdText::Flight AdText::DrawFlight() {
  Flight f;
  f.delay = HalfOpen(0.1f, 5.0f);
  f.alpha = HalfOpen(0.3f, 0.8f);
  f.target = {engine::Random::Range(-2.6f, 2.6f), engine::Random::Range(-3.0f, 3.0f),
              engine::Random::Range(5.0f, 15.0f)};
  return f;
}

void AdText::Start() {
  // Drawn before the routine starts, because Fly and ShowTitle read flight_.
  flight_ = DrawFlight();
  StartRoutine(Fly());
}

void AdText::ShowTitle() {
  engine::TextMesh* mesh = text.get();
  if (mesh) shownText_ = mesh->text;
  if (!message.empty()) shownText_ = message;
  color_ = engine::Color(1, 1, 1, flight_.alpha);
  if (mesh) {
    mesh->text = shownText_;
    mesh->color = color_;
  }
}

engine::Routine AdText::Fly() {
  co_await engine::WaitForSeconds(flight_.delay);
  ShowTitle();
  shown_ = true;
  // Read after the delay, so the glide starts from wherever the object is by then.
  engine::Vector3 from = transform()->localPosition();
  for (float t = 0; t < kFlightSeconds;) {
    co_await engine::NextFrame();
    t += engine::Time::deltaTime();
    // At 0.25 seconds InOutQuad gives 2 * 0.25 * 0.25 = 0.125, an eighth of the way.
    float k = engine::EaseValue(engine::Ease::InOutQuad, t / kFlightSeconds);
    transform()->setLocalPosition(engine::Vector3::LerpUnclamped(from, flight_.target, k));
  }
}

}  // namespace Zenmoor::Game::Base
