/*
 * Checks that disabling and restoring a button reaches every button nested below it. Three levels
 * are built, each parented to the one above and carrying its own image and label; the helpers get
 * only the top object. Frames must run after each call because the fades take time.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "util/Util.h"

namespace {
struct Level {
  engine::ui::Button* button;
  engine::ui::Image* image;
  engine::ui::Text* label;
};
// The label sits on a child object, so the helpers must look below the button to find it.
Level MakeLevel(const char* name, engine::Transform* parent) {
  auto* obj = engine::GameObject::Create(name, parent);
  obj->AddComponent<engine::ui::RectTransform>();
  auto* image = obj->AddComponent<engine::ui::Image>();
  auto* button = obj->AddComponent<engine::ui::Button>();
  auto* labelObj = engine::GameObject::Create(std::string(name) + "Label", obj->transform());
  labelObj->AddComponent<engine::ui::RectTransform>();
  return {button, image, labelObj->AddComponent<engine::ui::Text>()};
}
}  // namespace

TEST(UtilButtonsTest, DisableAndRestoreEveryNestedLevelOnUnscaledTime) {
  engine::Engine engine;
  Level top = MakeLevel("Top", nullptr);
  Level mid = MakeLevel("Mid", top.button->transform());
  Level low = MakeLevel("Low", mid.button->transform());
  const Level levels[] = {top, mid, low};

  engine::Time::setTimeScale(0);  // the fades run on unscaled time
  Util::ButtonDisable(top.button->gameObject());
  engine.RunFrames(70);
  for (const auto& l : levels) {
    EXPECT_FALSE(l.button->enabled());
    EXPECT_NEAR(l.image->color().a, 0.5f, 1e-4);
    // The label's colour is compared exactly, the faded image's alpha within a tolerance.
    EXPECT_EQ(l.label->color(), engine::Color(1, 1, 1, 0.2f));
  }
  Util::ButtonRestore(top.button->gameObject());
  engine.RunFrames(70);
  for (const auto& l : levels) {
    EXPECT_TRUE(l.button->enabled());
    EXPECT_NEAR(l.image->color().a, 1.0f, 1e-4);
    EXPECT_EQ(l.label->color(), engine::Color::white());
  }
  // A null object must be accepted without effect.
  Util::ButtonDisable(nullptr);
  Util::ButtonRestore(nullptr);
}
