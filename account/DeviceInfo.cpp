/*
 * Gathers device facts from system files and calls, falling back step by step when a source yields
 * nothing. The identifier and the combined text are worked out on first use and kept in
 * function-local statics, so later calls return the same values until ResetDeviceInfo clears both.
 */
#include "account/DeviceInfo.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "util/UtilAndroid.h"

namespace Util {
namespace {

std::optional<std::string>& cachedId() {
  static std::optional<std::string> id;
  return id;
}
std::optional<std::string>& cachedText() {
  static std::optional<std::string> text;
  return text;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  std::size_t start = s.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : s.substr(start);
}

// A file that cannot be opened and one with a blank first line both give an empty string, so
// callers test only for empty.
std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return Trim(line);
}

std::string RandomHex() {
  std::random_device rd;
  std::string hex;
  const char* digits = "0123456789abcdef";
  // Each digit takes four random bits, so 32 digits hold 128 bits, the same form as a machine-id.
  for (int i = 0; i < 32; ++i) hex += digits[rd() & 15];
  return hex;
}

std::string DataDir() {
  engine::Engine* e = engine::Engine::TryCurrent();
  return e ? e->options().dataDir : std::string();
}

}  // namespace

std::string GetDeviceUniqueIdentifier() {
  if (cachedId()) return *cachedId();
  std::string id = ReadLine("/etc/machine-id");
  if (id.empty()) {
    std::string dir = DataDir();
    if (!dir.empty()) {
      std::filesystem::path file = std::filesystem::path(dir) / "device-id";
      id = ReadLine(file.string());
      if (id.empty()) {
        id = RandomHex();
        // The error is left to the stream test below: without the folder the file cannot open
        // either.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::ofstream out(file, std::ios::trunc);
        out << id << '\n';
        if (!out) engine::Debug::LogError("the device identifier could not be kept in " + file.string());
      }
    } else {
      id = RandomHex();
    }
  }
  // A random identifier is cached even when it could not be stored, so it holds for the run.
  cachedId() = id;
  return id;
}

std::string MakeDeviceText(const std::string& model, const std::string& name, int level) {
  std::string text = model + "-" + name + "-" + std::to_string(level);
  if (text.size() > 30) {
    // The limit counts bytes, and text[cut] is the first byte dropped. A three-byte character at
    // bytes 29 to 31 moves the cut from 30 back to 29, which drops it whole.
    std::size_t cut = 30;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

std::string GetDeviceModel() {
  std::string model = ReadLine("/sys/devices/virtual/dmi/id/product_name");
  utsname uts{};
  if (model.empty() && uname(&uts) == 0) model = uts.machine;
  return model;
}

std::string GetDeviceName() {
  // Zeroed, with the last byte held back, so a truncated name still ends in a null.
  char host[256] = {};
  return gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
}

std::string GetDeviceText() {
  if (cachedText()) return *cachedText();
  cachedText() = MakeDeviceText(GetDeviceModel(), GetDeviceName(), GetSDKLevel());
  return *cachedText();
}

void ResetDeviceInfo() {
  cachedId().reset();
  cachedText().reset();
}

}  // namespace Util
