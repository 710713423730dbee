#include "content/Content.h"

#include "content/Registration.h"

namespace content {

void RegisterAll() {
  // Each area of the game registers its own scenes and templates; the order fixes nothing.
  for (auto* area : Areas()) area();
}

}  // namespace content
