#include "app/CPlayerPrefs.h"

#include <gtest/gtest.h>

#include "engine/store/Prefs.h"
#include "tests/app/PrefsFolder.h"

namespace CPlayerPrefs = Zenmoor::Base::CPlayerPrefs;

TEST(CPlayerPrefsTest, DoublesRoundTripExactlyAsText) {
  apptest::PrefsFolder prefs;
  ASSERT_TRUE(prefs.opened());
  struct Case { double value; const char* text; };
  const Case cases[] = {{1734912345.6789012, "1734912345.6789012"}, {0.1, "0.1"}, {-2.5, "-2.5"},
                        {1.0 / 3, "0.3333333333333333"}, {1e-7, "1E-07"}, {0, "0"}};
  for (const auto& c : cases) {
    CPlayerPrefs::SetDouble("d", c.value);
    EXPECT_EQ(engine::Prefs::GetString("d"), c.text);
    EXPECT_EQ(CPlayerPrefs::GetDouble("d"), c.value) << c.text;
  }
  EXPECT_EQ(CPlayerPrefs::GetDouble("missing"), 0);
  EXPECT_EQ(CPlayerPrefs::GetDouble("missing", 4.5), 4.5);
  engine::Prefs::SetString("empty", "");
  EXPECT_EQ(CPlayerPrefs::GetDouble("empty", 4.5), 0);
  engine::Prefs::SetString("damaged", "12:30");
  EXPECT_EQ(CPlayerPrefs::GetDouble("damaged", 4.5), 0);
}
