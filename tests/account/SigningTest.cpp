#include "account/AppSign.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "account/Constant.h"
#include "account/DeviceInfo.h"
#include "account/ServerRequest.h"
#include "engine/core/Config.h"

namespace {

TEST(Signing, KnownExampleAndDigestRenderings) {
  // "dappid=Parvel&ucode=abc&key=0123456789abcdef0123456789abcdef", digested by hand elsewhere.
  std::map<std::string, std::string> pairs{{"ucode", "abc"}, {"dappid", "Parvel"}};
  EXPECT_EQ(Util::GetAppSign(pairs, "0123456789abcdef0123456789abcdef"), "381784CF8FEBF6ECB0702E26EEE6D81B");
  // The largest set of pairs, with an empty mobile for a player without an account.
  EXPECT_EQ(Util::GetAppSign({{"ucode", "u-1"},
                              {"mobile", ""},
                              {"dappid", "Ostrel"},
                              {"score", "0"},
                              {"best_score", "0"},
                              {"pre_best_score", "0"},
                              {"level", "8"},
                              {"best_level", "7"},
                              {"pre_best_level", "6"}},
                             "0123456789abcdef0123456789abcdef"),
            "E44C054A22F13FA05200C3F4FBDF47D5");
  engine::Config::Set("server.sign_key", "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(Util::GetAppSign(pairs), "381784CF8FEBF6ECB0702E26EEE6D81B");
  engine::Config::Reset();

  EXPECT_EQ(Util::GetMD5(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Util::GetMD5Pwd("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
  EXPECT_EQ(Util::SignValue(std::optional<std::string>()), "");
  EXPECT_EQ(Util::SignValue(-12), "-12");
}

TEST(Signing, KeyIsAConfigurationSecretWithNoBuiltInValue) {
  Constant::DeclareConfig();
  std::vector<std::string> names;
  for (const auto& key : engine::Config::Declared()) names.push_back(key.name);
  for (const char* key : {"server.api1", "server.api2", "server.api3", "server.api4", "server.indie_ranking",
                          "server.sign_key", "server.timeout_seconds", "net.ca_file"})
    EXPECT_NE(std::find(names.begin(), names.end(), key), names.end()) << key;
  EXPECT_EQ(Constant::SigningKey(), "");
  engine::Config::Set("server.sign_key", "fedcba9876543210fedcba9876543210");
  EXPECT_EQ(engine::Config::Describe().find("fedcba9876543210"), std::string::npos);
  EXPECT_EQ(engine::Config::DefaultFileText().find("fedcba9876543210"), std::string::npos);
  engine::Config::Reset();
}

TEST(Device, TextIsCutToThirtyCharacters) {
  EXPECT_EQ(Util::MakeDeviceText("Model", "host", 0), "Model-host-0");
  std::string longText = Util::MakeDeviceText("A-very-long-product-name", "a-long-host-name", 33);
  EXPECT_EQ(longText, std::string("A-very-long-product-name-a-long-host-name-33").substr(0, 30));
  EXPECT_LE(Util::GetDeviceText().size(), 30u);
}

TEST(Endpoints, ComeFromTheConfiguredHostsAndOnlyThoseGetTheToken) {
  engine::Config::Set("server.api4", "https://games.example:9443/api");  // a missing "/" is added
  engine::Config::Set("server.api2", "https://mail.example/api/");
  EXPECT_EQ(Constant::Ostrel(), "https://games.example:9443/api/Ostrel");
  EXPECT_EQ(Constant::ParvelingGameOver(), "https://games.example:9443/api/ParvelingGameOver");
  EXPECT_EQ(Constant::Message(), "https://mail.example/api/Message");
  EXPECT_EQ(Constant::QueryRanking(), "https://games.example:9443/api/QueryRanking");

  struct Case {
    const char* url;
    bool configured;
  };
  for (Case c : {Case{"https://games.example:9443/api/Ostrel", true}, Case{"https://GAMES.example:9443/x", true},
                 Case{"https://mail.example:443/api/Message", true}, Case{"https://games.example/api/Ostrel", false},
                 Case{"https://games.example:9443@evil.example/api", false}, Case{"https://evil.example/", false},
                 Case{"not a url", false}})
    EXPECT_EQ(ServerRequest::IsConfiguredHost(c.url), c.configured) << c.url;

  auto foreign = ServerRequest::Signed("https://evil.example/api/Ostrel", "{}");
  for (const auto& [name, value] : foreign.headers) EXPECT_NE(name, "Authorization");
  auto ranking = ServerRequest::GetWithBody(Constant::QueryRanking(), "{\"a\":1}");
  EXPECT_EQ(ranking.method, "GET");
  EXPECT_EQ(ranking.body, "{\"a\":1}");
  for (const auto& [name, value] : ranking.headers) EXPECT_NE(name, "Authorization");
  engine::Config::Reset();
}

}  // namespace
