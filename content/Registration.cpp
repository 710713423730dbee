#include "content/Registration.h"

#include "content/scenes/Scenes.h"

namespace content {

const std::vector<Area>& Areas() {
  static const std::vector<Area> areas = {
      &scenes::RegisterAppScenes,
  };
  return areas;
}

}  // namespace content
