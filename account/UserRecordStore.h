// Loading, saving and registration of a game's user record, shared by both games: JSON text in the
// stored settings under the record's key, a new record when none is stored. A stored row that
// cannot be read (another kind, not text, not a record, a read error) is kept aside byte for byte
// under the first free "<key>.unreadable", "<key>.unreadable.2", ... before a new record replaces
// it; a record with fields that do not fit keeps every other field, and its original text is kept
// aside the same way.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account/BaseUser.h"
#include "account/RecordIdentity.h"
#include "account/ServerRequest.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/store/Prefs.h"
#include "util/DateTime.h"
#include "util/TimeHelper.h"

namespace account_detail {

// Writes the account's identity for a request into a record: ucode (the device's activation code
// for a player without an account), acode, mobile and dappid.
template <class R>
void StampAccount(R& record, const char* dappid) {
  using Zenmoor::Data::BaseUser;
  record.acode = BaseUser::GetActivation();
  record.mobile = BaseUser::GetMobile();
  record.ucode = RecordIdentity::RegisteredUCode();
  record.dappid = dappid;
}

template <class T>
struct UserRecordStore {
  static std::unique_ptr<T>& shared() {
    static std::unique_ptr<T> user;
    return user;
  }

  // Set while the stored row could neither be read nor kept aside: this run's record is then never
  // written over it.
  static bool& storeBlocked() {
    static bool blocked = false;
    return blocked;
  }

  static std::unique_ptr<T> Load() {
    const std::string key = T::StoreKey();
    engine::Debug::Log("  kUser= " + key);
    storeBlocked() = false;
    engine::Prefs::TextLookup stored = engine::Prefs::LookupString(key);
    std::string problem = stored.problem;
    if (stored.lookup == engine::Prefs::Lookup::Text && !stored.text.empty()) {
      auto user = std::make_unique<T>();
      std::vector<std::string> bad;
      std::string error;
      if (engine::json::ReadEachField(stored.text, *user, bad, &error) == engine::json::ReadStatus::Record) {
        if (bad.empty()) return user;
        std::string fields;
        for (const auto& name : bad) fields += (fields.empty() ? "" : ", ") + name;
        std::string kept = KeepAside(key, "fields " + fields + " do not fit");
        engine::Debug::LogError("the stored record " + key + " has fields that do not fit (" + fields +
                                "); they start from their defaults, every other field is kept" +
                                (kept.empty() ? std::string() : "; the original text is kept under " + kept));
        Save(*user);
        return user;
      }
      problem = error.empty() ? "the stored text is null" : error;
    } else if (stored.lookup == engine::Prefs::Lookup::Unreadable) {
      problem = stored.problem;
    } else {
      problem.clear();  // nothing stored (an empty text holds nothing either)
    }
    if (!problem.empty()) {
      std::string kept = KeepAside(key, problem);
      if (!kept.empty())
        engine::Debug::LogError("the stored record " + key + " cannot be read (" + problem + "); kept under " + kept +
                                " and replaced by a new record");
    }
    auto user = std::make_unique<T>();
    user->create_time = DateTime::Now();
    Save(*user);
    return user;
  }

  // Saves `user` and makes it the shared record (a copy unless it already is the shared one).
  static void Save(const T& user) {
    std::unique_ptr<T>& current = shared();
    if (current.get() == &user) {
      Store(*current);
      return;
    }
    auto copy = std::make_unique<T>(user);
    Save(std::move(copy));
  }

  static void Save(std::unique_ptr<T> user) {
    if (!user) return;
    std::unique_ptr<T>& current = shared();
    if (!current) {
      current = std::move(user);
    } else if (current.get() != user.get()) {
      // The sound switches are the player's own, never a server reply's.
      user->music = current->music;
      user->sound = current->sound;
      // The shared record keeps its address: callers may hold a reference to it.
      *current = std::move(*user);
    }
    Store(*current);
  }

  static T& User() {
    std::unique_ptr<T>& current = shared();
    if (!current) {
      std::unique_ptr<T> loaded = Load();
      if (!current) current = std::move(loaded);
    }
    return *current;
  }

 private:
  // A copy of the stored row before anything replaces it; where it is, or empty (then nothing
  // will be written over the row in this run).
  static std::string KeepAside(const std::string& key, const std::string& problem) {
    std::string kept = engine::Prefs::KeepAside(key);
    if (kept.empty()) {
      storeBlocked() = true;
      engine::Debug::LogError("the stored record " + key + " cannot be read (" + problem +
                              ") and no copy of it can be kept; this run's record is not stored over it");
    }
    return kept;
  }

  static void Store(T& user) {
    if (storeBlocked()) return;
    if (TimeHelper::GetDateDiffSpan(DateTime::Now(), user.create_time) >= TimeSpan::FromMinutes(1))
      user.update_time = DateTime::Now();
    bool stored = engine::Prefs::SetString(T::StoreKey(), engine::json::Write(user));
    bool saved = engine::Prefs::Save();
    // Without a data folder the settings live in memory and Save has nothing durable to report.
    if (!stored || (!saved && engine::Prefs::IsOpen()))
      engine::Debug::LogError("the record " + T::StoreKey() + " could not be stored durably");
  }
};

// The shared-record interface of a game's user record T (CRTP): T names its DAPPID, and its
// MergeReply(reply, local) keeps the local fields a server reply must not overwrite.
template <class T>
class SharedUserRecord {
 public:
  // The shared record: on first use loaded from the stored settings, or created and stored.
  static T& User() { return UserRecordStore<T>::User(); }
  // Whether the shared record has been loaded or created in this run.
  static bool HasUser() { return UserRecordStore<T>::shared() != nullptr; }

  // Stored-settings key of the record: DAPPID followed by "User".
  static std::string StoreKey() { return std::string(T::DAPPID) + "User"; }
  // Loads the stored record, or creates one (create_time now) and stores it. A stored row that
  // cannot be read is kept aside (see UserRecordStore) before the new record replaces it.
  static std::unique_ptr<T> LoadGameUserCache() { return UserRecordStore<T>::Load(); }
  // Saves a record: stamps update_time once the record is a minute old, keeps the shared record's
  // sound switches, makes it the shared record, stores its text and flushes the settings.
  static void SaveGameUserCache(std::unique_ptr<T> user) { UserRecordStore<T>::Save(std::move(user)); }
  static void SaveGameUserCache(const T& user) { UserRecordStore<T>::Save(user); }
  // Saves the shared record.
  static void UpdateData() { UserRecordStore<T>::Save(User()); }
  // action = 0, then save.
  static void ResetAll() {
    User().action = 0;
    UpdateData();
  }
  // Forgets the shared record in memory (tests; a new data folder): the next User() loads again.
  static void ForgetUser() { UserRecordStore<T>::shared().reset(); }

 protected:
  // Registers User() with the server at `url()`: stamps its account identity (StampAccount), lets
  // `prepare` set the game's own fields and the signature, and sends it as it is now, though only
  // after the registrations of T still away (ServerRequest::SendInLine): the server stores them in
  // the order they were made. The reply is merged with the local fields as they are when it arrives,
  // so moves made while the request was away are kept, and saved as the shared record; the callback
  // receives User(), or nullptr on any failure, later on the main thread. `game` names the game in
  // the error log.
  template <class Prepare>
  static void RegisterUser(std::string (*url)(), std::function<void(T*)> callback, Prepare prepare, const char* game) {
    try {
      T& user = User();
      StampAccount(user, T::DAPPID);
      prepare(user);
      ServerRequest::SendInLine<T>(ServerRequest::Signed(url(), engine::json::Write(user)),
                             [callback = std::move(callback)](std::unique_ptr<T> reply, ServerRequest::Outcome outcome,
                                                              const engine::net::HttpResult& result) {
                               engine::Debug::Log(" response : " + ServerRequest::Describe(result));
                               if (result.response) {
                                 engine::Debug::Log(" response.StatusCode  : " +
                                                    std::to_string(result.response->status));
                                 engine::Debug::Log(" Text received : " + result.response->body);
                               }
                               if (outcome != ServerRequest::Outcome::Record) {
                                 if (callback) callback(nullptr);
                                 return;
                               }
                               T::MergeReply(*reply, User());
                               SaveGameUserCache(std::move(reply));
                               if (callback) callback(&User());
                             });
    } catch (const std::exception& ex) {
      engine::Debug::LogError(std::string(game) + " user registration failed: " + ex.what());
    }
  }
};

}  // namespace account_detail
