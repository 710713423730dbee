// The app shell's object templates: the busy overlay "_Prefab/Loading", the message toast
// "_Prefab/Show", the app controller "_Prefab/App" and the quit dialog "_Prefab/AppQuit".
#pragma once

namespace content::app {

void RegisterAppShell();

}  // namespace content::app
