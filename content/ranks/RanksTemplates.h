// The ranking panel's template "_Prefab/_RANKS/Ranks": a dimmed screen, a rounded card with the
// title, a scrolling list of rows (row template "rankItem") with medals for places 1 to 3, and a
// close button.
#pragma once

#include <memory>

namespace engine {
class Sprite;
}

namespace content::ranks {

void RegisterRanksTemplates();
// A medal for place 1, 2 or 3, painted by code.
std::shared_ptr<engine::Sprite> PaintMedal(int place);

}  // namespace content::ranks
