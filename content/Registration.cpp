#include "content/Registration.h"

#include "content/app/AppShell.h"
#include "content/scenes/Scenes.h"

namespace content {

const std::vector<Area>& Areas() {
  static const std::vector<Area> areas = {
      &scenes::RegisterAppScenes,
      &app::RegisterAppShell,
      &scenes::RegisterBattleScreenTemplates,
  };
  return areas;
}

}  // namespace content
