// The profile and feedback dialogs inside one engine, against the real game server.
#include "tests/e2e/InProcessFixture.h"

using nlohmann::json;
using Zenmoor::Game::Battle::GameUser;
using Zenmoor::Game::Battle::UpdateController;
using zme2e::InProcess;

// Calls the dialogs' handlers directly and checks the notice, the dialog's own state and what the
// server stored. Input checks answer within the call, so their notice is read at once; results
// that depend on the server are awaited with RunUntil. Stopping the server or changing the signing
// key produces the failures.
TEST_F(InProcess, ProfileDialogChecksItsInputAndRegistersTheNickname) {
  UpdateController* dialog = UpdateController::Get();
  ASSERT_NE(dialog, nullptr);
  dialog->Show();
  engine.Step(1 / 60.f);

  dialog->nickName->setText("小明");
  dialog->OnUpdate();  // no sex chosen yet
  EXPECT_EQ(Toast(), "请选择性别！");

  // The second choice must replace the first, in the value and in the colours of both buttons.
  dialog->OnSex(1);
  dialog->OnSex(0);
  EXPECT_EQ(dialog->sex, 0);
  auto face = [](engine::ui::Button* b) { return b->gameObject()->GetComponent<engine::ui::Image>()->color(); };
  EXPECT_EQ(face(dialog->girl.get()), dialog->active);
  EXPECT_EQ(face(dialog->boy.get()), dialog->normal);

  // U+3000 is the full-width space; a name of nothing but spaces, this one included, counts as
  // empty.
  dialog->nickName->setText("  \u3000 ");
  dialog->OnUpdate();
  EXPECT_EQ(Toast(), "请输入昵称！");
  EXPECT_EQ(dialog->messages->text(), "请输入昵！");

  dialog->nickName->setText("A");
  dialog->OnRegister();
  EXPECT_EQ(Toast(), "请输入3位以上昵称！");

  dialog->nickName->setText(" 小明同学 ");
  // The reference turns empty when the dialog is destroyed, which is how the wait below sees it
  // close. The raw pointer must not be used after that.
  engine::Ref<UpdateController> open(dialog);
  dialog->OnUpdate();
  // The name is trimmed and set on the local user before any answer from the server has been
  // awaited.
  EXPECT_EQ(GameUser::User().name, "小明同学");
  EXPECT_EQ(GameUser::User().sex, 0);
  ASSERT_TRUE(RunUntil([&] { return !open; })) << "the dialog closes when the registration completes";
  EXPECT_EQ(UpdateController::instance(), nullptr);
  StopServer();
  std::optional<nlohmann::json> stored = store.FindUser("battle", Zenmoor::Data::BaseUser::GetActivation());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ((*stored)["name"], "小明同学");
  EXPECT_EQ((*stored)["sex"], 0);
  EXPECT_EQ((*stored)["action"], 1);
}

TEST_F(InProcess, ProfileDialogClosesAlsoWhenTheServerIsGone) {
  StopServer();
  UpdateController* dialog = UpdateController::Get();
  ASSERT_NE(dialog, nullptr);
  engine::Ref<UpdateController> open(dialog);
  dialog->nickName->setText("Bob");
  dialog->OnSex(1);
  dialog->OnUpdate();
  ASSERT_TRUE(RunUntil([&] { return !open; }));
  EXPECT_EQ(GameUser::User().name, "Bob");  // kept for the next registration
}

TEST_F(InProcess, FeedbackSaysSentOnlyWhenTheServerTookIt) {
  using Zenmoor::Base::AdviseController;
  AdviseController* dialog = AdviseController::Get();
  ASSERT_NE(dialog, nullptr);
  dialog->Show("other-id");
  dialog->OnSubmit();
  EXPECT_EQ(Toast(), "问题不能为空！");

  // This choice is what the stored message carries as its `ask` text, checked below.
  dialog->cat1->setValue(1);
  dialog->qu->setText("棋盘太小了，能不能更大？");
  dialog->contact->setText("qq 12345");
  dialog->OnSubmit();
  dialog->OnSubmit();  // a second press while the first is on its way sends nothing
  ASSERT_TRUE(RunUntil([&] { return Toast() == AdviseController::kSent; })) << Toast();
  EXPECT_EQ(dialog->qu->text(), "");
  auto messages = store.Messages();
  // One message, although OnSubmit was called twice.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].question, "棋盘太小了，能不能更大？");
  EXPECT_EQ(messages[0].ask, "遇到问题");
  EXPECT_EQ(messages[0].contact, "qq 12345");

  // Without the server the notice says so and the question stays for another try.
  StopServer();
  dialog->qu->setText("第二个问题");
  dialog->OnSubmit();
  ASSERT_TRUE(RunUntil([&] { return Toast() == AdviseController::kNotSent; })) << Toast();
  EXPECT_EQ(dialog->qu->text(), "第二个问题");
  // Back to false after the failure, so the next press is not ignored as a second one.
  EXPECT_FALSE(dialog->sending());
}

TEST_F(InProcess, FeedbackRefusedByTheServerIsNotReportedAsSent) {
  using Zenmoor::Base::AdviseController;
  // Set before submitting, so the request is signed with a key the server does not share.
  engine::Config::Set("server.sign_key", "ffffffffffffffffffffffffffffffff");  // the server answers 403
  AdviseController* dialog = AdviseController::Get();
  ASSERT_NE(dialog, nullptr);
  dialog->qu->setText("hello");
  dialog->OnSubmit();
  ASSERT_TRUE(RunUntil([&] { return Toast() == AdviseController::kNotSent; })) << Toast();
  // A refusal is treated like a lost connection: the text stays in the field for another try.
  EXPECT_EQ(dialog->qu->text(), "hello");
  EXPECT_TRUE(store.Messages().empty());
}
