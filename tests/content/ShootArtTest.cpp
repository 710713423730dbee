// The shooter's painted pictures have the world sizes the game is built around, the tinted ones are
// grey, the characters are ready to play and every synthesised sound is there and does not clip.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/shoot/ShootArt.h"
#include "content/shoot/ShootSounds.h"
#include "engine/core/Engine.h"
#include "engine/render/Texture.h"

namespace {

using content::shoot::ShootArt;
using content::shoot::ShootSounds;
using content::shoot::SpritePtr;
namespace Sizes = content::shoot::Sizes;
using engine::Vector2;

// The sprite's world size matches, to within one of its pixels.
void ExpectSize(const SpritePtr& sprite, float width, float height, const char* what) {
  // A failed ASSERT ends this helper only, so the calling test goes on to the next picture.
  // Multiplying by the pixels per unit turns the difference into pixels: at 100 per unit, 0.01
  // world units is the most allowed.
  ASSERT_TRUE(sprite) << what;
  ASSERT_TRUE(sprite->texture()) << what;
  float ppu = sprite->pixelsPerUnit();
  EXPECT_NEAR(sprite->size().x * ppu, width * ppu, 1.0f) << what << " width";
  EXPECT_NEAR(sprite->size().y * ppu, height * ppu, 1.0f) << what << " height";
}

// The result is positive when o, a, b turn left, negative when they turn right and 0 when they lie
// on one line: (0,0), (1,0), (0,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
// Each segment must have its ends strictly on opposite sides of the other. A zero fails the strict
// comparisons, so segments that only touch or lie on one line do not count as crossing.
bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}
// The modulo adds the closing edge from the last corner to the first. With four corners only the
// edge pairs 0 and 2, and 1 and 3, are tested; with three all edges are neighbours, so the result
// is false.
bool SelfCrossing(const std::vector<Vector2>& poly) {
  size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a corner
      if (SegmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) return true;
    }
  }
  return false;
}

TEST(ShootArt, EverySpriteHasItsWorldSize) {
  engine::Engine engine;
  auto& art = ShootArt::Get();
  ExpectSize(art.ball(), Sizes::kBallPicture, Sizes::kBallPicture, "ball");
  // For the bullet, the missile and the gun only the height is set by a constant, so it is checked
  // alone. Dividing 1 by the pixels per unit gives a tolerance of one pixel in world units.
  EXPECT_NEAR(art.bullet()->size().y, Sizes::kBullet, 1 / art.bullet()->pixelsPerUnit()) << "bullet height";
  EXPECT_LT(art.bullet()->size().x, art.bullet()->size().y / 2) << "the bullet is an elongated bolt";
  ExpectSize(art.coin(), Sizes::kCoin, Sizes::kCoin, "coin");
  ExpectSize(art.hiddenGunsItem(), Sizes::kItem, Sizes::kItem, "hidden guns item");
  ExpectSize(art.missileItem(), Sizes::kItem, Sizes::kItem, "missile item");
  ExpectSize(art.bombItem(), Sizes::kItem, Sizes::kItem, "bomb item");
  ExpectSize(art.laserItem(), Sizes::kItem, Sizes::kItem, "laser item");
  EXPECT_NEAR(art.missile()->size().y, Sizes::kMissileHeight, 1 / art.missile()->pixelsPerUnit()) << "missile";
  ExpectSize(art.bomb(), Sizes::kBomb, Sizes::kBomb, "bomb");
  ExpectSize(art.laser(), 1.0f, Sizes::kLaserHeight, "laser");
  EXPECT_NEAR(art.gun()->size().y, Sizes::kGunHeight, 1 / art.gun()->pixelsPerUnit()) << "gun";
  ASSERT_TRUE(art.spark());
  EXPECT_NEAR(art.spark()->size().x, 0.4f, 0.05f);
  ExpectSize(art.backdrop(), 1.0f, 16.0f, "backdrop");
  // The beam and the gun stand on their foot.
  EXPECT_EQ(art.laser()->pivot(), (Vector2{0.5f, 0.0f}));
  EXPECT_EQ(art.gun()->pivot(), (Vector2{0.5f, 0.0f}));
  // Painted once: the accessor gives the same sprite again.
  EXPECT_EQ(art.ball().get(), ShootArt::Get().ball().get());
}

TEST(ShootArt, TheBallIsGreySoItsTintGivesItsColour) {
  engine::Engine engine;
  const auto& pixels = ShootArt::Get().ball()->texture()->pixels();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels.GetPixel(0, 0).a, 0.0f) << "the corner is transparent";
  int painted = 0, coloured = 0;
  const auto& bytes = pixels.pixels();
  // Pixels are four bytes each, with alpha last. Fully transparent ones are skipped because their
  // colour is never seen; the rest are grey when red, green and blue are equal.
  for (size_t i = 0; i < bytes.size(); i += 4) {
    if (bytes[i + 3] == 0) continue;
    ++painted;
    if (bytes[i] != bytes[i + 1] || bytes[i + 1] != bytes[i + 2]) ++coloured;
  }
  // The bytes divided by 4 give the pixels, and a third of those must be painted: a picture of 64
  // by 64 has 4096, so at least 1366.
  EXPECT_GT(painted, static_cast<int>(bytes.size() / 4 / 3)) << "the ball fills its picture";
  EXPECT_EQ(coloured, 0) << "pixels that are not grey";
}

TEST(ShootArt, CharactersAreReadyToPlay) {
  engine::Engine engine;
  const auto& characters = ShootArt::Get().characters();
  ASSERT_GE(characters.size(), 6u);
  EXPECT_TRUE(characters.front().isFree);
  EXPECT_EQ(characters.front().price, 0);
  std::set<std::string> names;
  // Starting below zero lets the first price, 0, pass the same rising check as the others.
  int lastPrice = -1;
  for (const auto& c : characters) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.name.empty());
    for (char ch : c.name) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_') << ch;
    EXPECT_TRUE(names.insert(c.name).second) << "names are unique";
    EXPECT_GT(c.price, lastPrice) << "prices rise";
    lastPrice = c.price;
    // The first character is recognised by its address, which works because the loop takes
    // references and not copies.
    if (&c != &characters.front()) {
      EXPECT_FALSE(c.isFree);
    }
    ASSERT_TRUE(c.sprite);
    // The small allowance absorbs float rounding where a picture fills the full size.
    EXPECT_LE(c.sprite->size().x, Sizes::kCharacter + 1e-3f);
    EXPECT_LE(c.sprite->size().y, Sizes::kCharacter + 1e-3f);
    EXPECT_EQ(c.sprite->pivot(), (Vector2{0.5f, 0.5f}));
    ASSERT_GE(c.collider.size(), 3u);
    EXPECT_FALSE(SelfCrossing(c.collider));
    // The pivot is the centre, so a collider corner lies inside the picture when neither
    // coordinate exceeds half the size; a picture 2 wide allows x from -1 to 1.
    Vector2 half = c.sprite->size() * 0.5f;
    for (Vector2 p : c.collider) {
      EXPECT_LE(std::fabs(p.x), half.x) << p.x << ", " << p.y;
      EXPECT_LE(std::fabs(p.y), half.y) << p.x << ", " << p.y;
    }
  }
}

TEST(ShootSounds, EveryClipIsThereAndDoesNotClip) {
  engine::Engine engine;
  auto& s = ShootSounds::Get();
  const std::pair<const char*, engine::AudioClipPtr> clips[] = {
      {"button", s.button},   {"item", s.item}, {"bulletExplore", s.bulletExplore}, {"ballExplore", s.ballExplore},
      {"gameOver", s.gameOver}, {"tick", s.tick}, {"rewarded", s.rewarded},        {"unlock", s.unlock},
      {"music", s.music}};
  for (const auto& [name, clip] : clips) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(clip);
    ASSERT_GT(clip->sampleCount(), 0u);
    float peak = 0;
    // The peak is the largest distance from zero in either direction, so samples of 0.3 and -0.6
    // give 0.6. A silent clip fails the lower limit, one driven to full scale the upper.
    for (float v : clip->samples()) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.02f) << "audible";
    EXPECT_LT(peak, 0.99f) << "mixed under full scale, so nothing was clamped";
  }
  // The lengths are only bounded, not fixed, so a sound can be retuned as long as the short
  // effects stay short and the music does not become a brief loop.
  EXPECT_LT(s.bulletExplore->length(), 0.1f);
  EXPECT_GT(s.music->length(), 4.0f);
  EXPECT_LT(s.tick->length(), s.ballExplore->length());
}

}  // namespace
