#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/WindowLoop.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

bool WindowNear(Color a, Color b) {
  return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f && std::fabs(a.b - b.b) < 0.03f;
}

bool g_quitHeard = false;

class Closer : public Behaviour {
 public:
  int frames = 0;
  void Update() override {
    if (++frames == 3) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);  // as the window's close button does
    }
  }
  void OnApplicationQuit() override { g_quitHeard = true; }
};

// A red left half and a green right half on blue.
void DrawHalves(Renderer& r) {
  r.clearColor = Color::blue();
  r.AddDrawSource([&r](DrawList& list) {
    float w = static_cast<float>(r.screenWidth()), h = static_cast<float>(r.screenHeight());
    list.AddRect({0, 0, w / 2, h / 2}, Color::red(), DrawLayer::Ui, 0);
    list.AddRect({w / 2, 0, w / 2, h / 2}, Color::green(), DrawLayer::Ui, 0);
  });
}

TEST(Window, ShowsTheSameFrameAsTheScreenshotLetterBoxed) {
  Engine engine;
  Renderer& r = Renderer::Get();
  r.SetScreenSize(90, 160);
  DrawHalves(r);
  ASSERT_TRUE(r.OpenWindow("test", 360, 640)) << SDL_GetError();
  engine.Step(1 / 60.f);
  EXPECT_EQ(r.framesPresented(), 1u);
  PixelCanvas shot, window;
  ASSERT_TRUE(r.CaptureFrame(shot));
  ASSERT_TRUE(r.CaptureWindow(window));
  ASSERT_EQ(window.width(), 360);
  // Four times the size: window pixel (4x, 4y) shows screenshot pixel (x, y).
  for (auto [x, y] : {std::pair{10, 150}, std::pair{80, 150}, std::pair{45, 20}}) {
    EXPECT_TRUE(WindowNear(window.GetPixel(4 * x, 4 * y), shot.GetPixel(x, y))) << x << "," << y;
  }
  EXPECT_TRUE(WindowNear(shot.GetPixel(10, 150), Color::red()));

  // A wide window keeps 9:16 with bars at the sides.
  SDL_SetWindowSize(r.window(), 800, 640);
  engine.Step(1 / 60.f);
  ASSERT_TRUE(r.CaptureWindow(window));
  ASSERT_EQ(window.width(), 800);
  EXPECT_TRUE(WindowNear(window.GetPixel(10, 320), Color::black()));    // bar
  EXPECT_TRUE(WindowNear(window.GetPixel(790, 320), Color::black()));  // bar
  EXPECT_TRUE(WindowNear(window.GetPixel(400, 200), Color::blue()));
  EXPECT_TRUE(WindowNear(window.GetPixel(400 - 90, 600), Color::red()));
  EXPECT_TRUE(WindowNear(window.GetPixel(400 + 90, 600), Color::green()));
  // Window points map back to the logical screen (origin bottom-left).
  Vector2 p = r.WindowToScreen(400, 320);
  EXPECT_NEAR(p.x, 45, 1);
  EXPECT_NEAR(p.y, 80, 1);
  Screen::setSleepTimeout(SleepTimeout::NeverSleep);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  Screen::setSleepTimeout(SleepTimeout::SystemSetting);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  // The window cannot be made smaller than the smallest readable size.
  SDL_SetWindowSize(r.window(), 90, 160);
  int w = 0, h = 0;
  SDL_GetWindowSize(r.window(), &w, &h);
  EXPECT_GE(w, Renderer::kMinimumWindowWidth);
  EXPECT_GE(h, Renderer::kMinimumWindowHeight);
  r.CloseWindow();
  EXPECT_FALSE(r.hasWindow());
}

TEST(Window, ClosingTheWindowEndsTheLoopAndTheGameHearsQuit) {
  Engine engine;
  Renderer::Get().SetScreenSize(90, 160);
  auto* closer = GameObject::Create("closer")->AddComponent<Closer>();
  engine.targetFrameRate = 30;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunWindowed(engine, /*frames=*/100, {"test", 90, 160}), 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(closer->frames, 3);  // the quit was taken before the fourth frame
  EXPECT_GE(seconds, 2.5 / 30);  // paced: at least the frames' share of a second
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_FALSE(Renderer::Get().hasWindow());
  g_quitHeard = false;
  engine.Shutdown();  // what the program does once the loop ends
  EXPECT_TRUE(g_quitHeard);
}

TEST(Window, FrameCountLimitAndInputFromWindowEvents) {
  Engine engine;
  Renderer::Get().SetScreenSize(90, 160);
  engine.targetFrameRate = -1;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  bool sawEscape = false;
  InputSystem::Get().AddFrameListener([&] { sawEscape = sawEscape || Input::GetKeyDown(KeyCode::Escape); });
  ASSERT_TRUE(Renderer::Get().OpenWindow("t", 90, 160));
  SDL_PushEvent(&key);
  PumpWindowEvents(engine);
  engine.Step(1 / 60.f);
  EXPECT_TRUE(sawEscape);
  // The keyboard's repeats are not new presses, but editing sees them.
  key.key.keysym.sym = SDLK_BACKSPACE;
  SDL_PushEvent(&key);
  key.key.repeat = 1;
  SDL_PushEvent(&key);
  PumpWindowEvents(engine);
  engine.Step(1 / 60.f);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace));
  SDL_PushEvent(&key);
  PumpWindowEvents(engine);
  engine.Step(1 / 60.f);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Backspace));
  EXPECT_TRUE(InputSystem::Get().GetKeyRepeat(KeyCode::Backspace));
  engine.Step(1 / 60.f);
  EXPECT_FALSE(InputSystem::Get().GetKeyRepeat(KeyCode::Backspace));
  Renderer::Get().CloseWindow();
  EXPECT_EQ(RunWindowed(engine, 4, {"t", 90, 160}), 0);
  EXPECT_EQ(engine.time().frameCount, 8u);  // four stepped here, four by the loop
}

}  // namespace
}  // namespace engine
