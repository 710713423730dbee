// The browser's frame loop: the page calls back once per display frame (requestAnimationFrame), so the
// program returns from main and the engine lives on the heap. Built for the browser only.
#pragma once

#include <functional>
#include <memory>

namespace engine {

class Engine;

// Opens the window on the page's canvas and steps `engine` once per display frame, paced by the
// browser, until the game quits; then calls `onQuit` (after the last frame, outside it). Takes
// ownership of the engine.
bool RunInBrowser(std::unique_ptr<Engine> engine, std::function<void(Engine&)> onQuit);
// The engine RunInBrowser runs (null before it starts and after the game quit).
Engine* BrowserEngine();

}  // namespace engine
