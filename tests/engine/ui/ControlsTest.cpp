/*
 * Exercises the input field, dropdown and slider by sending them text, keys and pointer events
 * through the shared EventSystem, then reading back their values, their callbacks and the graphics
 * they drive. Text goes to the field that has focus, so each field test first taps or activates
 * it. Listeners are attached before the events they are meant to record.
 */
#include "UiFixture.h"

#include "engine/render/Sprite.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

// A field is an Image carrying the InputField, plus a child Text that displays its content. The
// field has to be given that Text through textComponent; the tests then compare field->text(), the
// stored value, with label->text(), what is on screen.
struct FieldFixture : UiFixture {
  InputField* field = nullptr;
  ui::Text* label = nullptr;
  void SetUp() override {
    Image* bg = Panel("Name", {0, 0}, {400, 80}, Color::white());
    field = bg->gameObject()->AddComponent<InputField>();
    label = Box("Text", {0, 0}, {380, 70}, bg->transform())->gameObject()->AddComponent<ui::Text>();
    field->textComponent = label;
  }
};

}  // namespace

TEST_F(FieldFixture, ReceivesUtf8TextAndEditsWholeCharacters) {
  std::vector<std::string> changes;
  field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  // Both the panel and its label lie under the canvas centre, so this tap focuses the field the
  // way a user would, without ActivateInputField.
  Tap(Screen({0, 0}));
  ASSERT_TRUE(field->isFocused());
  auto& es = EventSystem::Get();
  es.SubmitTextEditing("ni", 2);  // an input method composing
  EXPECT_EQ(label->text(), "ni");
  EXPECT_EQ(field->text(), "") << "a composition is not text yet";
  // Committed text takes the place of the composition: the result below starts with 你好 and holds
  // no trace of "ni".
  es.SubmitText("你好");
  es.SubmitText("ab");
  EXPECT_EQ(field->text(), "你好ab");
  // The caret counts characters, not bytes: "你好ab" is 3 + 3 + 1 + 1 = 8 bytes but 4 caret
  // positions.
  EXPECT_EQ(field->caretPosition(), 4);
  es.SubmitKey(UIKey::Left);
  es.SubmitKey(UIKey::Left);
  es.SubmitKey(UIKey::Backspace);  // removes all three bytes of 好
  EXPECT_EQ(field->text(), "你ab");
  // Two Lefts took the caret from 4 to 2 and Backspace took it to 1, so 世 goes in after 你 and not
  // at the end.
  es.SubmitText("世");
  EXPECT_EQ(field->text(), "你世ab");
  EXPECT_EQ(label->text(), "你世ab");
  EXPECT_EQ(changes.back(), "你世ab");
}

TEST_F(FieldFixture, DropsBadBytesControlsAndTextPastTheLimit) {
  field->characterLimit = 3;
  field->ActivateInputField();
  auto& es = EventSystem::Get();
  // The bytes 0xff and 0xfe never occur in valid UTF-8, and newline and tab are control
  // characters. The four are dropped one by one, and the good letters on either side survive.
  es.SubmitText("a\xff\xfe\n\tb");
  EXPECT_EQ(field->text(), "ab");
  // The limit of 3 counts characters. With "ab" present there is room for one more, so 中 is kept
  // and 文 is cut from the same submission, though "ab中" is already 5 bytes.
  es.SubmitText("中文");
  EXPECT_EQ(field->text(), "ab中");
  // A limit of 0 does not mean zero characters: the three of "-12" are accepted below.
  field->characterLimit = 0;
  field->contentType = InputField::ContentType::IntegerNumber;
  field->setText("");
  // The integer filter works per character, so the x is dropped while the sign and both digits
  // stay.
  es.SubmitText("-1x2");
  EXPECT_EQ(field->text(), "-12");
}

TEST_F(FieldFixture, ReturnSubmitsAndPressingElsewhereEndsEditing) {
  std::string submitted, ended;
  field->onSubmit.AddListener([&](const std::string& s) { submitted = s; });
  field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  field->ActivateInputField();
  EventSystem::Get().SubmitText("玩家");
  // Return does three things at once: it fires onSubmit, fires onEndEdit and takes the focus away.
  EventSystem::Get().SubmitKey(UIKey::Return);
  EXPECT_EQ(submitted, "玩家");
  EXPECT_EQ(ended, "玩家");
  EXPECT_FALSE(field->isFocused());
  EventSystem::Get().SubmitText("x");
  EXPECT_EQ(field->text(), "玩家") << "an unfocused field takes no text";

  field->ActivateInputField();
  // Cleared so that the check after the tap can only pass if onEndEdit fires a second time, not on
  // the value left from Return.
  ended.clear();
  Tap(Screen({0, 500}));  // nothing there
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, "玩家");
}

TEST_F(UiFixture, DropdownShowsTheChosenCaption) {
  Image* bg = Panel("Category", {0, 300}, {400, 80}, Color::white());
  auto* dd = bg->gameObject()->AddComponent<Dropdown>();
  auto* caption = Box("Label", {0, 0}, {380, 70}, bg->transform())->gameObject()->AddComponent<ui::Text>();
  // The caption is drawn over the panel as its child; leaving it out of hit testing lets a press
  // land on the panel that carries the Dropdown.
  caption->raycastTarget = false;
  dd->captionText = caption;
  // With no options there is nothing to show, so the caption is empty. Once options arrive, the
  // one at index 0 is shown without a setValue call.
  EXPECT_EQ(dd->shownCaption(), "");
  dd->AddOptions({"游戏问题", "账号问题", "其他"});
  EXPECT_EQ(caption->text(), "游戏问题");
  std::vector<int> changes;
  dd->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
  // Three options allow indices 0 to 2, so 7 becomes 2. Listeners get the clamped number: the list
  // at the end of the test holds 2, not 7.
  dd->setValue(7);
  EXPECT_EQ(dd->value(), 2) << "clamped to the options";
  EXPECT_EQ(dd->shownCaption(), "其他");

  // Open the list with a click and choose the second option with another.
  EXPECT_TRUE(EventSystem::Get().Click(dd->gameObject()).clicked);
  ASSERT_TRUE(dd->isExpanded());
  // Rows are named "Item <index>: <caption>" under a child called Panel, so this path depends on
  // both the option's position and its text.
  Transform* item = dd->listObject()->transform()->Find("Panel/Item 1: 账号问题");
  ASSERT_TRUE(item);
  auto r = EventSystem::Get().Click(item->gameObject());
  EXPECT_TRUE(r.clicked) << r.error;
  EXPECT_EQ(dd->value(), 1);
  EXPECT_EQ(caption->text(), "账号问题");
  EXPECT_FALSE(dd->isExpanded());
  EXPECT_EQ(changes, (std::vector<int>{2, 1}));
}

TEST_F(UiFixture, DropdownListTakesItsLookAndKeepsItsRowsInsideItsPadding) {
  Image* bg = Panel("Category", {0, 300}, {400, 80}, Color::white());
  auto* dd = bg->gameObject()->AddComponent<Dropdown>();
  dd->AddOptions({"a", "b", "c"});
  dd->setValue(1);
  auto card = Sprite::FromCanvas(PixelCanvas(8, 8));
  auto row = Sprite::FromCanvas(PixelCanvas(4, 4));
  dd->listSprite = card;
  dd->itemSprite = row;
  dd->itemColor = Color::clear();
  dd->selectedItemColor = Color::red();
  dd->itemHeight = 50;
  dd->listPadding = 10;
  // The look, row height and padding are all set before Show, and the checks below read them from
  // the list that it opens.
  dd->Show();
  ASSERT_TRUE(dd->isExpanded());
  Transform* panel = dd->listObject()->transform()->Find("Panel");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->gameObject()->GetComponent<Image>()->sprite, card);
  const Rect box = panel->gameObject()->GetComponent<RectTransform>()->worldRect();
  // Three rows of 50 plus 10 of padding above and below give a height of 170.
  EXPECT_FLOAT_EQ(box.height, 3 * 50 + 2 * 10);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Transform* item = panel->GetChild(i);
    auto* image = item->gameObject()->GetComponent<Image>();
    EXPECT_EQ(image->sprite, row);
    EXPECT_EQ(image->color(), i == 1 ? Color::red() : Color::clear());
    const Rect r = item->gameObject()->GetComponent<RectTransform>()->worldRect();
    EXPECT_FLOAT_EQ(r.x, box.x + 10);
    EXPECT_FLOAT_EQ(r.xMax(), box.xMax() - 10);
    // Rows run downwards while y grows upwards: row 0 starts 10 below the panel's top, row 1 at 60
    // and row 2 at 110.
    EXPECT_FLOAT_EQ(r.yMax(), box.yMax() - 10 - 50.0f * i);
  }
  // Row 2 has the clear colour, and still takes the click: an invisible row background does not
  // stop it from being chosen.
  auto clicked = EventSystem::Get().Click(panel->GetChild(2)->gameObject());
  EXPECT_TRUE(clicked.clicked) << clicked.error;
  EXPECT_EQ(dd->value(), 2);
}

TEST_F(UiFixture, SliderClampsMovesItsFillAndFollowsThePointer) {
  RectTransform* area = Box("Volume", {0, 0}, {400, 40});
  // The Image gives the slider's area a graphic for the pointer to hit.
  area->gameObject()->AddComponent<Image>()->setColor(Color::gray());
  RectTransform* fill = Box("Fill", {0, 0}, {0, 0}, area->transform());
  auto* slider = area->gameObject()->AddComponent<Slider>();
  slider->fillRect = fill;
  slider->setValue(0.25f);
  // The value is written into the fill's right anchor. The fill was made with size zero, so its
  // width comes from the anchors alone: 0.25 of 400 is 100.
  EXPECT_EQ(fill->anchorMax(), (Vector2{0.25f, 1}));
  EXPECT_EQ(fill->worldRect().width, 100);
  slider->setValue(3);
  EXPECT_EQ(slider->value(), 1);
  float seen = -1;
  slider->onValueChanged.AddListener([&](float v) { seen = v; });
  auto& es = EventSystem::Get();
  // The area spans -200 to 200, so a press at -100 is 100 / 400 = 0.25 of the way in. The value
  // jumps there on the press itself, before any drag.
  es.ProcessPointer({Screen({-100, 0}), true, true, false, {}});  // a quarter in
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  // (100 + 200) / 400 = 0.75. The release that follows at the same point leaves the value as it
  // is.
  es.ProcessPointer({Screen({100, 0}), false, true, false, {}});  // dragged to three quarters
  es.ProcessPointer({Screen({100, 0}), false, false, true, {}});
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  EXPECT_FLOAT_EQ(seen, 0.75f);
}

TEST_F(FieldFixture, TheCaretStandsAfterTheTextBeforeItAndBlinks) {
  field->ActivateInputField();
  ASSERT_TRUE(field->caretGraphic());
  Rect textRect = label->rectTransform()->worldRect();
  // Measured afresh on each call, because the caret moves with every edit and key.
  auto caretX = [&] { return field->caretGraphic()->rectTransform()->worldRect().x; };
  EXPECT_FLOAT_EQ(caretX(), textRect.x);
  EventSystem::Get().SubmitText("你好");
  float afterTwo = caretX();
  EXPECT_GT(afterTwo, textRect.x + label->fontSize);  // two CJK glyphs are about two font sizes wide
  EventSystem::Get().SubmitKey(UIKey::Left);
  EXPECT_GT(caretX(), textRect.x);
  EXPECT_LT(caretX(), afterTwo);
  EventSystem::Get().SubmitKey(UIKey::Home);
  EXPECT_FLOAT_EQ(caretX(), textRect.x);

  bool seenOff = false;
  // Forty steps of 1/60 s cover about 0.67 s, enough to meet the off phase. Blinking switches the
  // graphic's enabled flag, whereas deactivating the field turns off the caret's whole GameObject.
  for (int i = 0; i < 40; ++i) {
    engine.Step(1 / 60.f);
    seenOff |= !field->caretGraphic()->enabled();
  }
  EXPECT_TRUE(seenOff) << "the caret blinks";
  field->DeactivateInputField();
  EXPECT_FALSE(field->caretGraphic()->gameObject()->activeSelf());
}
