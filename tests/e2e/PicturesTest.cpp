// Remote pictures: the avatar cache and the picture downloads, from a picture server on 127.0.0.1.
#include <gtest/gtest.h>

#include <thread>

#include "app/Cache.h"
#include "app/UIUtil.h"
#include "engine/core/Config.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/net/support/TestHttpsServer.h"

namespace {

// A 3 x 2 PNG: red, green, blue / half-transparent white, black, (10, 20, 30, 40).
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x06\x00"
    "\x00\x00\x9d\x74\x66\x1a\x00\x00\x00\x1c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x0c\x19\xfe\x03\xc9"
    "\xff\xff\x1b\x18\x80\x2c\x2e\x11\x39\x0d\x00\x9c\xca\x0a\xdb\x96\xa5\xac\xff\x00\x00\x00\x00\x49\x45\x4e\x44"
    "\xae\x42\x60\x82",
    85);

// Checks the picture path from bytes to screen: decoding a PNG, downloading it over HTTPS, and
// placing it as a sprite, plus dimming of button trees. The fixture's server picks its reply from
// the requested name and records each request, which lets tests prove that something was or was
// not downloaded. Downloads finish only while the engine is stepped, so tests start a load, run
// frames until a condition holds, and then check the image and the request count.
class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Config::Set("net.ca_file", server.caFile());
    // Both base addresses are set at run time because they depend on the origin the test server
    // got.
    engine::Config::Set(Zenmoor::Base::Cache::kAvatarBaseKey, server.origin() + "/avatar/");
    engine::Config::Set(Zenmoor::Game::Base::UIUtil::kRemoteBaseKey, server.origin());
    // The cache is reached through a static call and is not part of the fixture, so it is emptied
    // to keep request counts independent of other tests.
    Zenmoor::Base::Cache::SpriteCache().clear();
    engine::ui::Canvas::Create("Canvas");
  }
  void TearDown() override { engine::Config::Reset(); }
  engine::ui::Image* NewImage() {
    // Needs the Canvas made in SetUp: the result of Find is used without a check.
    auto* obj = engine::GameObject::Create("Avatar", engine::GameObject::Find("Canvas")->transform());
    obj->AddComponent<engine::ui::RectTransform>();
    return obj->AddComponent<engine::ui::Image>();
  }
  bool RunUntil(const std::function<bool()>& done) {
    // At most 500 rounds with a 10 ms sleep each, about 5 s. The sleep gives the network real
    // time, which stepping the engine alone would not. The condition is tested once more at the
    // end, so success in the last round counts.
    for (int i = 0; i < 500 && !done(); ++i) {
      engine.Step(1 / 60.f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  engine::Engine engine;
  testsupport::TestHttpsServer server{[](const testsupport::RecordedRequest& r) {
    // The reply claims success and a PNG type, so only decoding can reject it. A name with neither
    // word gets the real picture.
    if (r.target.find("broken") != std::string::npos) return testsupport::CannedReply{200, "not a picture", "image/png"};
    if (r.target.find("missing") != std::string::npos) return testsupport::CannedReply{404, "", "text/plain"};
    return testsupport::CannedReply{200, kPng, "image/png"};
  }};
};

}  // namespace

TEST(ImageDecoder, DecodesPicturesAndRefusesWhatIsNot) {
  auto canvas = engine::DecodeImage(kPng);
  ASSERT_TRUE(canvas.has_value());
  EXPECT_EQ(canvas->width(), 3);
  EXPECT_EQ(canvas->height(), 2);
  // Pixel (2, 0) is the blue one, so y counts from the top row. The next check shows that colour
  // values come through unscaled by their alpha of 40.
  EXPECT_EQ(canvas->GetPixel(2, 0), engine::Color::FromBytes(0, 0, 255));
  EXPECT_EQ(canvas->GetPixel(2, 1), engine::Color::FromBytes(10, 20, 30, 40));
  std::string error;
  EXPECT_FALSE(engine::DecodeImage("", &error));
  EXPECT_FALSE(engine::DecodeImage("GIF89a garbage", &error));
  EXPECT_FALSE(error.empty());
  // The picture has 85 bytes and the limit is 16. In the next check the byte limit is ample, so it
  // is the width of 3 against maxSide 2 that refuses it.
  EXPECT_FALSE(engine::DecodeImage(kPng, &error, {.maxBytes = 16}));
  EXPECT_FALSE(engine::DecodeImage(kPng, &error, {.maxBytes = 1 << 20, .maxSide = 2}));
}

TEST_F(Pictures, AvatarsAreDownloadedOnceAndThenComeFromTheCache) {
  using Zenmoor::Base::Cache;
  engine::ui::Image* first = NewImage();
  // A bare name is completed with the configured avatar base, as the recorded target shows.
  Cache::LoadImages(first, "a1.png");
  ASSERT_TRUE(RunUntil([&] { return first->sprite != nullptr; }));
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/avatar/a1.png");
  EXPECT_FLOAT_EQ(first->color().a, 250.0f / 255.0f);
  EXPECT_EQ(first->rectTransform()->sizeDelta(), (engine::Vector2{3, 2}));  // native size
  EXPECT_EQ(first->sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));

  engine::ui::Image* second = NewImage();
  Cache::LoadImages(second, server.origin() + "/avatar/a1.png");  // the same full address
  // Checked before any further frame, so the sprite must have come straight from the cache. The
  // short name and the full address have to lead to the same entry.
  EXPECT_EQ(second->sprite, first->sprite);
  // A few frames give an unwanted second download the chance to show up in the count.
  engine.RunFrames(5);
  EXPECT_EQ(server.requests().size(), 1u);

  // A picture that does not decode, or arrives for an image that is gone, changes nothing.
  engine::ui::Image* third = NewImage();
  Cache::LoadImages(third, "broken.png");
  engine::ui::Image* gone = NewImage();
  Cache::LoadImages(gone, "late.png");
  // Destroyed while its download is still pending, so the reply finds no image to fill.
  engine::Destroy(gone->gameObject());
  // Three requests are a1, broken and late. A recorded request does not mean its reply was
  // handled, hence the extra frames that follow.
  ASSERT_TRUE(RunUntil([&] { return server.requests().size() == 3; }));
  engine.RunFrames(20);
  EXPECT_EQ(third->sprite, nullptr);
  // Entries are keyed by full address; a failed picture must leave none behind.
  EXPECT_EQ(Cache::SpriteCache().count(server.origin() + "/avatar/broken.png"), 0u);
}

TEST_F(Pictures, DownloadsCompleteRelativeAddressesAndHideTheSpinner) {
  using Zenmoor::Game::Base::UIUtil;
  // The leading "../../" is dropped and the rest is joined to the origin, while an address with
  // its own scheme stays as it is.
  EXPECT_EQ(UIUtil::FullAddress("../../img/p.png"), server.origin() + "/img/p.png");
  EXPECT_EQ(UIUtil::FullAddress("http://example.invalid/p.png"), "http://example.invalid/p.png");

  std::shared_ptr<engine::Texture> texture;
  UIUtil::downloadImage("../../img/p.png", [&](std::shared_ptr<engine::Texture> t) { texture = std::move(t); });
  engine::ui::Image* image = NewImage();
  auto* spinner = engine::GameObject::Create("Spinner");
  UIUtil::downloadImage("/img/q.png", image, spinner);
  // The two downloads may finish in either order, so both results are awaited together.
  ASSERT_TRUE(RunUntil([&] { return texture && image->sprite; }));
  EXPECT_EQ(texture->width(), 3);
  EXPECT_FALSE(spinner->activeSelf());

  bool called = false;
  UIUtil::downloadImage("/missing.png", [&](std::shared_ptr<engine::Texture>) { called = true; });
  // Counts the two earlier pictures and the missing one; the 404 reply then gets ten frames to
  // cause a wrong callback.
  ASSERT_TRUE(RunUntil([&] { return server.requests().size() == 3; }));
  engine.RunFrames(10);
  EXPECT_FALSE(called);  // no picture, no callback
  EXPECT_EQ(UIUtil::loadSprite(""), nullptr);
  auto coin = engine::Sprite::Create(nullptr, {0, 0, 1, 1});
  // Registered with the folder prefix but looked up by the bare name. The sprite needs no texture
  // because only its identity is compared.
  UIUtil::RegisterPicture("Textrues/coin", coin);
  EXPECT_EQ(UIUtil::loadSprite("coin"), coin);
}

TEST_F(Pictures, ButtonTreesAreDimmedAndRestoredAtOnce) {
  using Zenmoor::Game::Base::UIUtil;
  engine::ui::Image* root = NewImage();
  auto* child = engine::GameObject::Create("Child", root->transform());
  child->AddComponent<engine::ui::RectTransform>();
  auto* childImage = child->AddComponent<engine::ui::Image>();
  UIUtil::Instance()->ButtonDisable(root->gameObject());
  // The child is checked, not the root, to show that dimming reaches down the tree. No frame runs
  // in between, so the change must be immediate.
  EXPECT_EQ(childImage->color(), (engine::Color{1, 1, 1, 0.5f}));
  UIUtil::Instance()->ButtonRestore(root->gameObject());
  EXPECT_EQ(childImage->color(), engine::Color::white());
  EXPECT_EQ(engine::GameObject::Find("UIUtil"), UIUtil::Instance()->gameObject());
}
