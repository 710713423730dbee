/*
 * Forwards the value to the setting shared by all pinch-zoom input.
 */
#include "app/UICompatibility.h"

#include "app/RBCameraPinchZoom.h"

namespace Zenmoor::Base {

void UICompatibility::SetCompatibility(bool value) { PinchZoomGestures::setUICompatibility(value); }

}  // namespace Zenmoor::Base
