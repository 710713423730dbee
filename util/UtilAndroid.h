// The Android queries of Util: the API level and the running activity. This build reaches no Android
// runtime, so they read 0 and nothing, as on every platform other than Android.
#pragma once

namespace Util {

// The Android API level (static int field SDK_INT of "android.os.Build$VERSION"), read through the
// platform's native interface and kept in sdkLevel once it is not 0; while it reads 0 (off Android,
// always) the platform is asked again on every call.
int GetSDKLevel();
// The same field read through the object bridge on every call; 0 off Android.
int GetSDKInt();

// An object of the Android runtime; none exists off Android.
class AndroidActivity;
// The app's running activity (static field "currentActivity" of the engine's Android player
// class), on whose UI thread the window calls run; null off Android.
AndroidActivity* currentActivity();

// GetSDKLevel's rule on any source: asks `read` while `sdkLevel` is 0 and keeps what it gives.
template <class Read>
int CachedSdkLevel(int& sdkLevel, Read&& read) {
  if (sdkLevel == 0) sdkLevel = read();
  return sdkLevel;
}

}  // namespace Util
