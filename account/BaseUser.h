// The player's account on the platform: identity, token, wallet and profile. The record is stored as
// JSON text under "baseuserUser"; its credentials (token, pwd) live in the CredentialStore under the
// same key and never in the stored text. Without a stored account every getter gives its default.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Json.h"
#include "util/DateTime.h"

namespace Zenmoor::Data {

class BaseUser {
 public:
  std::optional<std::string> avatar;
  std::optional<std::string> pwd;
  int sex = 0;
  DateTime age;
  std::optional<std::string> nick_name;
  std::optional<std::string> promo;
  std::optional<std::string> parent;
  int vip = 0;
  std::int64_t vip_ex = 0;
  int bag = 0;
  double gem = 0;
  double gold = 0;
  double dot = 0;
  double cash = 0;
  double cash_earn = 0;
  double cash_voucher = 0;
  double water = 0;
  double pre_gem = 0;
  double pre_gold = 0;
  double pre_dot = 0;
  double pre_cash = 0;
  double pre_cash_voucher = 0;
  double pre_water = 0;
  std::optional<std::string> data;
  int day = 0;
  double day_water = 0;
  double max_water = 0;
  int play = 0;
  std::optional<std::string> ver;
  std::optional<std::string> token;
  int error = 0;
  std::optional<std::string> reason;
  std::optional<std::string> sign;
  std::int64_t uid = 0;
  std::optional<std::string> ucode;
  std::optional<std::string> mobile;
  std::optional<std::string> acode;
  std::optional<std::string> dappid;
  float lv = 0;
  float lv_exp = 0;
  std::int64_t hp_ex = 0;
  int pk = 0;
  int par = 0;
  std::int64_t par_expi = 0;
  DateTime update_time;

  static constexpr const char* DAPPID = "baseuser";
  static std::string StoreKey() { return std::string(DAPPID) + "User"; }
  // The account endpoint (no request of the game goes to it).
  static std::string BaseUsers();
  static inline int day_eng = 0;

  // The cached account: loaded on first use; nullptr without one.
  static BaseUser* User();
  // The stored account with its credentials, or nullptr when none is stored or it cannot be read.
  static std::unique_ptr<BaseUser> LoadGameUserCache();
  // Stamps update_time, makes the record the cached account, stores its text without the
  // credentials and the credentials in the CredentialStore. False on failure (reported).
  static bool SaveGameUserCache(std::unique_ptr<BaseUser> user);
  // Forgets the cached account (tests; a new data folder).
  static void ForgetUser();

  static std::string GetUCode();
  static std::string GetMobile();
  static std::int64_t GetUID();
  static std::string GetNickName();
  static std::string GetPromo();
  static std::string GetAvatar();
  static int GetVip();
  static float GetVersion();
  // The stored token; "null" when there is none (an empty token becomes "null" in the record).
  static std::string GetAccessToken();
  // Lower-case MD5 of the device identifier, with or without an account.
  static std::string GetActivation();
  // Today's collected water, or 0 (and a save) when the stored day is another one.
  static double GetDayWater();
  static void SetWater(double amount);
  static void UpdateWater(double amount);
  static int IsNewUser();
  static void IsNewUser(int value);

  // Stores an account handed over by the sign-in (keeping the cached day's water).
  static void UpdateUser(std::unique_ptr<BaseUser> user);
  // Saves the cached account again.
  static void UpdateUser();

  // Where player-facing notices go (the app points it at its toast); the error log by default.
  using NoticeSink = std::function<void(std::string_view)>;
  static void SetNoticeSink(NoticeSink sink);
};

}  // namespace Zenmoor::Data

template <>
const engine::json::Schema<Zenmoor::Data::BaseUser>& engine::json::SchemaOf<Zenmoor::Data::BaseUser>();
