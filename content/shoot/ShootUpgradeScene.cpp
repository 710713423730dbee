/*
 * Lays out the upgrade shop and connects it to an UpgradeController. The controller is created
 * before the widgets, because the buttons' callbacks need a reference to it; its text and button
 * fields are then filled in as the widgets are made. UpgradeCard builds one card and returns the
 * parts that the controller has to reach later.
 */
#include "content/shoot/ShootUpgradeScene.h"

#include <algorithm>

#include "content/shoot/ShootArt.h"
#include "content/shoot/ShootScene.h"
#include "content/shoot/ShootScreenKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shoot/ExchangeController.h"
#include "shoot/UpgradeController.h"

namespace content::shoot {

namespace {

using engine::Color;
using engine::Vector2;
using namespace content::scenes;
using Zenmoor::Game::Shoot::UpgradeController;
namespace ui = engine::ui;

// Holds plain pointers to widgets that live in the scene; it only carries them from UpgradeCard to
// the controller's fields.
struct Card {
  ui::Text* level = nullptr;
  ui::Text* price = nullptr;
  ui::Button* buy = nullptr;
};

// One upgrade: its picture and name on the left, the level and price in the middle, buy at the right.
Card UpgradeCard(const char* name, engine::Transform* parent, float y, const SpritePtr& picture, const char* title,
                 const char* effect, std::function<void()> onBuy) {
  Card card;
  auto* panel = RoundedPanel(name, parent, {0, y}, {940, 460}, Palette::Panel, 60, Palette::PanelEdge, 8);
  auto* t = panel->transform();
  auto* halo = RoundedPanel("PictureBox", t, {-300, 60}, {210, 210}, ShootPalette::NightBottom, 54);
  auto* pic = Picture("Picture", halo->transform(), picture, {0, 0});
  const Vector2 native = pic->rectTransform()->sizeDelta();
  // Scales the picture so that its longer side becomes 160 and its proportions stay: 320 by 200
  // gives a factor of 0.5 and a size of 160 by 100, which leaves a margin in the 210 box. The
  // picture must not have a size of zero.
  const float fit = 160 / std::max(native.x, native.y);
  pic->rectTransform()->setSizeDelta(native * fit);
  Label("Title", t, title, {100, 140}, {520, 90}, 64, Palette::Ink, ui::TextAnchor::MiddleLeft, true);
  Label("Effect", t, effect, {100, 60}, {520, 60}, 40, Palette::SoftInk, ui::TextAnchor::MiddleLeft);
  card.level = Label("Level", t, "级别:1", {100, -20}, {520, 70}, 50, Palette::AccentDark, ui::TextAnchor::MiddleLeft,
                     true);
  // Wide enough for the ten digits of the prices past the 32-bit range.
  auto* priceBox = RoundedPanel("PriceBox", t, {-225, -140}, {370, 90}, Color::FromBytes(0xf0, 0xdc, 0xbb), 45);
  // Inside the box, which reaches from -185 to 185, the coin covers x from -178 to -108 and the
  // price -105 to 175, so widening one means moving the other.
  auto* coin = Picture("CoinIcon", priceBox->transform(), ShootArt::Get().coin(), {-143, 0});
  coin->rectTransform()->setSizeDelta({70, 70});
  card.price = Label("Price", priceBox->transform(), "1", {35, 0}, {280, 86}, 46, Palette::PrimaryDark,
                     ui::TextAnchor::MiddleCenter, true);
  // A price wider than its label runs on over the edge instead of wrapping to a second line.
  card.price->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
  card.buy = PillButton("BuyButton", t, "升级", {240, -140}, {340, 140}, Palette::Primary, Palette::PrimaryDark,
                        std::move(onBuy), 56);
  return card;
}

}  // namespace

void BuildShootingUpgrade() {
  BuildShootCamera();
  BuildShootServices();
  ui::Canvas* canvas = ShootCanvas();
  auto* t = canvas->transform();
  Backdrop("Background", t, ShootPalette::NightTop, ShootPalette::NightBottom);

  auto* shopObj = engine::GameObject::Create("UpgradeController");
  auto* shop = shopObj->AddComponent<UpgradeController>();
  AddShootMusic(shopObj);
  // Both cards start from the base prices declared in the header, where the doubling rule is also
  // given.
  shop->SSUpgradePrice = kGunBasePrice;
  shop->BPUpgradePrice = kBulletBasePrice;
  engine::Ref<UpgradeController> ref(shop);

  BackButton(t, {-440, 850}, CallOn(ref, &UpgradeController::BackBtn));
  Label("Title", t, "升级", {0, 850}, {400, 120}, 80, Palette::White, ui::TextAnchor::MiddleCenter, true);
  CoinBox coins = BuildCoinBox("CoinBox", t, {345, 850}, {290, 110});
  shop->coinTxt = coins.count;

  ShootArt& art = ShootArt::Get();
  Card gun = UpgradeCard("GunCard", t, 420, art.gun(), "枪械", "射击间隔更短", CallOn(ref, &UpgradeController::Upgrade_SS));
  // The SS fields belong to the gun and the BP fields to the bullets. Text, price, button and
  // callback of a card must all come from the same group, or a purchase would show on the wrong
  // card.
  shop->SS_LevelTxt = gun.level;
  shop->SSUpgradePriceTxt = gun.price;
  shop->SS_UpgradeBtn = gun.buy;
  // Cards are 460 high, so the gun's covers y from 190 to 650 and this one from -350 to 110, with
  // a gap of 80 between them.
  Card bullet = UpgradeCard("BulletCard", t, -120, art.bullet(), "子弹", "子弹飞得更快",
                            CallOn(ref, &UpgradeController::Upgrade_BP));
  shop->BP_LevelTxt = bullet.level;
  shop->BPUpgradePriceTxt = bullet.price;
  shop->BP_UpgradeBtn = bullet.buy;
  Label("Note", t, "每升一级，价格翻倍；最高 50 级", {0, -460}, {900, 60}, 38, Color(1, 1, 1, 0.75f));

  PillButton("ExchangeButton", t, "兑换中心", {0, -720}, {560, 150}, Palette::Accent, Palette::AccentDark,
             CallOn(ref, &UpgradeController::OnExchange), 54);
  shop->exchange = BuildExchangePanel(t);
}

}  // namespace content::shoot
