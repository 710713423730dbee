#include "util/UtilAndroid.h"

namespace Util {

namespace {
// What the platform answers for Build.VERSION.SDK_INT: no Android runtime here, so 0.
int PlatformSdkInt() { return 0; }

int& sdkLevel() {
  static int level = 0;
  return level;
}
}  // namespace

int GetSDKLevel() { return CachedSdkLevel(sdkLevel(), PlatformSdkInt); }

int GetSDKInt() { return PlatformSdkInt(); }

AndroidActivity* currentActivity() { return nullptr; }

}  // namespace Util
