// The screens of "ShootingMain" over the play field: the heads-up display across the top (pause,
// score, best, the coin icon and purse), the three boost buttons at the left edge within a thumb's
// reach and above the player's, the pause panel, the game-over panel, the exchange panel, and the
// two controllers that drive them (UIManager, the main screen, and UIController, the in-game one).
#pragma once

namespace engine {
class GameObject;
}
namespace Zenmoor::Game::Shoot {
class UIController;
class UIManager;
}  // namespace Zenmoor::Game::Shoot

namespace content::shoot {

struct ShootScreens {
  Zenmoor::Game::Shoot::UIManager* manager = nullptr;
  Zenmoor::Game::Shoot::UIController* controller = nullptr;
};

// The scene's "Canvas" with every screen of the game, and the two controllers.
ShootScreens BuildShootScreens();
// Gives the main screen the play field it hides and shows.
void LinkShootScreens(const ShootScreens& screens, engine::GameObject* gameMain);

}  // namespace content::shoot
