// The input's share of the driver:
//   tap {x, y}                     press and release at a screen point (pixels, origin bottom-left)
//   drag {from:[x,y], to:[x,y], frames}  press, move over `frames` frames, release
//   key {name}                     press and release a key ("Escape" is the back key)
//   click {path}                   a scene object with a 2D collider, pressed at its place on screen
//                                  as a person would (also "click.scene")
//   screenshot {file}              a PNG of the frame
// and "screen" [x, y] in the reply of find for scene objects the main camera sees.
#pragma once

#include <string>

namespace engine {

class GameObject;

struct SceneClickResult {
  bool clicked = false;
  std::string error;
  GameObject* hit = nullptr;  // what took the press (null: nothing, or the UI)
};

// Presses and releases the pointer over the object's collider (two frames), so that the same
// routing as a person's click decides what gets it. Fails, saying why, when the object is inactive,
// has no collider, is off screen, or something else (the UI, another object) takes the press.
SceneClickResult ClickSceneObject(GameObject& target);

// Registers the commands above; safe to call more than once. "click" is registered only when no
// other module has one (the UI's click should hand scene objects to ClickSceneObject).
void RegisterInputDriverCommands();

}  // namespace engine
