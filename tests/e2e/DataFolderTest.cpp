// The game program and its data folder: one copy per folder, a damaged settings file, the log of a
// killed run, and settings written through the driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/e2e/E2eProcesses.h"

namespace {

using nlohmann::json;

// Checks what the game leaves in its data folder and what it makes of things it finds there. Each
// test has a temporary folder of its own; Start gives a copy that is driven by commands, and Run
// one that ends by itself. Both work on the same data path, so a later copy meets what an earlier
// one left. Except where two copies at once are the subject, the earlier process has to be gone
// before the next starts.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DataFolder : public ::testing::Test {
 protected:
  // Must come before the two paths below, which are built from it.
  zmtest::TempFolder folder;
  std::string data = folder.File("data");
  std::string config = folder.File("config.json");  // absent: the defaults

  // Returned by pointer so that a test can end this copy with reset() and start another on the
  // same folder.
  std::unique_ptr<zme2e::Game> Start() { return std::make_unique<zme2e::Game>(folder, config); }
  // Runs the game to its end with `args`; its exit status and what it said on stderr.
  std::pair<int, std::string> Run(std::vector<std::string> args) {
    args.insert(args.begin(), zmtest::BuildPath("game"));
    // Its stderr goes to a file of its own, because the driven copy is already writing to
    // game.log.
    zme2e::Child child(args, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, folder.File("second.err"));
    const int status = child.Wait();
    // A program ended by a signal gives -1, which no exit code can equal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileText(folder.File("second.err"))};
  }
};

TEST_F(DataFolder, ASecondCopyOnTheSameFolderSaysWhyAndStopsWithoutTouchingIt) {
  auto first = Start();
  ASSERT_EQ(first->Frames(2)["ok"], true);
  ASSERT_EQ(first->Send({{"cmd", "prefs.set"}, {"key", "best"}, {"value", 3}})["ok"], true);
  // Taken after the last command to the first copy; another one before the comparison could add
  // lines and make the texts differ.
  const std::string log = ReadFileText(data + "/zenmoor.log");

  auto [code, said] = Run({"--headless", "--frames", "30", "--data-dir", data, "--config", config});
  EXPECT_EQ(code, 3);
  EXPECT_NE(said.find("in use by another copy of the game (process "), std::string::npos) << said;
  // A normal start moves the old log to this name, so its absence shows that the refused copy
  // stopped before that step.
  EXPECT_FALSE(std::filesystem::exists(data + "/zenmoor.log.1")) << "the first copy's log was moved";
  EXPECT_EQ(ReadFileText(data + "/zenmoor.log"), log);
  EXPECT_EQ(first->Send({{"cmd", "prefs.get"}, {"key", "best"}})["value"], 3);

  // Once the first copy is gone, the next one starts.
  first.reset();
  // The reset above waits for the old process to end, so the lock is free. The value now comes
  // from disk, not from the first copy's memory.
  auto next = Start();
  EXPECT_EQ(next->Send({{"cmd", "prefs.get"}, {"key", "best"}})["value"], 3);
}

TEST_F(DataFolder, AnUnreadableSettingsFileIsKeptAsideAndThePlayerIsToldOnce) {
  const std::string toast = "Canvas/Show/background/messagesText";
  std::filesystem::create_directories(data);
  std::ofstream(data + "/prefs.db") << "zeroes, junk or a truncated file";
  auto game = Start();
  ASSERT_TRUE(game->WaitForActive(toast, 1));
  EXPECT_NE(game->Find(toast).value("text", "").find("无法读取"), std::string::npos) << game->Find(toast).dump();
  EXPECT_EQ(ReadFileText(data + "/prefs.db.damaged-1"), "zeroes, junk or a truncated file");
  ASSERT_EQ(game->Send({{"cmd", "prefs.set"}, {"key", "best"}, {"value", 5}})["saved"], true) << "stored on disk";
  // Needed before the assignment below: `game = Start()` alone would start the new copy while the
  // old one still held the folder.
  game.reset();

  game = Start();
  game->Frames(30);
  EXPECT_FALSE(game->Find(toast).value("active", false)) << "told once";
  EXPECT_EQ(game->Send({{"cmd", "prefs.get"}, {"key", "best"}})["value"], 5);
}

TEST_F(DataFolder, AKilledRunLeavesItsWholeLogAndTheNextRunKeepsIt) {
  auto game = Start();
  ASSERT_EQ(game->Frames(2)["ok"], true);
  const std::string line = "best_ever_marker";
  game->Send({{"cmd", "prefs.set"}, {"key", line}, {"value", "x"}, {"type", "int"}});  // refused, and logged
  const pid_t pid = std::stoi(ReadFileText(data + "/zenmoor.lock"));  // the holder writes its id there
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  game.reset();
  // Read before the next start, which moves this file to zenmoor.log.1.
  const std::string log = ReadFileText(data + "/zenmoor.log");
  EXPECT_NE(log.find("no configuration file"), std::string::npos) << log;

  game = Start();
  ASSERT_EQ(game->Frames(1)["ok"], true);
  EXPECT_EQ(ReadFileText(data + "/zenmoor.log.1"), log);
  // The empty name stands for the data folder itself.
  for (const char* name : {"", "/zenmoor.log", "/prefs.db", "/credentials.db", "/zenmoor.lock"}) {
    auto perms = std::filesystem::status(data + name).permissions();
    // Only the owner may have access: 0600 leaves nothing under the mask 077, while 0640 would
    // leave 040 and fail.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << name;
  }
}

TEST_F(DataFolder, ASettingWithAValueThatDoesNotFitIsRefusedAndNothingIsStored) {
  auto game = Start();
  // Among these are 2147483648, one above the largest 32-bit int, 3.5, which is not whole, and
  // 1e39, beyond the float maximum of about 3.4e38.
  const json refused[] = {
      {{"value", 99999999999LL}},           {{"value", 2147483648.0}, {"type", "int"}},
      {{"value", 3.5}, {"type", "int"}},     {{"value", "10"}, {"type", "int"}},
      {{"value", 1e39}, {"type", "float"}},  {{"value", "3"}, {"type", "float"}},
      {{"value", 7}, {"type", "string"}},    {{"value", 7}, {"type", "long"}},
      {{"value", 7}, {"type", 1}},           {{"value", nullptr}},
  };
  for (json fields : refused) {
    fields["cmd"] = "prefs.set";
    fields["key"] = "n";
    json reply = game->Send(fields);
    EXPECT_EQ(reply["ok"], false) << fields.dump() << " -> " << reply.dump();
    // All rounds share the key, so this holds only while none has stored a value; the accepted
    // writes therefore come after the loop.
    EXPECT_EQ(game->Send({{"cmd", "prefs.get"}, {"key", "n"}})["exists"], false) << fields.dump();
  }
  // The smallest 32-bit int still fits, and below, 4.0 passes as an int because it has no
  // fraction.
  EXPECT_EQ(game->Send({{"cmd", "prefs.set"}, {"key", "n"}, {"value", -2147483648LL}})["ok"], true);
  EXPECT_EQ(game->Send({{"cmd", "prefs.get"}, {"key", "n"}})["value"], -2147483648LL);
  EXPECT_EQ(game->Send({{"cmd", "prefs.set"}, {"key", "n"}, {"value", 4.0}, {"type", "int"}})["ok"], true);
  EXPECT_EQ(game->Send({{"cmd", "prefs.get"}, {"key", "n"}})["value"], 4);
}

}  // namespace
