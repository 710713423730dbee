// Request signatures as both the game and its server compute them: the signed pairs ordered by key,
// written "key=value&", followed by "key=" and the shared signing key, digested with MD5 and written
// as 32 upper-case hexadecimal digits. Pure: no engine and no configuration, so that the game server
// links this alone.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Util {

// The signature of `pairs` (std::map keeps them in key order) with an explicit signing key.
std::string GetAppSign(const std::map<std::string, std::string>& pairs, std::string_view signingKey);

}  // namespace Util
