/*
 * Checks who receives a press when controls overlap, are disabled, are hidden or lie on different
 * canvases, and whether the UI or the scene owns it. ProcessPointer is fed one pointer state at a
 * time: position, pressed now, held, released now, and scroll. A full click is therefore a pressed
 * state followed by a released one, and ownership is settled at the press and kept until after the
 * release.
 */
#include "UiFixture.h"

#include "engine/ui/ListView.h"

using namespace uitest;

TEST_F(UiFixture, ACoveredButtonDoesNotFireAndTheCoverTakesThePress) {
  int under = 0, over = 0;
  MakeButton("Under", {0, 0}, {300, 100}, &under);
  Panel("Dialog", {0, 0}, {600, 600}, Color::gray());
  Tap(Screen({0, 0}));
  EXPECT_EQ(under, 0);
  EXPECT_TRUE(EventSystem::Get().currentPressTaken()) << "a press on any UI graphic is the UI's";

  // A button on top of the dialog gets it.
  MakeButton("Over", {0, 0}, {100, 100}, &over);
  Tap(Screen({0, 0}));
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
}

// A disabled button still takes the press, so the enabled one beneath it must not fire either; the
// sum checks both counters at once.
TEST_F(UiFixture, DisabledButtonsBlockButDoNotFire) {
  int under = 0, top = 0;
  MakeButton("Under", {0, 0}, {300, 100}, &under);
  Button* b = MakeButton("Top", {0, 0}, {300, 100}, &top);
  b->setInteractable(false);
  Tap(Screen({0, 0}));
  EXPECT_EQ(top + under, 0);
  // The state colour is applied as a tint on the target graphic.
  EXPECT_EQ(b->targetGraphic->tint(), b->colors.disabled) << "the disabled look shows";
  b->setInteractable(true);
  Tap(Screen({0, 0}));
  EXPECT_EQ(top, 1);
}

TEST_F(UiFixture, AClickNeedsPressAndReleaseOnTheSameControl) {
  int a = 0, b = 0;
  Button* left = MakeButton("A", {-200, 0}, {100, 100}, &a);
  MakeButton("B", {200, 0}, {100, 100}, &b);
  auto& es = EventSystem::Get();
  es.ProcessPointer({Screen({-200, 0}), true, true, false, {}});
  EXPECT_EQ(left->currentState(), Selectable::State::Pressed) << "the pressed look";
  EXPECT_EQ(left->targetGraphic->tint(), left->colors.pressed);
  // The pointer is dragged to B and let go there. A saw only the press and B only the release, so
  // neither counts a click, and A has to drop its pressed look.
  es.ProcessPointer({Screen({200, 0}), false, true, false, {}});
  es.ProcessPointer({Screen({200, 0}), false, false, true, {}});
  EXPECT_EQ(a + b, 0);
  EXPECT_EQ(left->currentState(), Selectable::State::Normal);
}

TEST_F(UiFixture, PressesOffTheUiFallThroughToTheScene) {
  MakeButton("Small", {0, 0}, {100, 100}, nullptr);
  auto& es = EventSystem::Get();
  // The button reaches 50 units from the centre, so a press at (300, 300) misses it. The return
  // value says whether the UI took the press.
  EXPECT_FALSE(es.ProcessPointer({Screen({300, 300}), true, true, false, {}}));
  EXPECT_FALSE(es.currentPressTaken());
  es.ProcessPointer({Screen({0, 0}), false, true, false, {}});
  EXPECT_FALSE(es.currentPressTaken()) << "a press keeps its owner when it moves over a control";
  es.ProcessPointer({Screen({0, 0}), false, false, true, {}});
  EXPECT_TRUE(es.ProcessPointer({Screen({0, 0}), true, true, false, {}}));
  es.ProcessPointer({Screen({0, 0}), false, false, true, {}});
  // The flag outlives the release so that scene code running later in that frame can still ask
  // about it. The next idle pointer state clears it.
  EXPECT_TRUE(es.currentPressTaken()) << "still readable in the frame of the release";
  es.ProcessPointer({Screen({0, 0}), false, false, false, {}});
  EXPECT_FALSE(es.currentPressTaken());
}

TEST_F(UiFixture, DeactivatingAPanelHidesItsControls) {
  int clicks = 0;
  Image* panel = Panel("Panel", {0, 0}, {500, 500}, Color::gray());
  MakeButton("Ok", {0, 0}, {100, 100}, &clicks, panel->transform());
  panel->gameObject()->SetActive(false);
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(EventSystem::Get().currentPressTaken());
  // A hidden control must leave the draw list as well as stop taking presses.
  for (auto& item : UISystem::Get().DrawOrder()) EXPECT_NE(item.graphic->gameObject()->name(), "Ok");
  panel->gameObject()->SetActive(true);
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, LaterCanvasesAndHigherSortingOrdersAreOnTop) {
  int low = 0, high = 0;
  Canvas* overlay = Canvas::Create("Overlay", 5);
  MakeButton("High", {0, 0}, {100, 100}, &high, overlay->transform());
  // The overlay has order 5, so raising the main canvas to 10 puts Low over High at the same spot.
  // Sorting order decides here, not which canvas was created last.
  canvas->sortingOrder = 10;  // now the main canvas is above the overlay
  MakeButton("Low", {0, 0}, {100, 100}, &low);
  Tap(Screen({0, 0}));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 0);
}

TEST_F(UiFixture, ClickThroughTheEventSystemReportsWhatHappened) {
  int clicks = 0;
  Button* b = MakeButton("Ok", {0, 0}, {100, 100}, &clicks);
  EXPECT_TRUE(EventSystem::Get().Click(b->gameObject()).clicked);
  EXPECT_EQ(clicks, 1);
  Panel("Cover", {0, 0}, {300, 300}, Color::gray());
  // Click obeys the same covering rule as a real press: it refuses and reports the reason, and the
  // count stays at 1.
  auto covered = EventSystem::Get().Click(b->gameObject());
  EXPECT_FALSE(covered.clicked);
  EXPECT_NE(covered.error.find("covered by"), std::string::npos) << covered.error;
  EXPECT_EQ(clicks, 1);
}

#include "engine/input/Input.h"

TEST_F(UiFixture, InjectedInputReachesTheUiBeforeTheScene) {
  int clicks = 0;
  MakeButton("Ok", {0, 0}, {200, 100}, &clicks);
  auto& input = InputSystem::Get();
  input.InjectMouseDown(Screen({0, 0}));
  // Injected input is only acted on when the engine steps, so the press and the release each get a
  // step of their own before the result is read.
  engine.Step(1 / 60.f);
  EXPECT_TRUE(input.pressClaimed());
  input.InjectMouseUp(Screen({0, 0}));
  engine.Step(1 / 60.f);
  EXPECT_EQ(clicks, 1);
  input.InjectMouseDown(Screen({300, 300}));
  engine.Step(1 / 60.f);
  EXPECT_FALSE(input.pressClaimed()) << "off the UI the press is the scene's";
  input.InjectMouseUp(Screen({300, 300}));
  engine.Step(1 / 60.f);
}
