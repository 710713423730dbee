/*
 * Checks that the Android queries return neutral values on other platforms, and that a level is
 * cached once known.
 */
#include <gtest/gtest.h>

#include <vector>

#include "util/UtilAndroid.h"

TEST(UtilAndroidTest, OffAndroidTheLevelReadsZeroAndThereIsNoActivity) {
  EXPECT_EQ(Util::GetSDKLevel(), 0);
  EXPECT_EQ(Util::GetSDKLevel(), 0);
  EXPECT_EQ(Util::GetSDKInt(), 0);
  EXPECT_EQ(Util::currentActivity(), nullptr);
}

TEST(UtilAndroidTest, TheLevelIsAskedForUntilItIsNotZeroAndThenKept) {
  // The third read yields 29 and ends the asking; 31 is never reached, which the count of three
  // proves.
  const std::vector<int> answers{0, 0, 29, 31};
  size_t asked = 0;
  auto read = [&] { return answers[asked++]; };
  int sdkLevel = 0;
  EXPECT_EQ(Util::CachedSdkLevel(sdkLevel, read), 0);
  EXPECT_EQ(Util::CachedSdkLevel(sdkLevel, read), 0);
  EXPECT_EQ(asked, 2u);
  EXPECT_EQ(Util::CachedSdkLevel(sdkLevel, read), 29);
  EXPECT_EQ(Util::CachedSdkLevel(sdkLevel, read), 29);
  EXPECT_EQ(Util::CachedSdkLevel(sdkLevel, read), 29);
  EXPECT_EQ(asked, 3u);
  EXPECT_EQ(sdkLevel, 29);
}
