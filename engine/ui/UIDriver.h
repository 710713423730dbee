// The UI's share of the driver: `click {path}` presses and releases a UI control through the event
// system (so a hidden, covered or disabled control does not fire and the reply says why),
// `type {path, text, submit}` types into an input field, and `find` reports a label's text, an
// image's colour, a control's state and the rectangle on screen.
#pragma once

namespace engine::ui {

// Safe to call more than once; the UI's services call it when they start.
void RegisterDriverCommands();

}  // namespace engine::ui
