// AdText: one advert title of the first launch. After a random delay it shows its title in white at a
// random transparency and glides, over one second, to a random spot in front of the loader, where it
// stays until the scene is replaced.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class TextMesh;
}

namespace Zenmoor::Game::Base {

class AdText : public engine::Behaviour {
 public:
  // Where and how a title lands, drawn from the shared generator.
  struct Flight {
    float delay = 0;        // [0.1, 5) seconds
    float alpha = 1;        // [0.3, 0.8)
    engine::Vector3 target;  // x in [-2.6, 2.6], y in [-3, 3], z in [5, 15]
  };
  static Flight DrawFlight();
  static constexpr float kFlightSeconds = 1;

  std::string message;
  engine::Ref<engine::TextMesh> text;

  void Start() override;

  // True once the title has been shown (its delay is over).
  bool shown() const { return shown_; }
  const Flight& flight() const { return flight_; }
  // What the title shows once shown: `message`, or the template's own text when `message` is empty.
  const std::string& shownText() const { return shownText_; }
  engine::Color color() const { return color_; }

 private:
  engine::Routine Fly();
  void ShowTitle();

  Flight flight_;
  bool shown_ = false;
  std::string shownText_;
  engine::Color color_ = engine::Color::white();
};

}  // namespace Zenmoor::Game::Base
