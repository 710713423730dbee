#include "app/RBCameraPinchZoom.h"

namespace Zenmoor::Base {

// The engine has no pointer module in this build yet: no input reaches the camera.
PinchZoomInput CurrentPinchZoomInput() { return {}; }

}  // namespace Zenmoor::Base
