/*
 * Checks the short device text made of model, name and API level, joined by hyphens and cut to 30
 * characters. The first test compares the cached text with one built from the live device values,
 * the second feeds MakeDeviceText fixed values.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/DeviceInfo.h"
#include "util/UtilAndroid.h"

TEST(DeviceInfo, TheTextJoinsModelNameAndTheApiLevelOfGetSDKLevel) {
  // Drops a text cached earlier, so it is built afresh here.
  Util::ResetDeviceInfo();
  const std::string model = Util::GetDeviceModel();
  const std::string name = Util::GetDeviceName();
  EXPECT_FALSE(model.empty());
  EXPECT_EQ(Util::GetDeviceText(), Util::MakeDeviceText(model, name, Util::GetSDKLevel()));
  // Off Android the level is 0: the text ends "-0" unless the cut took it.
  const std::string whole = model + "-" + name + "-0";
  EXPECT_EQ(Util::GetDeviceText(), whole.substr(0, 30));
  EXPECT_EQ(Util::GetDeviceText(), Util::GetDeviceText());  // kept
  Util::ResetDeviceInfo();
}

TEST(DeviceInfo, TheLevelIsWrittenInDecimalBeforeTheCut) {
  EXPECT_EQ(Util::MakeDeviceText("Pixel 7", "phone", 33), "Pixel 7-phone-33");
  EXPECT_EQ(Util::MakeDeviceText("SM-G9910", "Galaxy S21 5G", 31), "SM-G9910-Galaxy S21 5G-31");
  // The full text has 31 characters, so the cut takes the last digit and 31 ends as 3.
  EXPECT_EQ(Util::MakeDeviceText("SM-G9910", "Galaxy S21 Ultra 5G", 31), "SM-G9910-Galaxy S21 Ultra 5G-3");
  // Empty parts keep their hyphens.
  EXPECT_EQ(Util::MakeDeviceText("", "", 0), "--0");
}
