/*
 * Builds the profile dialog, the feedback dialog and the victory confetti, and registers their
 * builders under the names their controllers declare. Both dialogs follow one path: a full-size
 * root gets its controller component, DialogCard adds the shade, card, banner and close cross, and
 * the controls are then placed on the card and stored in the controller's fields. Button handlers
 * hold a Ref to the controller and test it before calling, so a press does nothing once that Ref
 * is empty.
 */
#include "content/dialogs/DialogTemplates.h"

#include "app/AdviseController.h"
#include "battle/UpdateController.h"
#include "app/VictoryEffectsController.h"
#include "content/art/PaintCache.h"
#include "content/scenes/ScreenKit.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content::dialogs {
namespace {

using namespace content::scenes;
using engine::Color;
using engine::Vector2;
namespace ui = engine::ui;
using Zenmoor::Game::Battle::UpdateController;

constexpr Color kField = Color::FromBytes(0xff, 0xff, 0xff);
constexpr Color kFieldEdge = Color::FromBytes(0xe6, 0xcf, 0xa8);

// A rounded input box with its text and a grey placeholder, inset like every field of the dialogs.
// A tall box (a question) starts its text at the top left; a one-line box centres it.
constexpr float kFieldInset = 30;
ui::InputField* TextBox(std::string name, engine::Transform* parent, Vector2 pos, Vector2 size,
                        std::string_view placeholder, int characterLimit, bool multiLine = false) {
  auto* bg = RoundedPanel(std::move(name), parent, pos, size, kField, 28, kFieldEdge, 4);
  auto* field = bg->gameObject()->AddComponent<ui::InputField>();
  field->characterLimit = characterLimit;
  const auto anchor = multiLine ? ui::TextAnchor::UpperLeft : ui::TextAnchor::MiddleLeft;
  // The text keeps 30 units free on the left and right. A one-line box of 760 by 120 gets a text
  // area of 700 by 100; the question box of 780 by 240 gets 720 by 180, inset on all four sides.
  const Vector2 textSize{size.x - 2 * kFieldInset, size.y - (multiLine ? 2 * kFieldInset : 20)};
  auto* hint = Label("Placeholder", bg->transform(), placeholder, {0, 4}, textSize, 44, Palette::SoftInk, anchor);
  // Neither the hint nor the text takes presses, so a tap on the words reaches the box that
  // carries the input field.
  hint->raycastTarget = false;
  auto* text = Label("Text", bg->transform(), "", {0, 4}, textSize, 44, Palette::Ink, anchor);
  text->raycastTarget = false;
  field->textComponent = text;
  field->placeholder = hint;
  return field;
}

// A card over a dimmed screen, with a title banner and a close cross.
engine::ui::Image* DialogCard(engine::Transform* root, Vector2 size, std::string_view title,
                              std::function<void()> onClose) {
  // The shade is made before the card so that the card lies over it.
  Backdrop("Shade", root, Palette::Shade, Palette::Shade);
  auto* card = RoundedPanel("Card", root, {0, 60}, size, Palette::Panel, 60, Palette::PanelEdge, 8);
  // The banner straddles the card's top edge: on a card 960 high its centre is at 470 and it spans
  // 400 to 540, which is 60 above the edge at 480.
  auto* banner = RoundedPanel("Banner", card->transform(), {0, size.y / 2 - 10}, {560, 140}, Palette::Primary, 70,
                              Palette::White, 6);
  Label("Title", banner->transform(), title, {0, 2}, {520, 120}, 64, Palette::White, ui::TextAnchor::MiddleCenter,
        true);
  // The cross sits 60 units in from the top right corner; with a radius of 50 it stays 10 units
  // inside both edges, whatever the card's size.
  RoundButton("CloseButton", card->transform(), {size.x / 2 - 60, size.y / 2 - 60}, 100, Palette::Danger,
              Palette::DangerDark,
              [](engine::PixelCanvas& c) {
                // The strokes are fractions of the canvas width, so the cross keeps its shape at
                // another button size.
                const float s = static_cast<float>(c.width());
                c.DrawLine({s * 0.32f, s * 0.32f}, {s * 0.68f, s * 0.68f}, s * 0.1f, Palette::White);
                c.DrawLine({s * 0.68f, s * 0.32f}, {s * 0.32f, s * 0.68f}, s * 0.1f, Palette::White);
              },
              std::move(onClose));
  return card;
}

engine::GameObject* BuildProfileDialog() {
  auto* root = FullNode("UpdateController", nullptr);
  auto* dialog = root->gameObject()->AddComponent<UpdateController>();
  // The handlers copy this Ref instead of the raw pointer, which could outlive the dialog.
  engine::Ref<UpdateController> self(dialog);
  auto* card = DialogCard(root->transform(), {920, 960}, "设置昵称", [self] {
    if (self) self->OnClose();
  });
  auto* ct = card->transform();
  Label("Hint", ct, "给自己起个响亮的名字吧", {0, 250}, {820, 80}, 44, Palette::SoftInk);
  dialog->nickName = TextBox("NickName", ct, {0, 130}, {760, 120}, "请输入昵称", 12);
  // The component must exist before this line, because the face colour is read from its normal
  // field. The handler passes 1 for this button and 0 for the other one.
  dialog->boy = PillButton("Boy", ct, "男生", {-190, -40}, {320, 140}, dialog->normal, Palette::PrimaryDark,
                           [self] {
                             if (self) self->OnSex(1);
                           });
  dialog->girl = PillButton("Girl", ct, "女生", {190, -40}, {320, 140}, dialog->normal, Palette::PrimaryDark,
                            [self] {
                              if (self) self->OnSex(0);
                            });
  // The buttons' faces show the choice: tinted by the dialog's normal and active colours.
  for (ui::Button* b : {dialog->boy.get(), dialog->girl.get()}) {
    if (auto* face = b->gameObject()->GetComponent<ui::Image>()) face->setColor(dialog->normal);
  }
  dialog->messages = Label("Messages", ct, "", {0, -170}, {820, 70}, 40, Palette::Danger);
  PillButton("OkButton", ct, "确定", {0, -330}, {520, 160}, Palette::Accent, Palette::AccentDark, [self] {
    if (self) self->OnUpdate();
  });
  return root->gameObject();
}

engine::GameObject* BuildFeedbackDialog() {
  using Zenmoor::Base::AdviseController;
  auto* root = FullNode("AdviseController", nullptr);
  auto* dialog = root->gameObject()->AddComponent<AdviseController>();
  engine::Ref<AdviseController> self(dialog);
  // One column: the category's caption over its drop-down, the question, the contact, the buttons;
  // every text starts at the fields' inner edge.
  constexpr float kFieldWidth = 780;
  // This gives -390 + 30 = -360, the x where the text of each field starts.
  constexpr float kTextLeft = -kFieldWidth / 2 + kFieldInset;
  auto* card = DialogCard(root->transform(), {940, 1060}, "意见反馈", [self] {
    if (self) self->OnClose();
  });
  auto* ct = card->transform();
  constexpr float kCaptionWidth = kFieldWidth - 2 * kFieldInset;
  // The label is placed by its centre: -360 + 720 / 2 = 0, which puts its left edge exactly on the
  // text line at -360.
  Label("CategoryLabel", ct, "问题类型", {kTextLeft + kCaptionWidth / 2, 372}, {kCaptionWidth, 60}, 42,
        Palette::SoftInk, ui::TextAnchor::MiddleLeft);
  auto* category = RoundedPanel("Category", ct, {0, 285}, {kFieldWidth, 110}, kField, 28, kFieldEdge, 4);
  auto* dropdown = category->gameObject()->AddComponent<ui::Dropdown>();
  // The caption is 50 narrower than the field's text area and moved 25 to the left, so its left
  // edge stays at -360 while its right edge draws back to 310 and leaves room for the arrow.
  auto* caption = Label("Label", category->transform(), "", {-25, 4}, {kFieldWidth - 2 * kFieldInset - 50, 90}, 44,
                        Palette::Ink, ui::TextAnchor::MiddleLeft);
  caption->raycastTarget = false;
  Label("Arrow", category->transform(), "▼", {kFieldWidth / 2 - 55, 4}, {60, 90}, 36, Palette::SoftInk)
      ->raycastTarget = false;
  dropdown->captionText = caption;
  // The open list: a rounded card like the field, the chosen row on a soft rounded highlight, the
  // rows' text at the field's text edge.
  constexpr float kListPadding = 12;
  dropdown->AddOptions({"游戏建议", "遇到问题", "账号与记录", "其他"});
  dropdown->itemHeight = 100;
  dropdown->listPadding = kListPadding;
  // The list's padding of 12 plus this inset of 18 makes 30, the same text edge as in the closed
  // field.
  dropdown->itemTextInset = kFieldInset - kListPadding;
  // The options and the row height must be set before this line, since the card's height comes
  // from them: four rows of 100 plus twice 12 make 424.
  dropdown->listSprite = PanelSprite({kFieldWidth, dropdown->options().size() * dropdown->itemHeight + 2 * kListPadding}, kField, 28,
                                     kFieldEdge, 4);
  // The row is painted white so that the two item colours below can tint it. It is 756 wide, the
  // field less the padding on both sides. The field width is part of the cache key because the
  // picture's size depends on it.
  dropdown->itemSprite = art::PaintCache::Get().Canvas(art::ArtKey("list-row").Add(kFieldWidth), [] {
    const int w = static_cast<int>(kFieldWidth - 2 * kListPadding), h = 96;
    engine::PixelCanvas c(w, h);
    c.FillRoundedRect({0, 2, static_cast<float>(w), h - 4.0f}, 22, Color::white());
    return c;
  });
  // A clear tint leaves unchosen rows without a background; the chosen row alone shows the
  // highlight.
  dropdown->itemColor = Color::clear();
  dropdown->selectedItemColor = Color::FromBytes(0xff, 0xe7, 0xc2);
  dialog->cat1 = dropdown;
  dialog->qu = TextBox("Question", ct, {0, 75}, {kFieldWidth, 240}, "请描述你的问题或建议", 200, true);
  dialog->contact = TextBox("Contact", ct, {0, -140}, {kFieldWidth, 110}, "联系方式（选填）", 60);
  PillButton("SubmitButton", ct, "提交", {-200, -330}, {360, 150}, Palette::Accent, Palette::AccentDark, [self] {
    if (self) self->OnSubmit();
  });
  PillButton("EmailButton", ct, "发邮件", {200, -330}, {360, 150}, Palette::Primary, Palette::PrimaryDark, [self] {
    if (self) self->OnEmail();
  });
  return root->gameObject();
}

engine::GameObject* BuildVictoryEffects() {
  auto* obj = engine::GameObject::Create("VictoryEffects");
  auto* confetti = obj->AddComponent<engine::ParticleSystem>();
  // The confetti does not start by itself; the controller gets the system below and has to play
  // it.
  confetti->playOnAwake = false;
  confetti->loop = false;
  confetti->duration = 2;
  // Over its two seconds this rate gives about 120 particles, well under the cap of 300.
  confetti->rateOverTime = 60;
  confetti->maxParticles = 300;
  confetti->gravityModifier = 0.6f;
  auto* effect = obj->AddComponent<Zenmoor::Base::VictoryEffectsController>();
  effect->confettiBlastParticle = confetti;
  return obj;
}

}  // namespace

void RegisterDialogTemplates() {
  // The names come from the controllers' own constants, so a controller and its template cannot
  // drift apart in spelling.
  auto& resources = engine::Engine::Current().resources();
  resources.Register(UpdateController::kTemplate, BuildProfileDialog);
  resources.Register(Zenmoor::Base::AdviseController::kTemplate, BuildFeedbackDialog);
  resources.Register(Zenmoor::Base::VictoryEffectsController::kTemplate, BuildVictoryEffects);
}

}  // namespace content::dialogs
