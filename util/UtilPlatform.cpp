// The parts of Util that reach the platform: scenes, the camera, the clipboard and the mail link.
#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/SystemServices.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "util/Util.h"

namespace Util {

namespace {
// Holds the clipboard while the system's is out of reach (headless runs, tests).
std::string& LocalClipboard() {
  // Built on the first call and kept until the program ends, so CopyToClipboard and ClipboardText
  // share one string.
  static std::string text;
  return text;
}

bool IsMailLocalChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '%' || c == '+' || c == '-';
}
bool IsMailDomainChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

std::string PercentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Reading bytes as unsigned keeps c >> 4 within 0 to 15, a valid index into hex. A space (0x20)
  // becomes %20, and a multi-byte character gives one escape per byte.
  for (unsigned char c : text) {
    bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
}  // namespace

void Refresh() { engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex); }

void SetCameraSize(float defaultSize, float xSize) {
  engine::Camera* camera = engine::Camera::main();
  int width = engine::Screen::width();
  if (!camera || width <= 0) return;
  // Integer division drops the fraction: 1080 by 1920 gives 1 and takes defaultSize, while 1080 by
  // 2400 gives 2 and takes xSize. The width check above also prevents division by zero.
  int ratio = engine::Screen::height() / width;
  camera->orthographicSize = ratio < 2 ? defaultSize : xSize;
}

bool CopyToClipboard(std::string_view s) {
  std::string text(s);
  if (!engine::SystemServices::HasClipboard()) {
    LocalClipboard() = text;
    return true;
  }
  std::string error;
  if (!engine::SystemServices::SetClipboardText(text, &error)) {
    engine::Debug::LogError("CopyToClipboard failed: " + error);
    return false;
  }
  // Updated only once the system has accepted the text, so a failed copy leaves the previous local
  // text in place.
  LocalClipboard() = text;
  return true;
}

std::string ClipboardText() {
  if (!engine::SystemServices::HasClipboard()) return LocalClipboard();
  return engine::SystemServices::ClipboardText();
}

void DeclareConfiguration() {
  engine::Config::Declare(kFeedbackMailConfigKey, "\"feedback@localhost\"",
                          "the address the feedback mail link opens the mail composer on");
}

// Splits at the first '@'; a second one lands in the domain, whose character check rejects it. The
// address enters the link unescaped, so these checks also keep out '?', '&' and spaces, which
// would change the link's structure. The subject may hold anything, as it is percent-encoded.
std::optional<std::string> BuildMailLink(std::string_view address, std::string_view subject) {
  size_t at = address.find('@');
  // Requires at least one character on each side of the '@', so front() and back() below never see
  // an empty domain.
  if (at == std::string_view::npos || at == 0 || at + 1 >= address.size()) return std::nullopt;
  std::string_view local = address.substr(0, at);
  std::string_view domain = address.substr(at + 1);
  for (char c : local) {
    if (!IsMailLocalChar(c)) return std::nullopt;
  }
  for (char c : domain) {
    if (!IsMailDomainChar(c)) return std::nullopt;
  }
  if (domain.front() == '.' || domain.back() == '.' || domain.front() == '-') return std::nullopt;
  return "mailto:" + std::string(address) + "?subject=" + PercentEncode(subject);
}

bool OpenEmail() {
  // Declares the key before it is read, so callers need no setup call of their own.
  DeclareConfiguration();
  std::string address = engine::Config::GetString(kFeedbackMailConfigKey);
  auto link = BuildMailLink(address, engine::Application::productName());
  if (!link) {
    engine::Debug::LogError("OpenEmail: the configured feedback mail address is not usable");
    return false;
  }
  // Checked after the link is built, so a headless run still fails on an unusable address;
  // otherwise it logs the link and reports success.
  if (engine::Application::isHeadless()) {
    engine::Debug::Log("OpenEmail (headless, not opened): " + *link);
    return true;
  }
  std::string error;
  if (!engine::SystemServices::OpenURL(*link, &error)) {
    engine::Debug::LogError("OpenEmail failed: " + error);
    return false;
  }
  return true;
}

}  // namespace Util
