// MD5 against the test suite of RFC 1321 and lengths around the block and padding edges, so that the
// desktop's (OpenSSL) and the browser's (own) digests are held to the same answers.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/digest/Md5.h"

namespace {

TEST(Md5, MatchesTheReferenceSuite) {
  struct Case {
    std::string input;
    const char* hex;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // 55, 56, 63, 64 and 65 bytes: one or two padding blocks.
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
      {std::string(63, 'x'), "7dc2ca208106a2f703567bdff99d8981"},
      {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
      {std::string(65, 'x'), "1bc932052302d074bdec39795fe00cf6"},
      {"小明同学", "e268b516ebe4e11fe2745068b15ac3c0"},  // UTF-8 bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::net::Md5Hex(c.input, false), c.hex) << c.input.size() << " bytes";
  }
  EXPECT_EQ(engine::net::Md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
