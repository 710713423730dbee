// The record reader's fuzzing corpus run as an ordinary test: every seed (and every input a fuzzer
// run added to the folder) read strictly and field by field, written and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/engine/json/fuzz/RecordFuzz.h"

namespace {

// The corpus folder of the source tree that holds the build folder of this test program.
std::filesystem::path CorpusFolder() {
  std::error_code ec;
  auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    auto corpus = dir / "tests" / "engine" / "json" / "corpus";
    if (std::filesystem::is_directory(corpus)) return corpus;
  }
  return {};
}

TEST(RecordCorpus, EverySeedReadsWritesAndReadsBackTheSame) {
  const auto folder = CorpusFolder();
  ASSERT_FALSE(folder.empty()) << "tests/engine/json/corpus is not above the test program";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    recordfuzz::CheckRecordText(text);
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

TEST(RecordCorpus, TheChecksCatchARecordThatDoesNotRoundTrip) {
  // A float that does not fit is refused strictly and defaulted field by field: both agree.
  recordfuzz::Record r;
  std::vector<std::string> bad;
  EXPECT_EQ(engine::json::ReadEachField(R"({"infect":1e300,"coins":9.223372036854775808e18})", r, bad),
            engine::json::ReadStatus::Record);
  EXPECT_EQ(bad, (std::vector<std::string>{"coins", "infect"}));
  EXPECT_DEATH(recordfuzz::Require(false, "a broken rule", "x"), "a broken rule");
}

}  // namespace
