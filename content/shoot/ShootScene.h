// The shooter's scene "ShootingMain": a portrait 2D camera, the backdrop, the play field with the
// game controller and its tuned data, the player with its three guns, the boost inventory, the
// sound player, the character store, and until the shooter's own screens exist a plain heads-up
// display and a start of play 0.5 s after the scene opens.
#pragma once

namespace engine {
class GameObject;
}

namespace content::shoot {

// Half the view's height in world units.
inline constexpr float kViewHalfHeight = 12;

// Builds the camera, the backdrop, "GameMain" (controller, player) and the shooter's services;
// returns the play field's root.
engine::GameObject* BuildShootField();

// Registers the scene "ShootingMain" and the shooter's templates.
void RegisterShoot();

}  // namespace content::shoot
