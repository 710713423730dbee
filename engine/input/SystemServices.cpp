/*
 * Wraps SDL's clipboard and URL calls, turning a nonzero SDL result into false plus SDL's error
 * text when the caller passed a string for it.
 */
#include "engine/input/SystemServices.h"

#include <SDL.h>

namespace engine::SystemServices {

namespace {
bool Fail(std::string* error) {
  if (error) *error = SDL_GetError();
  return false;
}
}  // namespace

bool HasClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool SetClipboardText(const std::string& text, std::string* error) {
  return SDL_SetClipboardText(text.c_str()) == 0 || Fail(error);
}

std::string ClipboardText() {
  char* text = SDL_GetClipboardText();
  // Copied before SDL_free releases the buffer; null becomes an empty string.
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

bool OpenURL(const std::string& url, std::string* error) { return SDL_OpenURL(url.c_str()) == 0 || Fail(error); }

}  // namespace engine::SystemServices
