#include "content/Registration.h"

namespace content {

const std::vector<Area>& Areas() {
  static const std::vector<Area> areas = {};
  return areas;
}

}  // namespace content
