#include "content/shoot/ShootCharacterScene.h"

#include <algorithm>

#include "content/shoot/ShootArt.h"
#include "content/shoot/ShootScene.h"
#include "content/shoot/ShootScreenKit.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shoot/CharacterController.h"
#include "shoot/CharacterScroller.h"
#include "shoot/ExchangeController.h"

namespace content::shoot {

namespace {

using engine::Color;
using namespace content::scenes;
using Zenmoor::Game::Shoot::CharacterController;
using Zenmoor::Game::Shoot::CharacterScroller;
namespace ui = engine::ui;

// The carousel in world units: the centre slot above the view's middle, neighbours peeking in at
// the sides, the centred character about half the view's width.
void Tune(CharacterScroller& s) {
  s.characterPosition = {0, 2.2f, 0};
  s.spaceBetweenCharacters = 6.5f;
  // Drags are counted in screen pixels: a swipe across the whole window moves the carousel by
  // about two characters whatever the window's width.
  const int width = std::max(1, engine::Screen::width());
  s.scrollingSpeed = 10 * 2 * s.spaceBetweenCharacters / static_cast<float>(width);
  s.originalScale = {1.25f, 1.25f, 1};
  s.minCharacterScale = 1;
  s.maxCharacterScale = 1.6f;
  // A locked character is a silhouette that still stands out from the night sky.
  s.lockedColor = Color::FromBytes(0x2e, 0x2a, 0x52);
}

}  // namespace

void BuildShootingCharacter() {
  BuildShootCamera();
  BuildShootBackdrop();
  BuildShootServices();
  ui::Canvas* canvas = ShootCanvas();
  auto* t = canvas->transform();

  auto* scrollerObj = engine::GameObject::Create("CharacterScroller");
  auto* scroller = scrollerObj->AddComponent<CharacterScroller>();
  AddShootMusic(scrollerObj);
  Tune(*scroller);
  engine::Ref<CharacterScroller> ref(scroller);

  BackButton(t, {-440, 850}, CallOn(ref, &CharacterScroller::BackBtn));
  Label("Title", t, "选择角色", {0, 850}, {460, 120}, 76, Palette::White, ui::TextAnchor::MiddleCenter, true);
  CoinBox coins = BuildCoinBox("CoinBox", t, {345, 850}, {290, 110});
  scroller->totalCoinsTxt = coins.count;

  // Over the centred character's body, shown while it is locked.
  scroller->lockMark = Padlock("LockMark", t, {0, 150}, 150)->gameObject();
  scroller->characterNameTxt = Label("Name", t, "", {0, -250}, {700, 100}, 66, Palette::White,
                                     ui::TextAnchor::MiddleCenter, true);
  auto* priceBox = RoundedPanel("PriceBox", t, {0, -370}, {340, 110}, ShootPalette::Glass, 55, Color(1, 1, 1, 0.35f), 4);
  auto* coin = Picture("CoinIcon", priceBox->transform(), ShootArt::Get().coin(), {-115, 0});
  coin->rectTransform()->setSizeDelta({80, 80});
  scroller->characterPriceTxt = Label("Price", priceBox->transform(), "0", {40, 0}, {230, 100}, 54, ShootPalette::Gold,
                                      ui::TextAnchor::MiddleCenter, true);
  scroller->characterPriceUI = priceBox->gameObject();

  scroller->selectButon = PillButton("SelectButton", t, "选择", {0, -560}, {560, 160}, Palette::Primary,
                                     Palette::PrimaryDark, CallOn(ref, &CharacterScroller::SelectBtn), 60);
  scroller->unlockButton = PillButton("UnlockButton", t, "解锁", {0, -560}, {560, 160}, Palette::Accent,
                                      Palette::AccentDark, CallOn(ref, &CharacterScroller::UnlockBtn), 60);
  Label("Hint", t, "左右滑动，挑选你的角色", {0, -700}, {900, 60}, 40, Color(1, 1, 1, 0.7f));

  Zenmoor::Game::Shoot::ExchangeController* exchange = BuildExchangePanel(t);
  // The store is kept across scenes: its exchange panel is this scene's.
  if (CharacterController* store = CharacterController::Instance()) {
    store->exchange = exchange->gameObject();
    PillButton("ExchangeButton", t, "兑换中心", {0, -840}, {480, 130}, ShootPalette::Purple, ShootPalette::PurpleDark,
               [] {
                 if (CharacterController* live = CharacterController::Instance()) live->OnExchange();
               },
               50);
  }
  // The exchange panel draws over everything else of the scene.
  exchange->transform()->SetAsLastSibling();
}

}  // namespace content::shoot
