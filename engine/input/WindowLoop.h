// The game's window: opening it, its frame loop and its events.
#pragma once

#include <string>

namespace engine {

class Engine;

struct WindowOptions {
  std::string title = "Zenmoor";
  // 0: 9:16 portrait sized to most of the display's height.
  int width = 0;
  int height = 0;
};

// Opens the window (resizable; the picture keeps 9:16 and is letter-boxed) and runs frames paced at
// Application::targetFrameRate (-1 or 0: as fast as they come) until the game quits, the window is
// closed or `frames` frames have run (-1: no limit). Returns 0, or 1 when no window can be opened.
int RunWindowed(Engine& engine, long long frames = -1, const WindowOptions& options = {});

// Takes the window's pending events: input to the input system, closing the window to a quit,
// minimising and restoring to OnApplicationPause(true / false).
void PumpWindowEvents(Engine& engine);

}  // namespace engine
