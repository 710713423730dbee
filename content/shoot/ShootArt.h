// The shooter's pictures, painted by code once per engine (through the paint cache): the virus
// ball, the bullet, the coin, the four falling items, the three boost projectiles, the gun, the
// sparks of hits and bursts, the backdrop and the playable characters with their contact shapes.
//
// Sizes are world units of the shooter's portrait view (an orthographic camera 24 units tall,
// 13.5 wide). Pictures that the game tints (the ball, the sparks) are painted in white and greys
// so that the tint gives their colour.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace content::shoot {

using SpritePtr = std::shared_ptr<engine::Sprite>;

// World sizes the templates are built around.
namespace Sizes {
inline constexpr float kBallPicture = 3.0f;   // the ball picture's side at scale 1, spikes included
inline constexpr float kBallRadius = 1.3f;    // its contact circle (unscaled)
inline constexpr float kBullet = 0.8f;        // bullet height (width about a third of it)
inline constexpr float kCoin = 1.1f;
inline constexpr float kItem = 1.5f;          // the hidden-guns, missile, bomb and laser items
inline constexpr float kMissileHeight = 2.4f;
inline constexpr float kBomb = 1.6f;
inline constexpr float kLaserHeight = 8.0f;   // the beam (width 1)
inline constexpr float kGunHeight = 0.9f;
inline constexpr float kCharacter = 3.0f;     // a character's picture fits a square of this side
}  // namespace Sizes

// A playable character: its upper-case name (the stored key of its unlock flag), its price in
// coins (0 and free for the first), its picture and its contact polygon (local units, around the
// picture's centre, in order around the outline).
struct CharacterArt {
  std::string name;
  int price = 0;
  bool isFree = false;
  SpritePtr sprite;
  std::vector<engine::Vector2> collider;
};

class ShootArt : public engine::Service {
 public:
  static ShootArt& Get() { return engine::Engine::Current().GetService<ShootArt>(); }

  const SpritePtr& ball();           // white virus body with spikes and a face; count drawn over it
  const SpritePtr& bullet();
  const SpritePtr& coin();
  const SpritePtr& hiddenGunsItem();
  const SpritePtr& missileItem();
  const SpritePtr& bombItem();
  const SpritePtr& laserItem();
  const SpritePtr& missile();        // pointing up
  const SpritePtr& bomb();           // round, reads well while it spins
  const SpritePtr& laser();          // a vertical beam, its pivot at the foot
  const SpritePtr& gun();            // pointing up, pivot at the foot
  const SpritePtr& spark();          // white soft spark for the hit and burst particles
  const SpritePtr& backdrop();       // 1 unit wide, 16 tall: scaled to fill the view
  const std::vector<CharacterArt>& characters();  // at least six, the first free, prices rising
  // The characters' names in order, known without painting anything.
  static std::vector<std::string> CharacterNames();

 private:
  SpritePtr ball_, bullet_, coin_, hiddenGuns_, missileItem_, bombItem_, laserItem_, missile_, bomb_, laser_, gun_,
      spark_, backdrop_;
  std::vector<CharacterArt> characters_;
};

}  // namespace content::shoot
