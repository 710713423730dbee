/*
 * Downloads images through a real HTTPS server run inside the test and checks both forms of
 * Util::AsyncDownloadImage. The fixture builds one small JPEG in memory, serves it at one path, an
 * HTML page at another, and answers 404 elsewhere. Each test starts a download, then drives the
 * engine until it is idle, because the callbacks deliver their results through captured locals.
 * The callback's parameter type selects the texture form or the Base64 text form.
 */
#include "util/ImageDownload.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "engine/core/Config.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ImageCodec.h"
#include "tests/engine/net/support/RunUntilIdle.h"
#include "tests/engine/net/support/TestHttpsServer.h"

namespace {

std::string JpegOf(int w, int h, engine::Color c) {
  auto bytes = engine::net::EncodeJpeg(engine::PixelCanvas(w, h, c));
  return std::string(bytes.begin(), bytes.end());
}

class ImageDownloadTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  // Declared before the server, whose handler reads it through this: it exists before the first
  // request and outlives the server at teardown.
  std::string picture = JpegOf(32, 16, engine::Color(1, 0, 0, 1));
  testsupport::TestHttpsServer server{[this](const testsupport::RecordedRequest& r) {
    if (r.target == "/avatar.jpg") return testsupport::CannedReply{200, picture, "image/jpeg"};
    if (r.target == "/page.html") return testsupport::CannedReply{200, "<html></html>", "text/html"};
    return testsupport::CannedReply{404, "", "text/plain"};
  }};

  void SetUp() override { engine::Config::Set("net.ca_file", server.caFile()); }
  void TearDown() override { engine::Config::Reset(); }

  void RunUntilIdle() { testsupport::RunUntilIdle(engine); }
};

TEST_F(ImageDownloadTest, PictureBecomesATextureOfItsOwnSize) {
  std::shared_ptr<engine::Texture> got;
  Util::AsyncDownloadImage(server.origin() + "/avatar.jpg", [&](std::shared_ptr<engine::Texture> t) { got = t; });
  RunUntilIdle();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width(), 32);
  EXPECT_EQ(got->height(), 16);
  // JPEG is lossy, so pure red is checked with a margin rather than for equality.
  engine::Color c = got->pixels().GetPixel(10, 8);
  EXPECT_GT(c.r, 0.9f);
  EXPECT_LT(c.g, 0.1f);

  std::shared_ptr<engine::Texture> placeholder;
  // A successful reply that is no picture still calls back, with a 200 x 200 texture.
  Util::AsyncDownloadImage(server.origin() + "/page.html", [&](std::shared_ptr<engine::Texture> t) { placeholder = t; });
  RunUntilIdle();
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->width(), 200);
  EXPECT_EQ(placeholder->height(), 200);
}

TEST_F(ImageDownloadTest, TextVariantGivesBase64JpegOrNothing) {
  std::optional<std::string> text;
  int calls = 0;
  Util::AsyncDownloadImage(server.origin() + "/avatar.jpg", [&](std::optional<std::string> t) {
    ++calls;
    text = t;
  });
  RunUntilIdle();
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(text);
  std::string raw(text->size(), '\0');
  // EVP_DecodeBlock turns every 4 characters into 3 bytes and counts padding as zero bytes, so raw
  // can end in up to two zeros after the JPEG data. It returns -1 on bad input, hence the check
  // before the cast to size_t.
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                          reinterpret_cast<const unsigned char*>(text->data()), static_cast<int>(text->size()));
  ASSERT_GT(n, 0);
  raw.resize(static_cast<size_t>(n));
  auto decoded = engine::net::DecodeImage(raw);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 32);

  // Starting from a value other than nullopt proves that the callback ran on the 404. The texture
  // form stays silent for the same reply.
  std::optional<std::string> missing = "unset";
  Util::AsyncDownloadImage(server.origin() + "/gone.jpg", [&](std::optional<std::string> t) { missing = t; });
  bool textureCalled = false;
  Util::AsyncDownloadImage(server.origin() + "/gone.jpg", [&](std::shared_ptr<engine::Texture>) { textureCalled = true; });
  RunUntilIdle();
  EXPECT_EQ(missing, std::nullopt);
  EXPECT_FALSE(textureCalled);

  Util::AsyncDownloadImage("", [&](std::optional<std::string>) { FAIL() << "no request for an empty address"; });
  // Read straight after the call, with no loop run in between, so a queued request would still be
  // counted.
  EXPECT_EQ(engine::net::HttpClient::Get().pending(), 0u);
}

}  // namespace
