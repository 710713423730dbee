// The shooter's scene "ShootingMain": a portrait 2D camera, the backdrop, the play field with the
// game controller and its tuned data, the player with its three guns, the boost inventory, the
// sound player, the character store and the shooter's screens over them. Also the registration of
// the shooter's three scenes.
#pragma once

namespace engine {
class GameObject;
}

namespace content::shoot {

// Half the view's height in world units.
inline constexpr float kViewHalfHeight = 12;

// The portrait orthographic camera "Main Camera" (kViewHalfHeight) over the shooter's sky.
void BuildShootCamera();
// The painted backdrop behind everything the camera shows.
void BuildShootBackdrop();
// The sound player with the shooter's clips, the boost inventory and the character store with the
// character templates (the store and the inventory are kept across scenes: a second copy goes).
void BuildShootServices();
// Plays the shooter's tune while the music switch is on, from `host`'s start.
void AddShootMusic(engine::GameObject* host);

// Builds the camera, the backdrop, "GameMain" (controller, player) and the shooter's services;
// returns the play field's root.
engine::GameObject* BuildShootField();

// Registers the scenes "ShootingMain", "ShootingUpgrade" and "ShootingCharacter" and the shooter's
// templates.
void RegisterShoot();

}  // namespace content::shoot
