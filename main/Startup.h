// The game program's start-up and loops, between the command line and the engine.
#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace zenmoor {

// Declares every configuration key with its default value.
void DeclareConfiguration();
// Opens the stored settings and starts the engine services (rendering, sound, network).
bool StartServices(engine::Engine& engine, bool headless);
void StopServices(engine::Engine& engine);
// Loads the scene of build index 0 (the start-up scene).
void LoadFirstScene();
// Tells the player once, through the toast in the first frame that has a canvas, what start-up found wrong with the stored progress.
void ShowStartNotices(engine::Engine& engine);
// Runs fixed-step frames until the game quits or `frames` have run (-1: no limit).
void RunHeadless(engine::Engine& engine, long long frames);
// Runs the window's loop at the target frame rate; returns the exit code.
int RunWindowed(engine::Engine& engine, long long frames);
bool Screenshot(const std::string& path);
bool WriteText(const std::string& path, const std::string& text);

}  // namespace zenmoor
