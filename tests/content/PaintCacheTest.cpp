// Painted pictures are made once per engine and shared by every screen built after, and they go
// with the engine that painted them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/BattleGameUser.h"
#include "content/Content.h"
#include "content/art/PaintCache.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "tests/app/PrefsFolder.h"

namespace {

using content::art::ArtKey;
using content::art::PaintCache;
using Zenmoor::Game::Battle::GameUser;

// Every sprite shown by an image of the scene, in creation order.
std::vector<std::shared_ptr<engine::Sprite>> ShownSprites() {
  // Objects are not tested for being active, so pictures on hidden panels are included; images
  // without a sprite are skipped. The pointers compare by address, so two equal lists mean the
  // very same sprites in the same order.
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  for (const auto& obj : engine::Engine::Current().objects()) {
    if (auto* image = obj->GetComponent<engine::ui::Image>(); image && image->sprite) sprites.push_back(image->sprite);
  }
  return sprites;
}

// The fixture holds no engine, because the engine's lifetime is part of what is tested: each test
// creates its own before calling Open, which works on the current one. The settings folder is a
// member and so outlives those local engines.
class PaintCacheScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefs_.opened());
    GameUser::ForgetUser();
    GameUser::replay = false;
  }
  // The scene's name is checked after two frames, so a load that did not take effect fails here
  // and not in some later comparison.
  void Open(const char* scene) {
    engine::SceneManager::LoadScene(scene);
    engine::Engine::Current().RunFrames(2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, scene);
  }
  apptest::PrefsFolder prefs_;
};

TEST_F(PaintCacheScenes, ABattleSceneBuiltAgainPaintsNothingAndShowsTheSamePictures) {
  engine::Engine engine;
  content::RegisterAll();
  Open("BattleMain");
  EXPECT_GT(PaintCache::Get().paintCount(), 10u) << "the home panel's art comes from the cache";
  // The list also keeps the first sprites alive across the scene change. A newly painted sprite
  // can therefore not land at a freed address and pass for the old one.
  const auto first = ShownSprites();
  ASSERT_FALSE(first.empty());
  Open("MainHome");
  // The count is taken once both scenes have been painted, so from here on neither may add to it.
  const size_t painted = PaintCache::Get().paintCount();

  Open("BattleMain");
  EXPECT_EQ(PaintCache::Get().paintCount(), painted) << "the battle scene was built again, its art painted again";
  EXPECT_EQ(ShownSprites(), first) << "the rebuilt scene shows the very sprites of the first build";
  Open("MainHome");
  EXPECT_EQ(PaintCache::Get().paintCount(), painted) << "coming back home painted the title again";
}

TEST_F(PaintCacheScenes, PicturesGoWithTheEngineThatPaintedThem) {
  // A weak pointer watches the sprite without keeping it alive. The local list goes at the end of
  // the block, before the engine, since locals are destroyed in reverse order.
  std::weak_ptr<engine::Sprite> panel;
  {
    engine::Engine engine;
    content::RegisterAll();
    Open("BattleMain");
    auto sprites = ShownSprites();
    ASSERT_FALSE(sprites.empty());
    panel = sprites.front();
  }
  EXPECT_TRUE(panel.expired()) << "a painted sprite outlived its engine";

  engine::Engine next;
  content::RegisterAll();
  // The count is read before any scene is opened, so it would show pictures or numbers carried
  // over from the first engine.
  EXPECT_EQ(PaintCache::Get().paintCount(), 0u);
  Open("BattleMain");
  EXPECT_GT(PaintCache::Get().paintCount(), 0u) << "a new engine paints its own pictures";
}

TEST(PaintCacheTest, OnePaintPerKeyAndDistinctPicturesForDistinctKeys) {
  engine::Engine engine;
  PaintCache& cache = PaintCache::Get();
  // This counts calls of the painter, independently of the cache's own paintCount. The painter's
  // canvases are all alike, so only pointers and counts can tell a reused picture from a new one.
  int paints = 0;
  auto paint = [&] {
    ++paints;
    return engine::PixelCanvas(4, 4);
  };
  const auto& a = cache.Canvas(ArtKey("panel").Add(4).Add(engine::Color::white()), paint);
  const auto& again = cache.Canvas(ArtKey("panel").Add(4).Add(engine::Color::white()), paint);
  EXPECT_EQ(a, again);
  EXPECT_EQ(paints, 1);
  const auto& other = cache.Canvas(ArtKey("panel").Add(4).Add(engine::Color::black()), paint);
  EXPECT_NE(other, a);
  EXPECT_EQ(paints, 2);
  // The key is the one already used for a canvas, yet the painter must run again, because a canvas
  // entry cannot serve as a texture.
  const auto& texture = cache.Texture(ArtKey("panel").Add(4).Add(engine::Color::white()), paint);
  EXPECT_EQ(paints, 3) << "textures and sprites are kept apart";
  EXPECT_EQ(cache.Texture(ArtKey("panel").Add(4).Add(engine::Color::white()), paint), texture);
  // The three paints are the white canvas, the black canvas and the white texture; the two
  // repeated requests added none.
  EXPECT_EQ(cache.paintCount(), 3u);
}

TEST(PaintCacheTest, PaintingMayAskForOtherPictures) {
  engine::Engine engine;
  PaintCache& cache = PaintCache::Get();
  std::vector<std::shared_ptr<engine::Sprite>> inner;
  // The painter calls back into the cache 64 times before its own result exists, so the cache may
  // not rely on a position in its table that was found before painting.
  const auto& outer = cache.Sprite(ArtKey("outer"), [&] {
    // Enough new keys to make the table grow while the outer entry is being filled.
    for (int i = 0; i < 64; ++i) inner.push_back(cache.Canvas(ArtKey("inner").Add(i), [] { return engine::PixelCanvas(2, 2); }));
    return engine::Sprite::FromCanvas(engine::PixelCanvas(3, 3));
  });
  ASSERT_NE(outer, nullptr);
  // These painters would give a null sprite and a smaller canvas. Getting the earlier pointers
  // back shows that the entries survived the growth and that their results were not used.
  EXPECT_EQ(cache.Sprite(ArtKey("outer"), [] { return std::shared_ptr<engine::Sprite>(); }), outer);
  EXPECT_EQ(cache.Canvas(ArtKey("inner").Add(5), [] { return engine::PixelCanvas(1, 1); }), inner[5]);
}

TEST(ArtKeyTest, KeysTellApartEveryValueTheyAreMadeOf) {
  // The two bodies differ on purpose: a linker may merge identical functions, which would give
  // both the same address. The unary plus below turns each lambda into a plain function pointer.
  auto paintA = [](engine::PixelCanvas&) {};
  auto paintB = [](engine::PixelCanvas& c) { c.Clear(); };
  struct Case {
    const char* what;
    std::string a, b;
  };
  // Each pair would collide under a careless encoding. The float 1.0000001f prints as 1 with six
  // digits, 12 reads like 1 followed by 2 when nothing separates them, and "a|b" looks like two
  // texts if the separator is not escaped or the length not recorded.
  const Case cases[] = {
      {"kind", ArtKey("pill").Add(4).str(), ArtKey("panel").Add(4).str()},
      {"close floats", ArtKey("k").Add(1.0f).str(), ArtKey("k").Add(1.0000001f).str()},
      {"int and its neighbour", ArtKey("k").Add(12).str(), ArtKey("k").Add(1).Add(2).str()},
      {"colour channel", ArtKey("k").Add(engine::Color(1, 0, 0, 1)).str(),
       ArtKey("k").Add(engine::Color(1, 0, 0, 0.99f)).str()},
      {"text holding the separator", ArtKey("k").Add(std::string_view("a|b")).str(),
       ArtKey("k").Add(std::string_view("a")).Add(std::string_view("b")).str()},
      {"painting function", ArtKey("k").Add(+paintA).str(), ArtKey("k").Add(+paintB).str()},
      {"order of values", ArtKey("k").Add(1).Add(2).str(), ArtKey("k").Add(2).Add(1).str()},
  };
  for (const Case& c : cases) EXPECT_NE(c.a, c.b) << c.what;
  // Equal input must give equal keys as well; a key that was different every time would pass all
  // the cases above and never find a stored picture.
  EXPECT_EQ(ArtKey("k").Add(0.1f).Add(engine::Color::white()).str(),
            ArtKey("k").Add(0.1f).Add(engine::Color::white()).str());
}

}  // namespace
