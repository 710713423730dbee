/*
 * Sends JSON command lines to the Driver and checks both the JSON replies and the effect on real
 * controls. Objects are addressed by their path of names from the canvas down. Clicks obey the
 * same rules as a user's press, so a disabled, covered or hidden button refuses them and the reply
 * says so.
 */
#include "UiFixture.h"

#include "engine/driver/Driver.h"
#include "engine/json/Json.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using namespace uitest;
using engine::json::Value;

namespace {
// value() insists that the reply parsed, so a malformed reply cannot pass as an empty result.
Value Drive(const std::string& line) { return Value::Parse(engine::Driver::Execute(line)).value(); }
}  // namespace

TEST_F(UiFixture, DriverClicksTypesAndFindsThroughTheEventSystem) {
  int clicks = 0;
  Image* panel = Panel("Panel", {0, 0}, {800, 800}, Color::FromBytes(192, 158, 123, 128));
  Button* ok = MakeButton("Ok", {0, -200}, {200, 100}, &clicks, panel->transform());
  auto* label = Box("Label", {0, 0}, {200, 100}, ok->transform())->gameObject()->AddComponent<ui::Text>();
  label->setText("确定");
  label->raycastTarget = false;
  Image* fieldBg = Panel("Name", {0, 100}, {400, 80}, Color::white(), panel->transform());
  auto* field = fieldBg->gameObject()->AddComponent<InputField>();
  field->textComponent = Box("Text", {0, 0}, {380, 70}, fieldBg->transform())->gameObject()->AddComponent<ui::Text>();

  EXPECT_TRUE(Drive(R"({"cmd":"click","path":"Canvas/Panel/Ok"})")["ok"].AsBool());
  EXPECT_EQ(clicks, 1);

  Value typed = Drive(R"({"cmd":"type","path":"Canvas/Panel/Name","text":"小明"})");
  ASSERT_TRUE(typed["ok"].AsBool()) << engine::json::Dump(typed);
  EXPECT_EQ(typed["text"], "小明");
  EXPECT_EQ(field->text(), "小明");

  Value found = Drive(R"({"cmd":"find","path":"Canvas/Panel/Ok"})");
  EXPECT_EQ(found["label"], "确定");
  EXPECT_EQ(found["interactable"], true);
  // The rectangle is x, y, width, height in screen pixels from the lower left corner. On the 1080
  // x 1920 screen the centre is (540, 960), so the button's left edge is 540 - 100 = 440 and its
  // bottom is 960 - 200 - 50 = 710.
  EXPECT_EQ(found["rect"], Value::Array({440, 710, 200, 100}));
  Value panelFound = Drive(R"({"cmd":"find","path":"Canvas/Panel"})");
  // Colours are reported as fractions, so the alpha byte 128 comes back as about 0.502.
  EXPECT_NEAR(panelFound["color"][3].AsDouble(), 128 / 255.0, 1e-6);
  EXPECT_EQ(Drive(R"({"cmd":"find","path":"Canvas/Panel/Ok/Label"})")["text"], "确定");

  ok->setInteractable(false);
  Value disabled = Drive(R"({"cmd":"click","path":"Canvas/Panel/Ok"})");
  EXPECT_EQ(disabled["ok"], false);
  EXPECT_NE(disabled["error"].AsString().find("not interactable"), std::string::npos);
  EXPECT_EQ(Drive(R"({"cmd":"find","path":"Canvas/Panel/Ok"})")["interactable"], false);

  ok->setInteractable(true);
  // The toast is made after the panel and directly on the canvas, so it lies over the button's
  // centre, and the error names it by path.
  Panel("Toast", {0, -200}, {600, 200}, Color::black());
  Value covered = Drive(R"({"cmd":"click","path":"Canvas/Panel/Ok"})");
  EXPECT_EQ(covered["ok"], false);
  EXPECT_NE(covered["error"].AsString().find("covered by Canvas/Toast"), std::string::npos) << engine::json::Dump(covered);
  // Still 1 from the first click: neither the disabled nor the covered attempt reached the
  // handler.
  EXPECT_EQ(clicks, 1);

  panel->gameObject()->SetActive(false);
  EXPECT_EQ(Drive(R"({"cmd":"click","path":"Canvas/Panel/Ok"})")["ok"], false);
  EXPECT_EQ(Drive(R"({"cmd":"click","path":"Canvas/Nothing"})")["ok"], false);
}
