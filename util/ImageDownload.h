// Remote pictures by address (avatars and the like), fetched through the engine's HTTP client and
// delivered on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/Texture.h"

namespace Util {

// Nothing for an empty address. Otherwise a GET (the client's cache allowed); on a successful reply
// the body is decoded into a new texture (200 x 200 and transparent when the body is not a picture)
// for the callback. Without a reply the callback is not called.
void AsyncDownloadImage(const std::string& imageUrl, std::function<void(std::shared_ptr<engine::Texture>)> callback);
// The same request; the callback receives the Base64 text of the picture encoded as JPEG (quality
// 75), or nothing without a reply.
void AsyncDownloadImage(const std::string& imageUrl, std::function<void(std::optional<std::string>)> callback);

}  // namespace Util
