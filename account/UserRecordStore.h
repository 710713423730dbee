// Loading and saving of a game's user record in the stored settings, shared by both games:
// JSON text under the record's key, a new record when none is stored, and the unreadable text kept
// under "<key>.unreadable" before a new record replaces it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/store/Prefs.h"
#include "util/DateTime.h"
#include "util/TimeHelper.h"

namespace account_detail {

template <class T>
struct UserRecordStore {
  static std::unique_ptr<T>& shared() {
    static std::unique_ptr<T> user;
    return user;
  }

  static std::unique_ptr<T> Load() {
    const std::string key = T::StoreKey();
    engine::Debug::Log("  kUser= " + key);
    std::string text = engine::Prefs::GetString(key);
    if (!text.empty()) {
      auto user = std::make_unique<T>();
      std::string error;
      if (engine::json::Read(text, *user, &error) == engine::json::ReadStatus::Record) return user;
      // Never let a new record silently wipe the player's progress: keep the text for recovery.
      const std::string backup = key + ".unreadable";
      engine::Prefs::SetString(backup, text);
      engine::Prefs::Save();
      engine::Debug::LogError("the stored record " + key + " cannot be read (" + error + "); kept under " + backup +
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
  static void Store(T& user) {
    if (TimeHelper::GetDateDiffSpan(DateTime::Now(), user.create_time) >= TimeSpan::FromMinutes(1))
      user.update_time = DateTime::Now();
    bool stored = engine::Prefs::SetString(T::StoreKey(), engine::json::Write(user));
    bool saved = engine::Prefs::Save();
    // Without a data folder the settings live in memory and Save has nothing durable to report.
    if (!stored || (!saved && engine::Prefs::IsOpen()))
      engine::Debug::LogError("the record " + T::StoreKey() + " could not be stored durably");
  }
};

}  // namespace account_detail
