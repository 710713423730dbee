// The app's own scenes: the start-up loader, the title scene, the transit scene, the winner and guide
// scenes, and the progress overlays' templates; plus the battle scene's screens, which the battle
// scene builder adds over its board.
#pragma once

namespace engine {
class Transform;
}

namespace content::scenes {

// Registers "Start" (0), "MainHome" (1), "ClearScene" (3), "BigWinner" (4), "Guide" (5) and the
// templates "Prefab/_BASE/MessageLoading", "_Prefab/GameLoading", "Prefab/_BASE/AdText".
void RegisterAppScenes();

}  // namespace content::scenes

namespace engine {
class GameObject;
}

namespace content::scenes {

// Adds the battle scene's screens over its board: the scene's "Canvas" (created when missing), the
// home, in-battle, pause and game-over panels, and the UIController bound to them. `gameMain` is the
// root of the board and its room (hidden away while the home panel shows).
void AddBattleScreens(engine::GameObject* gameMain);
// Registers "BattleMain" (2): the battle's board with the screens over it. Runs after the battle's
// own registration, whose scene it replaces.
void RegisterBattleMainWithScreens();
// Registers the guide's template "Prefab/_Battle/GuideController".
void RegisterBattleScreenTemplates();

}  // namespace content::scenes
