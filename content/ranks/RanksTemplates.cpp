/*
 * Builds the ranking panel and its rows, paints the medals, and registers the panel's builder. The
 * panel's root carries RanksControl, which receives the list view, the medal sprites and the label
 * for an empty list. Rows are not registered as a resource of their own: the list gets BuildRow as
 * a named template, and each row hands its labels and images to a RanksItem. The rows' contents
 * are left as starting values here.
 */
#include "content/ranks/RanksTemplates.h"

#include "content/art/PaintCache.h"
#include "content/scenes/ScreenKit.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ranks/RanksControl.h"
#include "ranks/RanksItem.h"

namespace content::ranks {
namespace {

using namespace content::scenes;
using engine::Color;
using engine::Vector2;
namespace ui = engine::ui;
using Zenmoor::Game::Ranks::RanksControl;
using Zenmoor::Game::Ranks::RanksItem;

// The sizes depend on one another: the list leaves 40 units of card on each side, and a row of 136
// with the list's spacing of 8 takes 144, so about eight rows fit in the height of 1180.
constexpr Vector2 kCard{960, 1560};
constexpr Vector2 kList{880, 1180};
constexpr float kRowHeight = 136;

engine::GameObject* BuildRow() {
  auto* rt = Node(RanksControl::kRowTemplate, nullptr, {0, 0}, {kList.x, kRowHeight});
  // Anchors and pivot at the top centre mean that a row's position is measured down from the
  // list's top edge to the row's own top edge.
  rt->setAnchors({0.5f, 1}, {0.5f, 1});
  rt->setPivot({0.5f, 1});
  auto* t = rt->transform();
  RoundedPanel("Back", t, {0, 0}, {kList.x - 20, kRowHeight - 16}, Color::FromBytes(0xff, 0xee, 0xd2), 36,
               Color::FromBytes(0xf2, 0xd0, 0x9a), 3);
  auto* item = rt->gameObject()->AddComponent<RanksItem>();
  // The player's own row: a brighter card with a strong rim over the plain one.
  auto* mine = RoundedPanel("Mine", t, {0, 0}, {kList.x - 20, kRowHeight - 16}, Color::FromBytes(0xd9, 0xf7, 0xe0), 36,
                            Palette::Accent, 7);
  mine->raycastTarget = false;
  // The mark starts hidden so that a fresh row looks plain; RanksItem gets the object to switch
  // it.
  mine->gameObject()->SetActive(false);
  item->mineMark = mine->gameObject();
  auto* medal = Node("Medal", t, {-350, 0}, {96, 96})->gameObject()->AddComponent<ui::Image>();
  medal->preserveAspect = true;
  medal->raycastTarget = false;
  item->logo = medal;
  // The number shares its place with the medal at x -350. Both go to RanksItem, and nothing here
  // hides either of them.
  item->nmuber = Label("Number", t, "4", {-350, 0}, {110, 90}, 50, Palette::SoftInk, ui::TextAnchor::MiddleCenter, true);
  // The name and the score keep apart on one line each: a long name is cut with "…", a long score
  // drawn smaller; nine digits with their separators fit at full size.
  item->userName = Label("Name", t, "", {-95, 0}, {330, 90}, 44, Palette::Ink, ui::TextAnchor::MiddleLeft);
  // The name spans -260 to 70 and the score 90 to 380, which leaves a gap of 20 between them.
  // Widening one means moving or narrowing the other.
  item->score = Label("Score", t, "0", {235, 0}, {290, 90}, 46, Palette::PrimaryDark, ui::TextAnchor::MiddleRight, true);
  return rt->gameObject();
}

engine::GameObject* BuildPanel() {
  auto* root = FullNode("Ranks", nullptr);
  auto* t = root->transform();
  auto* control = root->gameObject()->AddComponent<RanksControl>();
  Backdrop("Shade", t, Palette::Shade, Palette::Shade);  // takes the presses meant for the screen below
  auto* card = RoundedPanel("Card", t, {0, 20}, kCard, Palette::Panel, 60, Palette::PanelEdge, 8);
  auto* ct = card->transform();
  auto* banner = RoundedPanel("Banner", ct, {0, kCard.y / 2 - 20}, {560, 150}, Palette::Primary, 75, Palette::White, 6);
  Label("Title", banner->transform(), "排行榜", {0, 2}, {520, 130}, 72, Palette::White, ui::TextAnchor::MiddleCenter, true);

  auto* viewport = Node("List", ct, {0, -10}, kList);
  // The image is fully transparent and serves as a surface for presses; the mask added after it
  // clips the rows to the viewport.
  auto* hit = viewport->gameObject()->AddComponent<ui::Image>();
  hit->setColor(Color(1, 1, 1, 0));  // takes drags between the rows
  viewport->gameObject()->AddComponent<ui::RectMask>();
  auto* list = viewport->gameObject()->AddComponent<ui::ListView>();
  list->itemSpacing = 8;
  // The list knows the row by this name, so code that asks it for a row must use the same
  // constant.
  list->AddTemplate(RanksControl::kRowTemplate, BuildRow);
  control->listView = list;
  // The medals are added in order of place, so the medal for a place is at index place - 1.
  for (int place = 1; place <= 3; ++place) {
    control->dataSource.spriteMedal.push_back(
        art::PaintCache::Get().Sprite(art::ArtKey("rank-medal").Add(place), [place] { return PaintMedal(place); }));
  }

  control->emptyText = Label("Empty", ct, "", {0, 0}, {800, 90}, 48, Palette::SoftInk);
  control->emptyText->raycastTarget = false;
  // The close handler keeps a Ref and tests it, so it does not touch a panel that is gone.
  engine::Ref<RanksControl> self(control);
  PillButton("CloseButton", ct, "关闭", {0, -kCard.y / 2 + 110}, {420, 150}, Palette::Accent, Palette::AccentDark,
             [self] {
               if (self) self->onClose();
             });
  return root->gameObject();
}

}  // namespace

// Out-of-range places are clamped and not refused: 0 gives the first medal and 7 the third. The
// digit is taken from the clamped index, so it agrees with the colours.
std::shared_ptr<engine::Sprite> PaintMedal(int place) {
  const Color faces[] = {Color::FromBytes(0xff, 0xc9, 0x2e), Color::FromBytes(0xc9, 0xd3, 0xdc),
                         Color::FromBytes(0xe0, 0x8e, 0x4a)};
  const Color rims[] = {Color::FromBytes(0xd9, 0x8e, 0x04), Color::FromBytes(0x8a, 0x99, 0xa6),
                        Color::FromBytes(0xa8, 0x5a, 0x1f)};
  const int i = std::clamp(place, 1, 3) - 1;
  constexpr int kSize = 96;
  engine::PixelCanvas canvas(kSize, kSize);
  // Ribbon tails, then the disc with a rim and a highlight.
  canvas.FillPolygon({{30, 50}, {44, 50}, {36, 94}, {22, 86}}, Palette::Danger);
  canvas.FillPolygon({{52, 50}, {66, 50}, {74, 86}, {60, 94}}, Palette::Danger);
  canvas.FillCircle({48, 40}, 36, rims[i]);
  // The highlight runs from white, up and left of the disc's centre, to the face colour. Its
  // radius of 29 against 36 for the rim disc leaves a ring 7 wide.
  canvas.FillCircle({48, 40}, 29, engine::Paint::Radial({40, 30}, 36, Color(1, 1, 1, 1), faces[i]));
  const std::string digit = std::to_string(i + 1);
  engine::PixelCanvas scratch(kSize, kSize);
  // Measuring draws the digit, so it is done on a scratch canvas to keep the medal free of a stray
  // mark. A digit measured as 22 by 44 would then be drawn at (37, 18).
  const Vector2 size = scratch.DrawText(digit, 40, {0, 0}, rims[i]);  // measured, then centred on the disc
  canvas.DrawText(digit, 40, {48 - size.x / 2, 40 - size.y / 2}, rims[i]);
  return engine::Sprite::FromCanvas(std::move(canvas));
}

void RegisterRanksTemplates() {
  engine::Engine::Current().resources().Register(RanksControl::kTemplate, BuildPanel);
}

}  // namespace content::ranks
