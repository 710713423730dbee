// Text input in a browser. SDL has no input method there, so Chinese cannot be typed into the canvas:
// while a field takes text, the page lays an HTML text box over it (web/zenmoor-page.js) and passes
// what the input method composes and commits back as SDL's own text events, so the field reads them
// as on the desktop. The build links SDL's three text-input calls through the wrappers below
// (-Wl,--wrap, cmake/Web.cmake), the one place that knows of the page's box.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>

extern "C" {
void __real_SDL_StartTextInput(void);
void __real_SDL_StopTextInput(void);
void __real_SDL_SetTextInputRect(const SDL_Rect* rect);
}

namespace {

SDL_Rect gArea{0, 0, 0, 0};

// Window pixels to the page: the page knows where the canvas is and how large it is drawn.
EM_JS(void, zm_page_show_text_box, (int x, int y, int w, int h), {
  if (Module["zmTextBox"]) Module["zmTextBox"].show(x, y, w, h);
});
EM_JS(void, zm_page_hide_text_box, (), {
  if (Module["zmTextBox"]) Module["zmTextBox"].hide();
});

void PushText(Uint32 type, const char* utf8) {
  // SDL's text events hold at most 31 bytes: longer text goes in pieces cut between characters.
  std::string text = utf8 ? utf8 : "";
  constexpr std::size_t kMax = sizeof(SDL_TextInputEvent::text) - 1;
  std::size_t at = 0;
  do {
    std::size_t n = std::min(kMax, text.size() - at);
    while (n > 0 && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
    SDL_Event ev{};
    ev.type = type;
    if (type == SDL_TEXTINPUT) {
      std::memcpy(ev.text.text, text.data() + at, n);
    } else {
      std::memcpy(ev.edit.text, text.data() + at, n);
      ev.edit.start = static_cast<Sint32>(n);
    }
    SDL_PushEvent(&ev);
    at += n;
  } while (at < text.size() && type == SDL_TEXTINPUT);
}

}  // namespace

extern "C" {

void __wrap_SDL_SetTextInputRect(const SDL_Rect* rect) {
  if (rect) gArea = *rect;
  __real_SDL_SetTextInputRect(rect);
}

void __wrap_SDL_StartTextInput(void) {
  __real_SDL_StartTextInput();
  zm_page_show_text_box(gArea.x, gArea.y, gArea.w, gArea.h);
}

void __wrap_SDL_StopTextInput(void) {
  zm_page_hide_text_box();
  __real_SDL_StopTextInput();
}

// Called by the page's text box.
EMSCRIPTEN_KEEPALIVE void zm_web_text_commit(const char* utf8) { PushText(SDL_TEXTINPUT, utf8); }
EMSCRIPTEN_KEEPALIVE void zm_web_text_compose(const char* utf8) { PushText(SDL_TEXTEDITING, utf8); }
// An editing key pressed in the text box (Backspace, Enter, arrows...), as an SDL key code.
EMSCRIPTEN_KEEPALIVE void zm_web_text_key(int keycode, int down) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.sym = keycode;
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(keycode);
  SDL_PushEvent(&ev);
}

}  // extern "C"
