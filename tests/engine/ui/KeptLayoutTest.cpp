// The UI keeps its layout and draw order between presses; each change that moves, hides, reorders
// or re-sorts a control must reach the very next press, also in the same frame as the change.
#include "UiFixture.h"

#include <cctype>
#include <map>
#include <ostream>
#include <string>

using namespace uitest;

namespace {

// The objects that the cases change, made anew for each test. The positions are in canvas units
// from the centre, or from the parent's centre for a child.
struct Controls {
  Button* left;      // at (-200, 0)
  Button* right;     // at (200, 0)
  Image* cover;      // a panel at (0, 400), below both buttons in order
  Image* holder;     // a panel at (0, -500) whose child stretches over it
  Button* stretched; // fills `holder`
};

// One row of the table: a change to make, a place to tap afterwards and the button that must
// answer. The change is a plain function pointer, so its lambda cannot capture and gets all it
// needs through its two arguments.
struct Case {
  const char* name;
  void (*change)(Controls&, UiFixture&);
  Vector2 tap;           // in canvas units from the centre
  const char* expected;  // the button that must fire, or null for none
};

// GoogleTest finds this by its name and argument type, and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

RectTransform* RectOf(Button* b) { return b->GetComponent<RectTransform>(); }

}  // namespace

struct KeptLayoutTest : UiFixture {
  Controls scene;
  std::map<std::string, int> clicks;

  // Counts clicks under the button's name, not in a separate int, so that TapFired can tell which
  // button answered and notice if two did.
  Button* Counted(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
    Button* b = MakeButton(name, centre, size, nullptr, parent);
    b->onClick.AddListener([this, name] { ++clicks[name]; });
    return b;
  }

  void SetUp() override {
    // The cover is made first so that both buttons come after it and lie on top. Cases that move
    // it over a button therefore also have to change the order.
    scene.cover = Panel("Cover", {0, 400}, {300, 300}, Color::gray());
    scene.left = Counted("Left", {-200, 0}, {100, 100});
    scene.right = Counted("Right", {200, 0}, {100, 100});
    scene.holder = Panel("Holder", {0, -500}, {200, 100}, Color::gray());
    scene.stretched = Counted("Stretched", {0, 0}, {0, 0}, scene.holder->transform());
    // The button was made with size zero; stretching gives it the holder's 200 x 100, and it has
    // to follow every later change of that size.
    scene.stretched->GetComponent<RectTransform>()->StretchToParent();
  }

  // The name of the one button a tap at the point fired, or "" for none.
  std::string TapFired(Vector2 canvasPoint) {
    // Forgets earlier taps, so the counts below belong to this one alone.
    clicks.clear();
    Tap(Screen(canvasPoint));
    std::string fired;
    for (auto& [name, n] : clicks) {
      EXPECT_EQ(n, 1) << name;
      EXPECT_TRUE(fired.empty()) << "two buttons fired: " << fired << " and " << name;
      fired = name;
    }
    return fired;
  }
};

// Most tap points hit only if the new layout is used. Resized to 400, Left spans -400 to 0, so -20
// is inside; before, it ended at -150. Re-anchored at 0.25 of 1080, its origin is -270 and its
// centre -270 - 200 = -470. With its pivot on the left edge it spans -200 to -100, which takes in
// -120. Turned by 60 degrees, a press 80 off centre maps back to 80 * cos 60 = 40, within the half
// width of 50.
const Case kCases[] = {
    {"moved by its anchored position", [](Controls& s, UiFixture&) { RectOf(s.left)->setAnchoredPosition({-200, 300}); },
     {-200, 300}, "Left"},
    {"moved away from the old place", [](Controls& s, UiFixture&) { RectOf(s.left)->setAnchoredPosition({-200, 300}); },
     {-200, 0}, nullptr},
    {"moved through its transform, as a tween does",
     [](Controls& s, UiFixture&) { s.left->transform()->setLocalPosition({-200, -250, 0}); }, {-200, -250}, "Left"},
    {"resized", [](Controls& s, UiFixture&) { RectOf(s.left)->setSizeDelta({400, 100}); }, {-20, 0}, "Left"},
    {"re-anchored", [](Controls& s, UiFixture&) { RectOf(s.left)->setAnchors({0.25f, 0.5f}, {0.25f, 0.5f}); },
     {-470, 0}, "Left"},
    {"its pivot moved", [](Controls& s, UiFixture&) { RectOf(s.left)->setPivot({0, 0.5f}); }, {-120, 0}, "Left"},
    {"its parent moved through its transform",
     [](Controls& s, UiFixture&) { s.holder->transform()->setLocalPosition({0, -700, 0}); }, {0, -700}, "Stretched"},
    {"moved with the mask that clips it",
     [](Controls& s, UiFixture&) {
       s.holder->gameObject()->AddComponent<RectMask>();
       RectOf(s.left)->setAnchoredPosition({0, 0});
       // As the holder's last child, Left lies over Stretched and takes the press.
       s.left->transform()->SetParent(s.holder->transform(), false);
       UISystem::Get().DrawOrder();  // kept with the clip where the mask is now
       // Only the holder's transform is touched, yet Left and the clip must both travel from y
       // -500 to 300. If the clip stayed behind, Left would be cut away at the place being tapped.
       s.holder->transform()->setLocalPosition({0, 300, 0});
     },
     {0, 300}, "Left"},
    // Turned about the vertical axis a press is mapped back onto the flat rectangle, which then
    // reaches further out than the turned picture does.
    {"turned out of the screen's plane",
     [](Controls& s, UiFixture&) { s.left->transform()->setLocalEulerAngles({0, 60, 0}); }, {-200 + 80, 0}, "Left"},
    {"scaled to nothing", [](Controls& s, UiFixture&) { s.left->transform()->setLocalScale({0, 0, 1}); }, {-200, 0},
     nullptr},
    {"its parent grew, and the stretched child with it",
     [](Controls& s, UiFixture&) { s.holder->rectTransform()->setSizeDelta({600, 100}); }, {250, -500}, "Stretched"},
    {"its parent moved", [](Controls& s, UiFixture&) { s.holder->rectTransform()->setAnchoredPosition({0, -700}); },
     {0, -700}, "Stretched"},
    {"hidden", [](Controls& s, UiFixture&) { s.left->gameObject()->SetActive(false); }, {-200, 0}, nullptr},
    {"its parent hidden", [](Controls& s, UiFixture&) { s.holder->gameObject()->SetActive(false); }, {0, -500},
     nullptr},
    {"its graphic disabled", [](Controls& s, UiFixture&) { s.left->targetGraphic->setEnabled(false); }, {-200, 0},
     nullptr},
    {"its graphic destroyed", [](Controls& s, UiFixture&) { Destroy(s.left->targetGraphic.get()); }, {-200, 0}, nullptr},
    {"reparented under a panel elsewhere",
     [](Controls& s, UiFixture&) { s.left->transform()->SetParent(s.holder->transform(), false); }, {-200, -500},
     "Left"},
    {"covered when the cover moves over it and comes last",
     [](Controls& s, UiFixture&) {
       s.cover->rectTransform()->setAnchoredPosition({200, 0});
       // The move alone would leave the cover beneath Right. Coming last puts it on top, and as a
       // panel has no click handler, no button fires.
       s.cover->transform()->SetAsLastSibling();
     },
     {200, 0}, nullptr},
    {"uncovered when the cover goes back below it",
     [](Controls& s, UiFixture&) {
       s.cover->rectTransform()->setAnchoredPosition({200, 0});
       s.cover->transform()->SetAsLastSibling();
       // Undoes the line above, so the cover ends up in the same place but below Right again. Only
       // the final order may count.
       s.cover->transform()->SetAsFirstSibling();
     },
     {200, 0}, "Right"},
    {"covered by a new panel", [](Controls&, UiFixture& f) { f.Panel("New", {200, 0}, {50, 50}, Color::gray()); },
     {200, 0}, nullptr},
    {"covered by a canvas sorted above", [](Controls&, UiFixture& f) {
       Canvas* top = Canvas::Create("Top", -1);
       f.Panel("TopCover", {200, 0}, {50, 50}, Color::gray(), top->transform());
       // The canvas starts below the main one at -1 and is raised once its panel exists, so the
       // new sorting order itself has to be noticed.
       top->sortingOrder = 1;
     },
     {200, 0}, nullptr},
    {"uncovered when the canvas above sorts below", [](Controls&, UiFixture& f) {
       Canvas* top = Canvas::Create("Top", 1);
       f.Panel("TopCover", {200, 0}, {50, 50}, Color::gray(), top->transform());
       // The reverse: the panel starts out covering Right, and lowering its canvas to -1 must let
       // the press through.
       top->sortingOrder = -1;
     },
     {200, 0}, "Right"},
    {"clipped when a mask above it shrinks",
     [](Controls& s, UiFixture&) {
       s.holder->gameObject()->AddComponent<RectMask>();
       s.stretched->transform()->SetParent(s.holder->transform(), false);
       RectOf(s.left)->setAnchoredPosition({0, 0});
       s.left->transform()->SetParent(s.holder->transform(), false);
       // The mask now spans only -10 to 10. Left still spans -50 to 50 around the holder's centre,
       // so the tap at -30 is inside the button but outside the mask, and must be refused.
       s.holder->rectTransform()->setSizeDelta({20, 100});
     },
     {-30, -500}, nullptr},
    {"the screen changed size", [](Controls&, UiFixture&) { UISystem::Get().SetScreenSize({540, 960}); },
     // At half the screen the canvas keeps its units: the right button's centre is at a quarter of it.
     {-270 + 100, -480}, "Right"},
};

struct KeptLayoutChange : KeptLayoutTest, ::testing::WithParamInterface<Case> {};

TEST_P(KeptLayoutChange, AChangeReachesTheNextPressInTheSameFrame) {
  const Case& c = GetParam();
  // This tap also makes the UI lay itself out and keep the result. Without it, the tap after the
  // change might be the first to build anything, and a missed update would go unseen.
  ASSERT_EQ(TapFired({200, 0}), "Right") << "the kept order before the change";
  c.change(scene, *this);
  // TapFired returns "" when nothing fired, so a null expectation is turned into "" before
  // comparing.
  EXPECT_EQ(TapFired(c.tap), c.expected ? c.expected : "");
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptLayoutChange, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             // GoogleTest wants unique test names without spaces or punctuation,
                             // so "re-anchored" becomes "reanchored"; two case names must not
                             // differ only in such characters. The cast is needed because isalnum
                             // is undefined for negative char values.
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// Guards the cost of keeping the layout: rebuildCount must rise only when the UI itself changes in
// a way that needs a new layout, and moveCount covers plain moves.
TEST_F(KeptLayoutTest, TheOrderIsMadeOnlyForChangesOfTheUi) {
  auto& ui = UISystem::Get();
  // Brings the order up to date first, so that building the fixture's scene is not counted below.
  ui.DrawOrder();
  uint64_t made = ui.rebuildCount();
  GameObject* ship = GameObject::Create("Ship");  // a scene object, no part of the UI
  auto& es = EventSystem::Get();
  for (int i = 0; i < 10; ++i) {
    ship->transform()->setLocalPosition({static_cast<float>(i), 0, 0});
    // Switches the ship on and off as well as moving it, since both kinds of change matter when
    // they happen to a UI object.
    ship->SetActive(i % 2 == 0);
    es.ProcessPointer({Screen({static_cast<float>(i), 0}), false, false, false, {}});
    engine.Step(1 / 60.f);
  }
  EXPECT_EQ(ui.rebuildCount(), made);
  EXPECT_EQ(TapFired({200, 0}), "Right");
  EXPECT_EQ(ui.rebuildCount(), made);
  uint64_t moves = ui.moveCount();
  // Ten units up leaves the button spanning -40 to 60 in y, so the same tap point still hits it.
  scene.right->transform()->setLocalPosition({200, 10, 0});
  EXPECT_EQ(TapFired({200, 0}), "Right");
  EXPECT_EQ(TapFired({200, 0}), "Right");
  EXPECT_EQ(ui.rebuildCount(), made) << "a move keeps the order";
  EXPECT_EQ(ui.moveCount(), moves + 1) << "and is taken in once, not once per press";
  RectOf(scene.right)->setSizeDelta({120, 100});
  EXPECT_EQ(TapFired({200, 0}), "Right");
  // The second tap shows that the new size was taken in by the first one and is not worked out
  // again.
  EXPECT_EQ(TapFired({200, 0}), "Right");
  EXPECT_EQ(ui.rebuildCount(), made + 1) << "a new size lays out again, once";
}
