// Helpers shared by the server tests: signed records as the client builds them, an HTTPS client
// over libcurl for 127.0.0.1, and a temporary folder.
#pragma once

#include <curl/curl.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Signature.h"

namespace zmtest {

// The digests written out in SignatureTest.cpp are computed with this key; changing it means
// computing them again.
inline const std::string kSigningKey = "0123456789abcdef0123456789abcdef";

// Reads each named field as its signed text and stores the digest under "sign". The map sorts the
// pairs, so the order of `keys` does not matter. Call it after the signed fields are set: a later
// change to one makes the signature wrong.
inline void Sign(nlohmann::json& record, const std::vector<std::string>& keys, const std::string& key = kSigningKey) {
  std::map<std::string, std::string> pairs;
  for (const auto& k : keys) pairs[k] = Zenmoor::Server::SignedValue(record, k);
  record["sign"] = Zenmoor::Server::AppSign(pairs, key);
}

inline const std::vector<std::string> kBattleSigned = {"ucode", "mobile", "dappid", "score", "best_score",
                                                       "pre_best_score", "level", "best_level", "pre_best_level"};

// A battle user record as the client sends it (every field present, texts null when unset).
inline nlohmann::json BattleUser(const std::string& ucode, int bestLevel, int play, const char* name) {
  // The level is one past the best: bestLevel 2 gives level 3.
  nlohmann::json r = {
      {"id", 0}, {"ucode", ucode}, {"error", 0}, {"reason", nullptr}, {"uid", "0"}, {"mobile", ""},
      {"acode", "acode-" + ucode}, {"dappid", "Ostrel"}, {"sound", 1}, {"music", 1}, {"action", 1},
      {"play", play}, {"data", nullptr}, {"level", bestLevel + 1}, {"best_level", bestLevel},
      {"pre_best_level", 0}, {"pre_total_completed", 0}, {"total_completed", 0}, {"total", 0},
      {"completed", false}, {"sign", nullptr}, {"device", "PC-desk-0"}, {"ver", "0.1.0"}, {"ch", "Ostrel"},
      {"ver_code", "16"}, {"score", 0}, {"best_score", 0}, {"pre_best_score", 0}, {"cur_level", 1},
      {"honor", nullptr}, {"round", 0}, {"wind", 3}, {"infect", 0.0}, {"breed", 0.0}, {"subid", nullptr},
      {"model", 0}, {"age", 0}, {"sex", 1}, {"tk", nullptr}, {"info", nullptr}, {"ios_url", nullptr},
      {"android_url", nullptr}, {"ad", nullptr}, {"main", false}, {"shoot", false},
      {"update_time", "2026-09-13T10:00:00+08:00"}, {"create_time", "2026-12-22T10:00:00.5+08:00"}};
  // The name is not among the signed fields, but the signed ones must all be in place before Sign
  // runs.
  r["name"] = name ? nlohmann::json(name) : nlohmann::json(nullptr);
  Sign(r, kBattleSigned);
  return r;
}

// A shooting game-over as the client sends it, signed.
inline nlohmann::json ShootGameOver(const std::string& ucode, int score) {
  // Score and best score are equal over a previous best of 0; type, coin, stars and acode are left
  // out of the signature.
  nlohmann::json over = {{"ucode", ucode}, {"acode", "a"}, {"mobile", ""}, {"dappid", "Parvel"}, {"type", 0},
                         {"score", score}, {"best_score", score}, {"pre_best_score", 0}, {"coin", 1}, {"stars", 0}};
  Sign(over, {"ucode", "mobile", "dappid", "score", "best_score", "pre_best_score"});
  return over;
}

// Owns a folder for the life of the object. Declare it before whatever keeps files open in it, so
// that it is destroyed after them.
struct TempFolder {
  TempFolder() {
    std::random_device rd;
    // Two random numbers in the name keep test runs at the same time out of each other's folders.
    path = std::filesystem::temp_directory_path() / ("zm-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    // The error_code form does not throw on a file system error; an exception leaving a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  // Only builds the path; nothing is created.
  std::string File(const std::string& name) const { return (path / name).string(); }
  std::filesystem::path path;
};

struct HttpResult {
  long status = 0;  // 0: no response
  std::string body;
  std::string error;
};

// One blocking request; the certificate is checked against `caFile`.
inline HttpResult Request(const std::string& method, const std::string& url, const std::string& body,
                          const std::string& caFile, const std::vector<std::string>& headers = {
                              "Content-Type: application/json; charset=UTF-8"}) {
  HttpResult result;
  CURL* curl = curl_easy_init();
  curl_slist* list = nullptr;
  // The append returns the head of the list, which must be kept. libcurl does not copy the list,
  // so it is freed only after the transfer.
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  // libcurl keeps only the pointer; `body` outlives the call. The size given next lets a body with
  // zero bytes go out whole.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 requires the certificate to name the host in the URL, besides being vouched for by caFile.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
  // The plus turns the lambda into a plain function pointer, which a variadic call needs.
  // Returning fewer bytes than were given would make libcurl abort the transfer.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
    static_cast<std::string*>(out)->append(p, s * n);
    return s * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  CURLcode rc = curl_easy_perform(curl);
  // An HTTP error such as 404 is still CURLE_OK here: status is 404 and error stays empty. After a
  // failed transfer status stays 0, though body may hold a part.
  if (rc == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  } else {
    result.error = curl_easy_strerror(rc);
  }
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace zmtest
