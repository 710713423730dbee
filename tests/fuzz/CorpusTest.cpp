// The fuzz targets' seed corpora run as ordinary tests: every seed through the same check the
// fuzzer runs (tests/<area>/fuzz), in the test build with its sanitizers.
#include <gtest/gtest.h>

#include "tests/battle/rules/fuzz/RulesFuzz.h"
#include "tests/engine/driver/fuzz/DriverFuzz.h"
#include "tests/fuzz/CorpusFiles.h"
#include "tests/server/fuzz/ServerFuzz.h"

namespace {

void Replay(const std::string& relative, void (*check)(std::string_view)) {
  const auto folder = fuzztest::CorpusFolder(relative);
  ASSERT_FALSE(folder.empty()) << relative << " is not above the test program";
  EXPECT_GT(fuzztest::ReplayCorpus(folder, check), 0) << relative << " holds no seed";
}

TEST(FuzzCorpus, DriverCommandLines) { Replay("tests/engine/driver/corpus", driverfuzz::CheckCommandLines); }
TEST(FuzzCorpus, RulesToolRequests) { Replay("tests/battle/rules/corpus", rulesfuzz::CheckRequestLines); }
TEST(FuzzCorpus, ServerRequests) { Replay("tests/server/corpus", serverfuzz::CheckRequests); }

}  // namespace
