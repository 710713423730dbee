/*
 * Downloads a picture and hands it to a callback as a texture or as Base64 JPEG text. Both
 * overloads send the request through Fetch and turn the reply's body into pixels with Decode; they
 * differ in the output and in how a failed request is reported.
 */
#include "util/ImageDownload.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ImageCodec.h"

namespace Util {
namespace {

constexpr int kPlaceholderSide = 200;

void Fetch(const std::string& url, std::function<void(const engine::net::HttpResult&)> done) {
  engine::net::HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.allowCache = true;
  // The client's callback also receives the request, which this wrapper drops.
  engine::net::HttpClient::Get().Send(std::move(request),
                                      [done = std::move(done)](const engine::net::HttpRequest&,
                                                               const engine::net::HttpResult& result) { done(result); });
}

// The picture of a reply; the transparent placeholder when the body is not a picture.
engine::PixelCanvas Decode(const std::string& url, const std::string& body) {
  if (auto picture = engine::net::DecodeImage(body)) return std::move(*picture);
  engine::Debug::LogWarning("the picture at " + url + " could not be decoded");
  return engine::PixelCanvas(kPlaceholderSide, kPlaceholderSide);
}

}  // namespace

void AsyncDownloadImage(const std::string& imageUrl, std::function<void(std::shared_ptr<engine::Texture>)> callback) {
  if (imageUrl.empty()) return;
  // The address is captured by value so that the callback owns it for Decode's warning.
  Fetch(imageUrl, [imageUrl, callback = std::move(callback)](const engine::net::HttpResult& result) {
    // A failed request ends silently here, unlike in the text overload, so a caller must not wait
    // for the callback.
    if (!result.ok()) return;
    auto texture = engine::Texture::Create(Decode(imageUrl, result.response->body));
    if (callback) callback(std::move(texture));
  });
}

void AsyncDownloadImage(const std::string& imageUrl, std::function<void(std::optional<std::string>)> callback) {
  if (imageUrl.empty()) return;
  Fetch(imageUrl, [imageUrl, callback = std::move(callback)](const engine::net::HttpResult& result) {
    // Checked first, since without a callback the decoding and encoding would be wasted.
    if (!callback) return;
    if (!result.ok()) {
      callback(std::nullopt);
      return;
    }
    // An undecodable body still gives text here, that of the encoded placeholder.
    auto jpeg = engine::net::EncodeJpeg(Decode(imageUrl, result.response->body), 75);
    if (jpeg.empty()) {
      callback(std::nullopt);
      return;
    }
    callback(engine::net::Base64(jpeg));
  });
}

}  // namespace Util
