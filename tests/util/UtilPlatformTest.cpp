/*
 * Checks the helpers that touch the platform: camera size by screen shape, clipboard, and mail
 * links. They run without a display, so the clipboard is tried with and without SDL video, and
 * opening a mail is observed through the log.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Config.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "util/Util.h"

TEST(UtilCameraTest, SizeFollowsTheScreenRatio) {
  engine::Engine engine;
  auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
  // SetCameraSize is given no camera, so the scene's camera carries the main tag.
  camera->gameObject()->setTag("MainCamera");
  struct Case { int w, h; float size; };
  // The second size applies once height is at least twice the width: 2160 / 1080 is exactly 2 and
  // gives 9, 2159 / 1080 falls just short and gives 5.
  const Case cases[] = {{1080, 2160, 9}, {1080, 2159, 5}, {1080, 1920, 5}, {1000, 3500, 9}, {1920, 1080, 5}};
  for (const auto& c : cases) {
    ASSERT_TRUE(engine::Renderer::Get().SetScreenSize(c.w, c.h));
    Util::SetCameraSize(5, 9);
    EXPECT_EQ(camera->orthographicSize, c.size) << c.w << "x" << c.h;
  }
}

TEST(UtilClipboardTest, CopiesThroughSdlOrInProcess) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_TRUE(Util::CopyToClipboard("邀请码 A1"));
  EXPECT_EQ(Util::ClipboardText(), "邀请码 A1");

  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();  // the dummy driver in tests
  EXPECT_TRUE(Util::CopyToClipboard("copied"));
  char* text = SDL_GetClipboardText();
  EXPECT_STREQ(text, "copied");
  // SDL allocates the returned text, and the caller must release it with SDL_free.
  SDL_free(text);
  EXPECT_EQ(Util::ClipboardText(), "copied");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(UtilMailTest, LinkIsBuiltOnlyFromAPlainAddress) {
  EXPECT_EQ(Util::BuildMailLink("help@zenmoor.example", "Zenmoor"), "mailto:help@zenmoor.example?subject=Zenmoor");
  // The subject is encoded byte by byte in UTF-8, so each Chinese character becomes three escapes;
  // & and = are escaped too and cannot start another field.
  EXPECT_EQ(Util::BuildMailLink("a.b+c@host", "Zen moor 病毒&x=1"),
            "mailto:a.b+c@host?subject=Zen%20moor%20%E7%97%85%E6%AF%92%26x%3D1");
  for (const char* bad : {"", "nobody", "@host", "me@", "me@host?cc=x@y", "me@host&x", "me you@host", "me@ho st",
                          "me@host\n", "a@b@c", "me@.host", "me@host.", "file:/etc/passwd@x", "me@host/../x"}) {
    EXPECT_FALSE(Util::BuildMailLink(bad, "Zenmoor").has_value()) << bad;
  }
}

TEST(UtilMailTest, OpenEmailUsesTheConfiguredAddress) {
  engine::Engine engine;  // headless: the link is only logged
  engine::Config::Reset();
  Util::DeclareConfiguration();
  engine::Config::Set(Util::kFeedbackMailConfigKey, "team@zenmoor.example");
  // Only log lines after this point count as a match.
  uint64_t since = engine::LogRing::LastSeq();
  EXPECT_TRUE(Util::OpenEmail());
  EXPECT_TRUE(engine::LogRing::Contains("mailto:team@zenmoor.example?subject=Zenmoor", since));
  engine::Config::Set(Util::kFeedbackMailConfigKey, "x@y?body=evil");
  EXPECT_FALSE(Util::OpenEmail());
  engine::Config::Reset();
}
