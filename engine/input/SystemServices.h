// The desktop's services beside the window: the clipboard and opening a link in the user's own
// programs (a mail link opens the mail composer). Desktop builds use SDL's; a platform without
// them gives a variant of this file.
#pragma once

#include <string>

namespace engine::SystemServices {

// Whether the system clipboard is reachable (its video system runs; not in headless runs).
bool HasClipboard();
// Puts `text` on the system clipboard; false with `error` set when the system refuses it.
bool SetClipboardText(const std::string& text, std::string* error = nullptr);
// The system clipboard's text ("" when it holds none).
std::string ClipboardText();
// Opens `url` with the program the system has for it; false with `error` set when it cannot.
bool OpenURL(const std::string& url, std::string* error = nullptr);

}  // namespace engine::SystemServices
