/*
 * Gives the request signatures their key from the configuration, and wraps the MD5 digest in its
 * two letter cases. The short GetAppSign reads the key anew for each signature.
 */
#include "account/AppSign.h"

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/net/digest/Md5.h"

namespace Util {

std::string GetAppSign(const std::map<std::string, std::string>& pairs) {
  return GetAppSign(pairs, Constant::SigningKey());
}

std::string GetMD5(std::string_view text) { return engine::net::Md5Hex(text, true); }
std::string GetMD5Pwd(std::string_view text) { return engine::net::Md5Hex(text, false); }

}  // namespace Util

namespace Constant {

void DeclareSigningKey() {
  // The initializer of a local static runs once, so repeated calls declare the setting a single
  // time.
  static const bool declared = [] {
    engine::Config::Declare("server.sign_key", "\"\"",
                            "request-signing key shared with the game server (32 lower-case hex digits)",
                            /*secret=*/true);
    return true;
  }();
  (void)declared;
}

std::string SigningKey() {
  DeclareSigningKey();
  std::string key = engine::Config::GetString("server.sign_key");
  if (key.empty()) {
    // Limits the warning to the first call that finds no key.
    static bool warned = false;
    if (!warned) engine::Debug::LogWarning("server.sign_key is not set: the game server will refuse signed requests");
    warned = true;
  }
  return key;
}

}  // namespace Constant
