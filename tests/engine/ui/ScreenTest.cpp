/*
 * Builds a whole screen of controls, renders one frame and judges it by its pixels; a second test
 * follows fades over time. Positions are given in canvas units from the centre, and at the default
 * screen a unit is a pixel, so a control's pixels are its centre plus (540, 960). The order
 * matters in the first test: build, type through the driver, step the engine, capture, then look.
 * Glyphs are checked by counting pixels within wide limits, since their exact shapes depend on the
 * font.
 */
#include "UiFixture.h"

#include <cstdlib>

#include "engine/driver/Driver.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"

using namespace uitest;

namespace {

// Counts pixels of the frame (top row first) inside a screen rectangle (origin bottom-left) that
// match a test.
template <class Test>
int CountPixels(const PixelCanvas& frame, Rect screen, Test test) {
  int n = 0;
  for (int y = static_cast<int>(screen.yMin()); y < static_cast<int>(screen.yMax()); ++y) {
    for (int x = static_cast<int>(screen.xMin()); x < static_cast<int>(screen.xMax()); ++x) {
      // The frame's rows run downwards and the screen's y upwards, so at a height of 1920 screen
      // row 0 is frame row 1919. The upper bounds are excluded, so neighbouring rectangles share
      // no pixel.
      if (test(frame.GetPixel(x, frame.height() - 1 - y))) ++n;
    }
  }
  return n;
}

// Allows about 5 of 255 steps per channel for rounding on the way through the renderer. Alpha is
// not compared.
bool ScreenNear(Color a, Color b) {
  return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
}

}  // namespace

TEST_F(UiFixture, ASmallScreenRendersItsControls) {
  const Color bg = Color::FromBytes(30, 40, 60), buttonColor = Color::FromBytes(255, 123, 0);
  const Color fillColor = Color::FromBytes(40, 200, 80), rowColor = Color::FromBytes(90, 90, 160);
  Panel("Background", {0, 0}, {1080, 1920}, bg);

  auto* title = Box("Title", {0, 700}, {900, 120})->gameObject()->AddComponent<ui::Text>();
  title->setText("排行榜");
  title->fontSize = 80;
  title->alignment = ui::TextAnchor::MiddleCenter;
  title->setColor(Color::white());

  int clicks = 0;
  // Centred at pixel (540, 1410), the button covers x 340 to 740 and y 1340 to 1480; the sample at
  // x 350 below is just inside its left edge, clear of the label.
  Button* start = MakeButton("Start", {0, 450}, {400, 140}, &clicks);
  start->targetGraphic->setColor(buttonColor);
  auto* startLabel = Box("Label", {0, 0}, {400, 140}, start->transform())->gameObject()->AddComponent<ui::Text>();
  startLabel->setText("开始");
  startLabel->fontSize = 60;
  startLabel->alignment = ui::TextAnchor::MiddleCenter;
  startLabel->setColor(Color::white());
  // The label covers the whole button, so it must not take pointer hits meant for the button under
  // it.
  startLabel->raycastTarget = false;

  Panel("Volume", {0, 250}, {600, 40}, Color::gray());
  RectTransform* volume = canvas->transform()->Find("Volume")->gameObject()->GetComponent<RectTransform>();
  // The fill has no size of its own; the slider gives it one through fillRect. At 0.5 it covers x
  // 240 to 540 of a bar that ends at 840.
  Image* fill = Panel("Fill", {0, 0}, {0, 0}, fillColor, volume->transform());
  auto* slider = volume->gameObject()->AddComponent<Slider>();
  slider->fillRect = fill->rectTransform();
  slider->setValue(0.5f);

  Image* fieldBg = Panel("Name", {0, 100}, {600, 90}, Color::white());
  auto* field = fieldBg->gameObject()->AddComponent<InputField>();
  auto* fieldText = Box("Text", {0, 0}, {580, 80}, fieldBg->transform())->gameObject()->AddComponent<ui::Text>();
  fieldText->fontSize = 48;
  fieldText->alignment = ui::TextAnchor::MiddleLeft;
  fieldText->setColor(Color::black());
  field->textComponent = fieldText;

  Image* viewport = Panel("Ranks", {0, -500}, {800, 600}, Color::FromBytes(20, 20, 20));
  // Clips the list's rows to the viewport; the last check of this test looks for rows drawn below
  // it.
  viewport->gameObject()->AddComponent<RectMask>();
  auto* list = viewport->gameObject()->AddComponent<ListView>();
  list->itemSpacing = 20;
  // Builds one row. The child must be called "name", because the callback given to InitListView
  // looks it up by that name to set its text.
  list->AddTemplate("rankItem", [&] {
    GameObject* row = GameObject::Create("rankItem");
    row->AddComponent<RectTransform>()->setSizeDelta({800, 130});
    row->AddComponent<Image>()->setColor(rowColor);
    GameObject* name = GameObject::Create("name", row->transform());
    name->AddComponent<RectTransform>()->StretchToParent();
    auto* t = name->AddComponent<ui::Text>();
    t->fontSize = 50;
    t->alignment = ui::TextAnchor::MiddleCenter;
    t->setColor(Color::white());
    return row;
  });
  list->InitListView(20, [](ListView& lv, int index) {
    ListViewItem* item = lv.NewListViewItem("rankItem");
    // Indices start at 0 and the shown numbers at 1, so index 0 reads "玩家1".
    item->transform()->Find("name")->gameObject()->GetComponent<ui::Text>()->setText("玩家" + std::to_string(index + 1));
    return item;
  });

  // The text goes in by the driver's command and the object's path, so the path, the field and its
  // text component have to work together. It comes before the step so that the captured frame can
  // show it.
  ASSERT_TRUE(engine::Driver::Execute(R"({"cmd":"type","path":"Canvas/Name","text":"小明"})").find("\"ok\":true") !=
              std::string::npos);
  engine.Step(1 / 60.f);

  PixelCanvas frame;
  ASSERT_TRUE(Renderer::Get().CaptureFrame(frame));
  ASSERT_EQ(frame.width(), 1080);
  ASSERT_EQ(frame.height(), 1920);
  // Only writes a picture when the variable is set; the checks do not depend on it.
  if (const char* out = std::getenv("ZM_UI_SCREENSHOT")) Renderer::Get().WriteScreenshot(out);

  auto white = [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
  auto dark = [](Color c) { return c.r < 0.2f && c.g < 0.2f && c.b < 0.2f; };
  // The Chinese title draws white glyphs on the background (a missing font or glyphs would not).
  int titleInk = CountPixels(frame, {90, 1600, 900, 120}, white);
  // The region holds 900 * 120 = 108000 pixels. The lower limit rules out an empty title, the
  // upper one (54000) a filled block.
  EXPECT_GT(titleInk, 2000);
  EXPECT_LT(titleInk, 900 * 120 / 2) << "glyphs, not a filled box";
  // The button is its colour with a white label in the middle.
  EXPECT_TRUE(ScreenNear(frame.GetPixel(350, 1920 - 1 - 1410), buttonColor));
  EXPECT_GT(CountPixels(frame, {440, 1350, 200, 120}, white), 500);
  // The slider is filled half way.
  EXPECT_TRUE(ScreenNear(frame.GetPixel(400, 1920 - 1 - 1210), fillColor));
  // x 700 lies right of the fill's end at 540, so the bar's own grey must show.
  EXPECT_TRUE(ScreenNear(frame.GetPixel(700, 1920 - 1 - 1210), Color::gray()));
  // The field shows the typed name in dark glyphs at its left.
  EXPECT_GT(CountPixels(frame, {250, 1020, 150, 80}, dark), 300);
  // A short name aligned left must leave the right part of the field empty.
  EXPECT_EQ(CountPixels(frame, {650, 1020, 150, 80}, dark), 0);
  // The list's viewport spans y 160..760: four rows of 130 with gaps of 20 fit, the fifth does not.
  EXPECT_TRUE(ScreenNear(frame.GetPixel(200, 1920 - 1 - 700), rowColor));                      // first row
  // Rows go down from 760: the first ends at 630, the gap at 610, and the fourth covers 310 to
  // 180. With the gap after it the fifth would start at 160, exactly the viewport's lower edge.
  EXPECT_TRUE(ScreenNear(frame.GetPixel(200, 1920 - 1 - 620), Color::FromBytes(20, 20, 20)));  // the gap
  EXPECT_TRUE(ScreenNear(frame.GetPixel(200, 1920 - 1 - 250), rowColor));                      // fourth row
  EXPECT_EQ(list->shownItems().size(), 4u);
  EXPECT_EQ(CountPixels(frame, {140, 100, 800, 60}, [&](Color c) { return ScreenNear(c, rowColor); }), 0)
      << "nothing of the list below its viewport";
}

TEST_F(UiFixture, FadesAnimateImageAndTextAlpha) {
  Image* img = Panel("Flash", {0, 0}, {100, 100}, Color::red());
  auto* label = Box("Label", {0, 0}, {100, 100})->gameObject()->AddComponent<ui::Text>();
  label->setText("好");
  bool done = false;
  DOFade(img, 0, 0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  DOColor(label, Color(0, 0, 1, 0.5f), 0.5f).SetEase(Ease::Linear);
  // 15 steps are 0.25 s, half of the fade. One step changes alpha by about 0.033, so the tolerance
  // allows for being a frame early or late.
  for (int i = 0; i < 15; ++i) engine.Step(1 / 60.f);
  EXPECT_NEAR(img->alpha(), 0.5f, 0.05f);
  EXPECT_EQ(img->color().r, 1) << "a fade leaves the colour";
  // 35 steps in total pass the 30 that the fade lasts, so the end value must be exact and the
  // callback must have run.
  for (int i = 0; i < 20; ++i) engine.Step(1 / 60.f);
  EXPECT_TRUE(done);
  EXPECT_EQ(img->alpha(), 0);
  EXPECT_EQ(label->color(), Color(0, 0, 1, 0.5f));
  // A faded graphic draws nothing but still covers what is under it.
  int clicks = 0;
  // A new object is the last sibling and lies on top; moving it to the front of the order puts it
  // under the faded image.
  MakeButton("Under", {0, 0}, {50, 50}, &clicks)->transform()->SetAsFirstSibling();
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 0);
}
