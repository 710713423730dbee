/*
 * Keeps one account in memory and moves it between the settings, which hold its JSON text, and the
 * credential store, which holds token and pwd. User() loads the account on first use, and the
 * getters and water methods go through it. Changes are made on the cached record and then written
 * by UpdateUser(), while a record from outside enters through the other UpdateUser. Both end in
 * SaveGameUserCache, which takes ownership, replaces the cache and writes the two stores. The
 * cache is shared by all callers, so a pointer from User() lasts only until the record is replaced
 * or forgotten.
 */
#include "account/BaseUser.h"

#include <exception>

#include "account/AppSign.h"
#include "account/Constant.h"
#include "account/DeviceInfo.h"
#include "engine/core/Log.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/Prefs.h"
#include "util/DateTimeJson.h"
#include "util/Util.h"

using Zenmoor::Data::BaseUser;

template <>
const engine::json::Schema<BaseUser>& engine::json::SchemaOf<BaseUser>() {
  using B = BaseUser;
  // Built once, on the first call. The names are the keys of the stored text, so a renamed one no
  // longer finds its value in accounts already saved. token and pwd are listed too, which lets an
  // old text with inline credentials load, and which is why the save has to erase them.
  static const Schema<B> schema = Schema<B>()
                                      .Field("avatar", &B::avatar)
                                      .Field("pwd", &B::pwd)
                                      .Field("sex", &B::sex)
                                      .Field("age", &B::age)
                                      .Field("nick_name", &B::nick_name)
                                      .Field("promo", &B::promo)
                                      .Field("parent", &B::parent)
                                      .Field("vip", &B::vip)
                                      .Field("vip_ex", &B::vip_ex)
                                      .Field("bag", &B::bag)
                                      .Field("gem", &B::gem)
                                      .Field("gold", &B::gold)
                                      .Field("dot", &B::dot)
                                      .Field("cash", &B::cash)
                                      .Field("cash_earn", &B::cash_earn)
                                      .Field("cash_voucher", &B::cash_voucher)
                                      .Field("water", &B::water)
                                      .Field("pre_gem", &B::pre_gem)
                                      .Field("pre_gold", &B::pre_gold)
                                      .Field("pre_dot", &B::pre_dot)
                                      .Field("pre_cash", &B::pre_cash)
                                      .Field("pre_cash_voucher", &B::pre_cash_voucher)
                                      .Field("pre_water", &B::pre_water)
                                      .Field("data", &B::data)
                                      .Field("day", &B::day)
                                      .Field("day_water", &B::day_water)
                                      .Field("max_water", &B::max_water)
                                      .Field("play", &B::play)
                                      .Field("ver", &B::ver)
                                      .Field("token", &B::token)
                                      .Field("error", &B::error)
                                      .Field("reason", &B::reason)
                                      .Field("sign", &B::sign)
                                      .Field("uid", &B::uid)
                                      .Field("ucode", &B::ucode)
                                      .Field("mobile", &B::mobile)
                                      .Field("acode", &B::acode)
                                      .Field("dappid", &B::dappid)
                                      .Field("lv", &B::lv)
                                      .Field("lv_exp", &B::lv_exp)
                                      .Field("hp_ex", &B::hp_ex)
                                      .Field("pk", &B::pk)
                                      .Field("par", &B::par)
                                      .Field("par_expi", &B::par_expi)
                                      .Field("update_time", &B::update_time);
  return schema;
}

namespace Zenmoor::Data {
namespace {

struct Cache {
  std::unique_ptr<BaseUser> user;
  // Tells "not looked yet" from "looked and found none"; with the pointer alone, a player without
  // an account would cause a new read on each getter call.
  bool loaded = false;
};
Cache& cache() {
  // A local static is made on first use, so the cache is ready even if another file's static
  // initializer asks for the account.
  static Cache c;
  return c;
}
BaseUser::NoticeSink& noticeSink() {
  static BaseUser::NoticeSink sink;
  return sink;
}
void Notice(std::string_view text) {
  if (noticeSink())
    noticeSink()(text);
  else
    engine::Debug::LogError(text);
}

std::string Text(const std::optional<std::string>& s) { return s.value_or(""); }

// The credentials kept apart from the stored text, as one sealed JSON object.
std::string CredentialText(const BaseUser& user) {
  // Built field by field and not from the schema: a further credential needs a line here, an Erase
  // in the save and a read in the load.
  engine::json::Value v = engine::json::Value::Object();
  engine::json::Codec<std::optional<std::string>>::Write(user.token, v["token"]);
  engine::json::Codec<std::optional<std::string>>::Write(user.pwd, v["pwd"]);
  return engine::json::Dump(v);
}

}  // namespace

std::string BaseUser::BaseUsers() { return Constant::BaseUser(); }

std::unique_ptr<BaseUser> BaseUser::LoadGameUserCache() {
  engine::Prefs::TextLookup stored = engine::Prefs::LookupString(StoreKey());
  std::string error = stored.problem;
  auto user = std::make_unique<BaseUser>();
  if (stored.lookup == engine::Prefs::Lookup::Absent) return nullptr;
  if (stored.lookup == engine::Prefs::Lookup::Text) {
    if (stored.text.empty()) return nullptr;
    // A stored JSON null can fail to give a record without giving an error text. The check below
    // looks only at the error, so one is supplied here.
    if (engine::json::Read(stored.text, *user, &error) != engine::json::ReadStatus::Record && error.empty())
      error = "the stored text is null";
  }
  if (!error.empty()) {
    // A later login must not write over the only copy of the old identity.
    std::string kept = engine::Prefs::KeepAside(StoreKey());
    engine::Debug::LogError("the stored account cannot be read (" + error + "); " +
                            (kept.empty() ? std::string("no copy of it can be kept") : "kept under " + kept) +
                            "; playing without one");
    return nullptr;
  }
  // Reached only with a readable record. If the store has no entry, or the entry is not a JSON
  // object, the values read inline stay as they are; the same holds for a single key that is
  // absent.
  if (auto sealed = engine::CredentialStore::Get(StoreKey())) {
    std::optional<engine::json::Value> v = engine::json::Value::Parse(*sealed);
    if (v && v->IsObject()) {
      // Credentials in the store win over any left inline in an old stored text.
      if (const auto* t = engine::json::FindKey(*v, "token")) engine::json::Codec<std::optional<std::string>>::Read(*t, user->token);
      if (const auto* p = engine::json::FindKey(*v, "pwd")) engine::json::Codec<std::optional<std::string>>::Read(*p, user->pwd);
    }
  }
  return user;
}

bool BaseUser::SaveGameUserCache(std::unique_ptr<BaseUser> user) {
  // A null record is refused before anything is touched, so the cached account stays.
  if (!user) return false;
  try {
    user->update_time = DateTime::Now();
    day_eng = 0;
    // UpdateUser() moves the record out of the cache before calling, so here the same object goes
    // back and pointers to it stay good. A different record frees the old one, and earlier results
    // of User() must not be used after that.
    if (cache().user.get() != user.get()) cache().user = std::move(user);
    // Without this, the next User() would read the store and replace the record just put in the
    // cache.
    cache().loaded = true;
    BaseUser& saved = *cache().user;
    engine::json::Value v = engine::json::ToValue(saved);
    v.Erase("token");
    v.Erase("pwd");
    // The credentials first: a stored text without them must never stand alone for a new token.
    if (!engine::CredentialStore::Set(StoreKey(), CredentialText(saved)))
      throw std::runtime_error("the credential store refused the account's credentials");
    if (!engine::Prefs::SetString(StoreKey(), engine::json::Dump(v)))
      throw std::runtime_error("the settings refused the account");
    engine::Prefs::Save();
    return true;
  } catch (const std::exception& ex) {
    // The cache is not rolled back: after a refused write the game goes on with the new record in
    // memory, and false tells the caller that it was not fully stored.
    Notice(std::string("baseuser ex=") + ex.what());
    return false;
  }
}

BaseUser* BaseUser::User() {
  Cache& c = cache();
  if (!c.loaded) {
    c.user = LoadGameUserCache();
    // Set even when nothing was loaded, so a missing or unreadable account is not tried again
    // until ForgetUser.
    c.loaded = true;
  }
  return c.user.get();
}

void BaseUser::ForgetUser() {
  // Frees the record, so changes that were not saved are lost and the next User() reads the stores
  // again.
  cache().user.reset();
  cache().loaded = false;
}

// The second User() call in these getters returns the cached pointer and reads nothing. A null
// text in the record comes back as the empty text, the same as having no account.
std::string BaseUser::GetUCode() { return User() ? Text(User()->ucode) : ""; }
std::string BaseUser::GetMobile() { return User() ? Text(User()->mobile) : ""; }
std::int64_t BaseUser::GetUID() { return User() ? User()->uid : 0; }
std::string BaseUser::GetNickName() { return User() ? Text(User()->nick_name) : ""; }
std::string BaseUser::GetPromo() { return User() ? Text(User()->promo) : ""; }
std::string BaseUser::GetAvatar() { return User() ? Text(User()->avatar) : ""; }
int BaseUser::GetVip() { return User() ? User()->vip : 0; }
float BaseUser::GetVersion() { return User() ? Util::StringToFloat(Text(User()->ver)) : 0.0f; }

std::string BaseUser::GetAccessToken() {
  BaseUser* user = User();
  if (!user) return "null";
  // This changes the record itself, so the next save puts the word "null" into the credential
  // store as the token.
  if (!user->token || user->token->empty()) user->token = "null";
  return *user->token;
}

std::string BaseUser::GetActivation() { return Util::GetMD5Pwd(Util::GetDeviceUniqueIdentifier()); }

double BaseUser::GetDayWater() {
  BaseUser* user = User();
  if (!user) return 0;
  DateTime now = DateTime::Now();
  // Days since 1 January plus one: 3 February is 33 days after it, which gives 34. Since 1 January
  // counts as 1, a record whose day is still the default 0 matches no date.
  int dayOfYear = static_cast<int>((now.Date() - DateTime::FromParts(now.Year(), 1, 1)).Days()) + 1;
  if (user->day == dayOfYear) return user->day_water;
  UpdateUser();
  return 0;
}

void BaseUser::SetWater(double amount) {
  BaseUser* user = User();
  if (!user) return;
  // Adds to the balance, where UpdateWater replaces it: with water at 10, SetWater(5) leaves 15
  // and UpdateWater(5) leaves 5. Neither checks the sign or a limit.
  user->water += amount;
  UpdateUser();
}

void BaseUser::UpdateWater(double amount) {
  BaseUser* user = User();
  if (!user) return;
  user->water = amount;
  UpdateUser();
}

// The flag has its own settings key outside the account record, so forgetting or replacing the
// account does not change it.
int BaseUser::IsNewUser() { return engine::Prefs::GetInt("IsNewUserGuide", 0); }
void BaseUser::IsNewUser(int value) {
  engine::Prefs::SetInt("IsNewUserGuide", value);
  engine::Prefs::Save();
}

void BaseUser::UpdateUser(std::unique_ptr<BaseUser> user) {
  if (!user) return;
  // The day's water is carried over from the old record, so this must come before the save, which
  // replaces the cache.
  if (BaseUser* cached = User()) {
    user->day_water = cached->day_water;
    user->day = cached->day;
  }
  // Copied for the log line, because the record is moved away by the save.
  double dot = user->dot;
  if (!SaveGameUserCache(std::move(user)))
    engine::Debug::LogError(" -----------------------------------createUser Exception the account was not stored");
  engine::Debug::Log(" createUser User  BaseUser,dotBalance" + std::to_string(dot) +
                     ",User.ver=" + std::to_string(GetVersion()));
}

void BaseUser::UpdateUser() {
  BaseUser* user = User();
  if (!user) return;
  // The save takes ownership, so the record leaves the cache for the call and is put back inside
  // it. The log below therefore asks the cache again.
  if (!SaveGameUserCache(std::move(cache().user)))
    engine::Debug::LogError(" ----------------------------------- updateUser Exception the account was not stored");
  if (BaseUser* saved = cache().user.get())
    engine::Debug::Log(" +++++++++++++++++++++ updateUser User  BaseUser,dotBalance" + std::to_string(saved->dot) +
                       ",goldCoins=" + std::to_string(saved->gold));
}

// An empty sink sends the notices back to the error log.
void BaseUser::SetNoticeSink(NoticeSink sink) { noticeSink() = std::move(sink); }

}  // namespace Zenmoor::Data
