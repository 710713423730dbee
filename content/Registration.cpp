/*
 * Holds the table of registration functions that content::RegisterAll walks; a new area needs its
 * header included and one entry here.
 */
#include "content/Registration.h"

#include "content/app/AppShell.h"
#include "content/battle/BattleScene.h"
#include "content/battle/PowerTemplates.h"
#include "content/dialogs/DialogTemplates.h"
#include "content/ranks/RanksTemplates.h"
#include "content/scenes/Scenes.h"
#include "content/shoot/ShootScene.h"

namespace content {

const std::vector<Area>& Areas() {
  // Built on the first call and kept until the process ends, so the returned reference stays valid
  // between calls.
  static const std::vector<Area> areas = {
      &scenes::RegisterAppScenes,
      &battle::RegisterBattle,
      &battle::RegisterPowerTemplates,
      &app::RegisterAppShell,
      &scenes::RegisterBattleScreenTemplates,
      &scenes::RegisterBattleMainWithScreens,
      &ranks::RegisterRanksTemplates,
      &dialogs::RegisterDialogTemplates,
      &shoot::RegisterShoot,
  };
  return areas;
}

}  // namespace content
