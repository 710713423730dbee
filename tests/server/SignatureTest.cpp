/*
 * Holds the signing functions to digests written out as constants, so that a mistake shared by
 * signing and checking would still show. Each refusal changes one thing in a record that matched
 * before.
 */
#include <gtest/gtest.h>

#include "server/Signature.h"
#include "tests/server/ServerTestUtil.h"

using namespace Zenmoor::Server;
using nlohmann::json;

TEST(Signature, MatchesTheHandCheckedDigest) {
  // md5("dappid=Ostrel&ucode=abc&key=0123456789abcdef0123456789abcdef"), upper case.
  EXPECT_EQ(AppSign({{"ucode", "abc"}, {"dappid", "Ostrel"}}, zmtest::kSigningKey),
            "822C16CD4B20187F744E738AFB2DF24F");
}

// A null mobile still takes part, as "mobile=" with nothing after it; leaving the pair out would
// change the digest.
TEST(Signature, NullTextsAreEmptyAndIntegersDecimal) {
  // md5 of "best_level=2&best_score=0&dappid=Ostrel&level=3&mobile=&pre_best_level=1&pre_best_score=0&score=0&ucode=u1&key=…"
  json record = {{"ucode", "u1"}, {"mobile", nullptr}, {"dappid", "Ostrel"}, {"score", 0},
                 {"best_score", 0}, {"pre_best_score", 0}, {"level", 3}, {"best_level", 2},
                 {"pre_best_level", 1}};
  record["sign"] = "E964872A1951D4DF22BBE9F1B5A80759";
  EXPECT_TRUE(SignatureMatches(record, zmtest::kBattleSigned, zmtest::kSigningKey));

  record["sign"] = "e964872a1951d4df22bbe9f1b5a80759";  // the client writes upper case
  EXPECT_FALSE(SignatureMatches(record, zmtest::kBattleSigned, zmtest::kSigningKey));
  record["sign"] = "E964872A1951D4DF22BBE9F1B5A80759";
  record["level"] = 4;  // a signed value changed after signing
  EXPECT_FALSE(SignatureMatches(record, zmtest::kBattleSigned, zmtest::kSigningKey));
  // The level is put back so that the wrong key is the only reason left to refuse.
  record["level"] = 3;
  EXPECT_FALSE(SignatureMatches(record, zmtest::kBattleSigned, "ffffffffffffffffffffffffffffffff"));
  record.erase("sign");
  EXPECT_FALSE(SignatureMatches(record, zmtest::kBattleSigned, zmtest::kSigningKey));
}

TEST(Signature, NegativeNumbersKeepTheirSign) {
  EXPECT_EQ(SignedValue(json{{"score", -12}}, "score"), "-12");
  // A missing field gives the same empty text as a null one.
  EXPECT_EQ(SignedValue(json::object(), "score"), "");
}
