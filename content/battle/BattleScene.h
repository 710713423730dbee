// The battle scene "BattleMain" (build index 2): the camera, the board with its room and controller,
// the sound player, the lightning effect and the frame-rate setting. The battle screens are added
// over the board by the screens' own builder; until a scene has them, the scene starts a battle of
// the record's mode and level as it loads and frames the whole board.
#pragma once

namespace engine {
class GameObject;
}

namespace content::battle {

// Distance of the battle camera from the board when the scene opens (a 10 × 10 board fits).
inline constexpr float kCameraDistance = 18;
inline constexpr float kCameraFieldOfView = 60;

// Builds the camera, the board root "GameMain" (background, BattleRoom, GameController) and the
// battle's services; returns the board root.
engine::GameObject* BuildBattleBoard();

// How far back the camera must stand to show a board of `columns` whole at the given aspect
// (width / height), never nearer than kCameraDistance.
float CameraDistanceFor(int columns, float aspect);

// Registers the scene "BattleMain" and the battle's templates.
void RegisterBattle();

}  // namespace content::battle
