#include "app/Sences.h"
#include "content/battle/BattleScene.h"
#include "content/scenes/Scenes.h"
#include "engine/core/Engine.h"

namespace content::scenes {

void RegisterBattleMainWithScreens() {
  // The battle's own registration brings its templates; the scene is then rebuilt with the screens
  // over the board.
  content::battle::RegisterBattle();
  engine::Engine::Current().scenes().Register(Zenmoor::Base::SceneNames::BattleMain,
                                              Zenmoor::Base::SceneNames::BattleMainIndex,
                                              [] { AddBattleScreens(content::battle::BuildBattleBoard()); });
}

}  // namespace content::scenes
