/*
 * Checks the account record: its defaults without a login, how it is saved and read back, the
 * daily water figure, and the identity it lends to the wire records. Tests save an account through
 * UpdateUser, then look at the raw stored row, or restart and ask the getters again. The row and
 * the credential store are separate, so a token that returns after a restart while absent from the
 * row must have come from the credential store.
 */
#include "account/BaseUser.h"

#include <gtest/gtest.h>

#include "account/AppSign.h"
#include "account/DeviceInfo.h"
#include "account/GameOverBase.h"
#include "account/ModelBase.h"
#include "tests/account/AccountFixture.h"

namespace {

using Zenmoor::Data::BaseUser;

class BaseUserTest : public accounttest::AccountTest {
 protected:
  // One fixed account in which only the token varies, so the tests can expect the same uid, codes
  // and version throughout.
  static std::unique_ptr<BaseUser> Account(std::optional<std::string> token) {
    auto user = std::make_unique<BaseUser>();
    user->uid = 4242;
    user->ucode = "U-77";
    user->mobile = "13800000000";
    user->token = std::move(token);
    user->pwd = "platform-pwd";
    user->nick_name = "小明";
    user->ver = "1.0.3";
    return user;
  }
};

// A missing token reads as the text "null", not as an empty string.
TEST_F(BaseUserTest, WithoutAnAccountEveryGetterHasItsDefault) {
  EXPECT_EQ(BaseUser::User(), nullptr);
  EXPECT_EQ(BaseUser::GetUCode(), "");
  EXPECT_EQ(BaseUser::GetMobile(), "");
  EXPECT_EQ(BaseUser::GetUID(), 0);
  EXPECT_EQ(BaseUser::GetAccessToken(), "null");
  EXPECT_EQ(BaseUser::GetDayWater(), 0);
  EXPECT_EQ(BaseUser::GetVersion(), 0);
  // Adding water without an account must neither create one nor write a row, as the next two
  // checks show.
  BaseUser::SetWater(5);
  EXPECT_EQ(BaseUser::User(), nullptr);
  EXPECT_FALSE(engine::Prefs::HasKey("baseuserUser"));
  // The activation code is the lower-case digest of the device identifier, the same after a restart.
  std::string code = BaseUser::GetActivation();
  EXPECT_EQ(code, Util::GetMD5Pwd(Util::GetDeviceUniqueIdentifier()));
  // An MD5 digest has 16 bytes, written as 32 hex digits.
  EXPECT_EQ(code.size(), 32u);
  Restart();
  EXPECT_EQ(BaseUser::GetActivation(), code);
}

TEST_F(BaseUserTest, CredentialsAreKeptOutOfTheStoredTextAndSurviveARestart) {
  BaseUser::UpdateUser(Account("secret-token-1"));
  std::string stored = engine::Prefs::GetString("baseuserUser");
  // Finding the ucode proves the row was written; without it the absence checks below would also
  // pass on an empty row.
  EXPECT_NE(stored.find("\"ucode\":\"U-77\""), std::string::npos);
  EXPECT_EQ(stored.find("secret-token-1"), std::string::npos);
  EXPECT_EQ(stored.find("platform-pwd"), std::string::npos);
  EXPECT_EQ(stored.find("\"token\""), std::string::npos);

  Restart();
  ASSERT_NE(BaseUser::User(), nullptr);
  EXPECT_EQ(BaseUser::GetAccessToken(), "secret-token-1");
  EXPECT_EQ(BaseUser::User()->pwd, "platform-pwd");
  EXPECT_EQ(BaseUser::GetUID(), 4242);
  EXPECT_EQ(BaseUser::GetNickName(), "小明");
  // The account's version text "1.0.3" reads as the number 103.
  EXPECT_FLOAT_EQ(BaseUser::GetVersion(), 103.0f);
}

TEST_F(BaseUserTest, AnOldTextWithInlineCredentialsIsReadAndMovedAtTheNextSave) {
  // A row in the older form, with token and password inside the text itself.
  engine::Prefs::SetString("baseuserUser", R"({"uid":9,"ucode":"old","token":"inline-tok","pwd":"inline-pwd"})");
  ASSERT_NE(BaseUser::User(), nullptr);
  EXPECT_EQ(BaseUser::GetAccessToken(), "inline-tok");
  // Without an argument the cached account is saved again, which moves its credentials out of the
  // text.
  BaseUser::UpdateUser();
  EXPECT_EQ(engine::Prefs::GetString("baseuserUser").find("inline-"), std::string::npos);
  // The row no longer holds them, so after this restart only the credential store can supply both
  // values.
  Restart();
  EXPECT_EQ(BaseUser::GetAccessToken(), "inline-tok");
  EXPECT_EQ(BaseUser::User()->pwd, "inline-pwd");
}

TEST_F(BaseUserTest, EmptyTokenReadsAsNullAndBrokenTextMeansNoAccount) {
  BaseUser::UpdateUser(Account(""));
  EXPECT_EQ(BaseUser::GetAccessToken(), "null");
  // The field itself holds "null" too, not just the getter's result.
  EXPECT_EQ(BaseUser::User()->token, "null");

  // The cache must go first, or User() would return the account in memory and not look at the
  // broken row.
  ForgetCaches();
  engine::Prefs::SetString("baseuserUser", "{not json");
  EXPECT_EQ(BaseUser::User(), nullptr);
  EXPECT_EQ(BaseUser::GetAccessToken(), "null");
  // The old identity outlives the next login's save.
  BaseUser::UpdateUser(Account("fresh"));
  EXPECT_EQ(engine::Prefs::GetString("baseuserUser.unreadable"), "{not json");

  ForgetCaches();
  engine::Prefs::SetInt("baseuserUser", 12);
  EXPECT_EQ(BaseUser::User(), nullptr);
  // The first spare name is taken by the broken text, so the integer goes under ".2" and keeps its
  // kind.
  EXPECT_EQ(engine::Prefs::GetInt("baseuserUser.unreadable.2"), 12);
}

TEST_F(BaseUserTest, NewAccountKeepsTheCachedDaysWaterAndOtherDaysGiveNone) {
  auto first = Account("t");
  first->day = 1;  // 1 January: another day than today in this test unless it is that day
  first->day_water = 7.5;
  BaseUser::UpdateUser(std::move(first));
  auto second = Account("t2");
  second->day = 200;
  second->day_water = 1;
  BaseUser::UpdateUser(std::move(second));
  // The second account brought day 200 and water 1, yet the first one's 1 and 7.5 stay: day and
  // water are carried over together.
  EXPECT_EQ(BaseUser::User()->day, 1);
  EXPECT_EQ(BaseUser::User()->day_water, 7.5);

  DateTime now = DateTime::Now();
  // Day of the year counted from 1: 1 January is 0 days after itself, plus 1; 1 February is 31
  // plus 1, so 32.
  int today = (now.Date() - DateTime::FromParts(now.Year(), 1, 1)).Days() + 1;
  // Picks a day that can't be today: 2 on 1 January, otherwise 1.
  BaseUser::User()->day = today == 1 ? 2 : 1;
  DateTime before = BaseUser::User()->update_time;
  EXPECT_EQ(BaseUser::GetDayWater(), 0);
  // For another day the getter answers 0 but leaves the stored figure alone, so setting the day
  // back to today brings 7.5 back.
  EXPECT_EQ(BaseUser::User()->day_water, 7.5);
  EXPECT_GE(BaseUser::User()->update_time, before);
  BaseUser::User()->day = today;
  EXPECT_EQ(BaseUser::GetDayWater(), 7.5);

  // SetWater adds, so 2 and 3 make 5, while UpdateWater replaces the total with 1, and that is
  // what the restart finds.
  BaseUser::SetWater(2);
  BaseUser::SetWater(3);
  EXPECT_EQ(BaseUser::User()->water, 5);
  BaseUser::UpdateWater(1);
  Restart();
  EXPECT_EQ(BaseUser::User()->water, 1);
}

// Every wire record takes the account's identity when it is made: the game records carry uid as
// decimal text and the device, the feedback and ranking records uid as a number and no device.
TEST_F(BaseUserTest, RecordsTakeTheAccountIdentityInTheirOwnForm) {
  BaseUser::UpdateUser(Account("t"));
  const engine::json::Value game = engine::json::ToValue(GameOverBase());
  const engine::json::Value model = engine::json::ToValue(ModelBase());
  for (const engine::json::Value* record : {&game, &model}) {
    EXPECT_EQ((*record)["ucode"], "U-77");
    EXPECT_EQ((*record)["mobile"], "13800000000");
    EXPECT_EQ((*record)["acode"], BaseUser::GetActivation());
    // The version comes from the fixture's engine options, not from the account's own "1.0.3".
    EXPECT_EQ((*record)["ver"], "1.2.3");
    EXPECT_EQ((*record)["ch"], "Ostrel");
    EXPECT_EQ((*record)["ver_code"], "16");
  }
  EXPECT_EQ(game["uid"], "4242");
  EXPECT_EQ(game["device"], Util::GetDeviceText());
  EXPECT_EQ(model["uid"], 4242);
  EXPECT_FALSE(model.Contains("device"));
}

}  // namespace
