#include "UiFixture.h"

#include <nlohmann/json.hpp>

#include "engine/driver/Driver.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using namespace uitest;
using nlohmann::json;

namespace {
json Drive(const std::string& line) { return json::parse(engine::Driver::Execute(line)); }
}  // namespace

TEST_F(UiFixture, DriverClicksTypesAndFindsThroughTheEventSystem) {
  int clicks = 0;
  Image* panel = Panel("Panel", {0, 0}, {800, 800}, Color::FromBytes(192, 158, 123, 128));
  Button* ok = MakeButton("Ok", {0, -200}, {200, 100}, &clicks, panel->transform());
  auto* label = Box("Label", {0, 0}, {200, 100}, ok->transform())->gameObject()->AddComponent<Text>();
  label->setText("确定");
  label->raycastTarget = false;
  Image* fieldBg = Panel("Name", {0, 100}, {400, 80}, Color::white(), panel->transform());
  auto* field = fieldBg->gameObject()->AddComponent<InputField>();
  field->textComponent = Box("Text", {0, 0}, {380, 70}, fieldBg->transform())->gameObject()->AddComponent<Text>();

  EXPECT_TRUE(Drive(R"({"cmd":"click","path":"Canvas/Panel/Ok"})")["ok"]);
  EXPECT_EQ(clicks, 1);

  json typed = Drive(R"({"cmd":"type","path":"Canvas/Panel/Name","text":"小明"})");
  ASSERT_TRUE(typed["ok"]) << typed.dump();
  EXPECT_EQ(typed["text"], "小明");
  EXPECT_EQ(field->text(), "小明");

  json found = Drive(R"({"cmd":"find","path":"Canvas/Panel/Ok"})");
  EXPECT_EQ(found["label"], "确定");
  EXPECT_EQ(found["interactable"], true);
  EXPECT_EQ(found["rect"], json::array({440, 710, 200, 100}));
  json panelFound = Drive(R"({"cmd":"find","path":"Canvas/Panel"})");
  EXPECT_NEAR(panelFound["color"][3].get<double>(), 128 / 255.0, 1e-6);
  EXPECT_EQ(Drive(R"({"cmd":"find","path":"Canvas/Panel/Ok/Label"})")["text"], "确定");

  ok->setInteractable(false);
  json disabled = Drive(R"({"cmd":"click","path":"Canvas/Panel/Ok"})");
  EXPECT_FALSE(disabled["ok"]);
  EXPECT_NE(disabled["error"].get<std::string>().find("not interactable"), std::string::npos);
  EXPECT_EQ(Drive(R"({"cmd":"find","path":"Canvas/Panel/Ok"})")["interactable"], false);

  ok->setInteractable(true);
  Panel("Toast", {0, -200}, {600, 200}, Color::black());
  json covered = Drive(R"({"cmd":"click","path":"Canvas/Panel/Ok"})");
  EXPECT_FALSE(covered["ok"]);
  EXPECT_NE(covered["error"].get<std::string>().find("covered by Canvas/Toast"), std::string::npos) << covered.dump();
  EXPECT_EQ(clicks, 1);

  panel->gameObject()->SetActive(false);
  EXPECT_FALSE(Drive(R"({"cmd":"click","path":"Canvas/Panel/Ok"})")["ok"]);
  EXPECT_FALSE(Drive(R"({"cmd":"click","path":"Canvas/Nothing"})")["ok"]);
}
