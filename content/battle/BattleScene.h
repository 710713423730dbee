// The battle scene "BattleMain" (build index 2): the camera, the board with its room and controller,
// the sound player, the lightning effect and the frame-rate setting. The battle screens are added
// over the board by the screens' own builder; until a scene has them, the scene starts a battle of
// the record's mode and level as it loads. The camera keeps the whole board framed (see BuildCamera).
#pragma once

namespace engine {
class GameObject;
}

namespace content::battle {

// Distance of the battle camera from the board when the scene is built, before the board is fitted.
inline constexpr float kCameraDistance = 18;
inline constexpr float kCameraFieldOfView = 60;

// Builds the camera, the board root "GameMain" (background, BattleRoom, GameController) and the
// battle's services; returns the board root.
engine::GameObject* BuildBattleBoard();

// Registers the scene "BattleMain" and the battle's templates.
void RegisterBattle();

}  // namespace content::battle
