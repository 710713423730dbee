// The character carousel: its geometry, the drag threshold, the snap and its tie, buying and
// choosing a character.
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "shoot/CarouselRules.h"
#include "shoot/CharacterScroller.h"
#include "tests/shoot/ScreensFixture.h"

namespace shoot_test {
namespace {

using namespace Zenmoor::Game::Shoot::Rules;

TEST(CarouselRules, PoseNearestDragAndSnap) {
  // Spacing 10 (half 5), scale 1 to 1.5, depth up to 2.
  struct PoseCase {
    float distance, scale, depth;
  } poses[] = {{0, 1.5f, 2}, {2.5f, 1.25f, 1}, {-2.5f, 1.25f, 1}, {5, 1, 0}, {7, 1, 0}};
  for (const PoseCase& c : poses) {
    const CarouselPose p = PoseAtDistance(c.distance, 10, 1, 1.5f, 2);
    EXPECT_FLOAT_EQ(p.scale, c.scale) << c.distance;
    EXPECT_FLOAT_EQ(p.depth, c.depth) << c.distance;
  }
  EXPECT_EQ(NearestIndex({-5, 5, 12}, 0), 0) << "a tie goes to the earlier";
  EXPECT_EQ(NearestIndex({-6, 5, 12}, 0), 1);
  EXPECT_EQ(NearestIndex({}, 0), -1);
  // 4 pixels are below the threshold of 5; 100 pixels left in 0.1 s move left by 1000 / 10 x 0.25 x dt.
  EXPECT_EQ(DragStep(500, 496, 0.1f, 5, 0.25f, 1 / 60.f), 0);
  EXPECT_FLOAT_EQ(DragStep(500, 400, 0.1f, 5, 0.25f, 1 / 60.f), -25.0f / 60);
  EXPECT_FLOAT_EQ(DragStep(400, 500, 0.1f, 5, 0.25f, 1 / 60.f), 25.0f / 60);
  EXPECT_EQ(DragStep(500, 400, 0, 5, 0.25f, 1 / 60.f), 0) << "no time, no speed";
  // A snap step never passes what is left.
  EXPECT_NEAR(SnapStep(4, 3.9f, -1, 13.3f, 1 / 60.f), -0.1f, 1e-6);
  EXPECT_FLOAT_EQ(SnapStep(4, 0, 1, 12, 1 / 60.f), 0.2f);
}

class Carousel : public ScreensFixture {
 protected:
  void SetUp() override {
    ScreensFixture::SetUp();
    RegisterCharacter(engine_, "nova", 0, 2);
    RegisterCharacter(engine_, "jet", 100, 2.5f);
    RegisterCharacter(engine_, "saucer", 250, 3);
    engine_.scenes().Register("ShootingMain", 6, [] { GameObject::Create("field"); });
    auto* store = GameObject::Create("CharacterController")->AddComponent<CharacterController>();
    for (const char* name : {"nova", "jet", "saucer"}) store->characters.push_back(engine::Resources::Load(std::string("character/") + name));
  }

  CharacterScroller* Open() {
    auto* obj = GameObject::Create("CharacterScroller");
    carousel = obj->AddComponent<CharacterScroller>();
    carousel->totalCoinsTxt = UiLabel("coins", canvas);
    carousel->characterPriceUI = UiNode("priceBox", canvas)->gameObject();
    carousel->characterPriceTxt = UiLabel("price", carousel->characterPriceUI->transform());
    carousel->selectButon = UiButton("select", canvas);
    carousel->unlockButton = UiButton("unlock", canvas);
    Frames(1);
    return carousel;
  }
  GameObject* At(int i) { return carousel->listCharacter[static_cast<size_t>(i)].get(); }
  float X(int i) { return At(i)->transform()->position().x; }
  engine::Color Tint(int i) { return At(i)->GetComponent<engine::SpriteRenderer>()->color; }
  int Centred() { return carousel->currentCharacter->GetComponent<CharacterInfo>()->characterSequenceNumber; }
  bool Shown(const engine::Ref<engine::ui::Button>& b) { return b->gameObject()->activeSelf(); }
  void SetCoins(int coins) {
    GameUser::User().coin = coins;
    GameUser::UpdateData();
  }
  // Presses at `x`, moves by `step` pixels a frame `moves` times, releases.
  void Drag(float x, float step, int moves) {
    engine::InputSystem& input = engine::InputSystem::Get();
    input.InjectMouseMove({x, 900});
    input.InjectMouseDown({x, 900});
    Frames(1);
    for (int i = 0; i < moves; ++i) {
      x += step;
      input.InjectMouseMove({x, 900});
      Frames(1);
    }
    input.InjectMouseUp({x, 900});
    Frames(1);
  }

  CharacterScroller* carousel = nullptr;
};

TEST_F(Carousel, OpensAtTheStoredChoiceClampedWithTheLockedOnesTinted) {
  CharacterController::SetSelectedIndex(7);
  Open();
  ASSERT_EQ(carousel->listCharacter.size(), 3u);
  EXPECT_EQ(Centred(), 2);
  EXPECT_FLOAT_EQ(X(0), -20);
  EXPECT_FLOAT_EQ(X(1), -10);
  EXPECT_FLOAT_EQ(X(2), 0);
  EXPECT_FLOAT_EQ(At(2)->transform()->localScale().x, 1.5f);
  EXPECT_FLOAT_EQ(At(2)->transform()->position().z, 2);
  EXPECT_FLOAT_EQ(At(1)->transform()->localScale().x, 1);
  EXPECT_EQ(Tint(0), engine::Color::white());
  EXPECT_EQ(Tint(1), engine::Color::black());
  EXPECT_EQ(At(1)->GetComponent<CharacterInfo>()->characterName, "JET");
  // The centred SAUCER is locked and the empty purse cannot buy it: neither button, its price.
  EXPECT_FALSE(Shown(carousel->selectButon));
  EXPECT_FALSE(Shown(carousel->unlockButton));
  EXPECT_FALSE(carousel->unlockButton->interactable());
  EXPECT_TRUE(carousel->characterPriceUI->activeSelf());
  EXPECT_EQ(carousel->characterPriceTxt->text(), "250");
  EXPECT_EQ(carousel->totalCoinsTxt->text(), "0");
}

TEST_F(Carousel, BelowTheThresholdNothingMovesAndSlowMotionAddsUpUntilItCrosses) {
  Open();
  const uint64_t sounds = AudioSeq();
  Drag(500, -2, 2);  // 4 pixels
  EXPECT_FLOAT_EQ(X(0), 0);
  EXPECT_FLOAT_EQ(X(1), 10);
  EXPECT_FALSE(carousel->snapping());
  EXPECT_EQ(PlaysOf("tick", sounds), 0);
  EXPECT_EQ(Centred(), 0);

  // 2 pixels a frame: the third step reaches 6 pixels from the press and the carousel moves left.
  Drag(500, -2, 3);
  EXPECT_LT(X(1), 10);
  EXPECT_EQ(PlaysOf("tick", sounds), 1) << "the release snaps back";
}

TEST_F(Carousel, AReleaseSnapsTheNearestCharacterToTheCentreIn0_3Seconds) {
  Open();
  const uint64_t sounds = AudioSeq();
  // 60 pixels a frame move the carousel 1.5 units a frame: JET ends 4 units right of the centre.
  Drag(800, -60, 4);
  EXPECT_EQ(Centred(), 1);
  EXPECT_TRUE(carousel->snapping());
  EXPECT_EQ(PlaysOf("tick", sounds), 1);
  Frames(14);
  EXPECT_TRUE(carousel->snapping()) << "a snap takes its full 0.3 s";
  EXPECT_GT(X(1), 0.1f);
  Frames(5);
  EXPECT_FALSE(carousel->snapping());
  EXPECT_NEAR(X(1), 0, 1e-4);
  EXPECT_NEAR(X(0), -10, 1e-4);
  EXPECT_NEAR(At(1)->transform()->localScale().x, 1.5f, 1e-4);
  EXPECT_NEAR(At(0)->transform()->localScale().x, 1, 1e-4);

  // Halfway between two slots both are as near: the earlier one in the list wins.
  for (auto& c : carousel->listCharacter) carousel->MoveAndScaleCharacter(c->transform(), {5, 0, 0});
  EXPECT_NEAR(X(0), -5, 1e-4);
  EXPECT_NEAR(X(1), 5, 1e-4);
  EXPECT_EQ(carousel->GetNearestCharacter(), At(0));
  // A quarter of the spacing from the centre: halfway in scale and depth.
  carousel->MoveAndScaleCharacter(At(0)->transform(), {2.5f, 0, 0});
  EXPECT_NEAR(At(0)->transform()->localScale().x, 1.25f, 1e-4);
  EXPECT_NEAR(At(0)->transform()->position().z, 1, 1e-4);
}

TEST_F(Carousel, TheUnlockButtonBuysTheCentredCharacterWhenThePurseHoldsItsPrice) {
  CharacterController::SetSelectedIndex(1);  // JET, 100 coins
  {
    SCOPED_TRACE("99 coins: no unlock button, and pressing it buys nothing");
    SetCoins(99);
    Open();
    EXPECT_FALSE(Shown(carousel->unlockButton));
    EXPECT_FALSE(carousel->unlockButton->interactable());
    carousel->UnlockBtn();
    EXPECT_EQ(GameUser::User().coin, 99);
    EXPECT_FALSE(engine::Prefs::HasKey("JET"));
    EXPECT_EQ(Tint(1), engine::Color::black());
    engine::Destroy(carousel->gameObject());
    for (auto& c : carousel->listCharacter) engine::Destroy(c.get());
    Frames(1);
  }
  SetCoins(100);
  Open();
  EXPECT_TRUE(Shown(carousel->unlockButton));
  EXPECT_TRUE(carousel->unlockButton->interactable());
  EXPECT_FALSE(Shown(carousel->selectButon));
  const uint64_t sounds = AudioSeq();
  carousel->UnlockBtn();
  EXPECT_EQ(GameUser::User().coin, 0);
  EXPECT_EQ(engine::Prefs::GetInt("JET"), 1);
  EXPECT_TRUE(At(1)->GetComponent<CharacterInfo>()->IsUnlocked());
  EXPECT_EQ(Tint(1), carousel->unlockColor);
  EXPECT_EQ(PlaysOf("unlock", sounds), 1);
  Frames(2);
  EXPECT_FALSE(Shown(carousel->unlockButton));
  EXPECT_TRUE(Shown(carousel->selectButon));
  EXPECT_TRUE(carousel->characterPriceUI->activeSelf()) << "a bought character still shows its price";
  // Pressing again takes nothing more.
  carousel->UnlockBtn();
  EXPECT_EQ(GameUser::User().coin, 0);

  // Both the flag and the smaller purse were on disk at once.
  const std::string file = engine::Prefs::Path();
  engine::Prefs::Close();
  engine::Prefs::Open(file);
  GameUser::ForgetUser();
  EXPECT_EQ(engine::Prefs::GetInt("JET"), 1);
  EXPECT_EQ(GameUser::User().coin, 0);
}

TEST_F(Carousel, SelectStoresAnUnlockedChoiceAndGoesBackToTheGame) {
  CharacterController::SetSelectedIndex(2);  // SAUCER, locked
  Open();
  const uint64_t sounds = AudioSeq();
  carousel->SelectBtn();
  Frames(1);
  EXPECT_EQ(CharacterController::SelectedIndex(), 2);
  EXPECT_NE(engine::SceneManager::GetActiveScene().name, "ShootingMain") << "a locked character is not chosen";

  engine::Prefs::SetInt("JET", 1);
  Drag(200, 60, 4);  // to the right: JET comes to the centre
  Frames(20);
  ASSERT_EQ(Centred(), 1);
  carousel->SelectBtn();
  EXPECT_GE(PlaysOf("button", sounds), 2);
  const std::string file = engine::Prefs::Path();
  Frames(1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "ShootingMain");
  engine::Prefs::Close();
  engine::Prefs::Open(file);
  EXPECT_EQ(CharacterController::SelectedIndex(), 1);
}

}  // namespace
}  // namespace shoot_test
