// The rows on show in the ranking panel and the medal pictures of places 1 to 3.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ranks/RankData.h"

namespace engine {
class Sprite;
}

namespace Zenmoor::Game::Ranks {

class RanksListViewDataSource {
 public:
  // The player's own row is named "我"; a longer id than 14 characters is cut to 13 and "...".
  static constexpr const char* kMe = "我";
  static constexpr size_t kMaxIdLength = 14;
  static constexpr int kNoReply = -1;

  std::vector<RankData> mList;
  std::vector<std::shared_ptr<engine::Sprite>> spriteMedal;

  // Replaces the rows by the reply's, renaming and marking the player's row (its uid equals
  // `myUcode`) and shortening long ids. Returns the number of rows.
  int SetRows(std::vector<RankData> datas, std::string_view myUcode);
  void Clear() { mList.clear(); }

  // Empties the rows, asks the server for the ranking and fills them; `callback` gets the number
  // of rows, or kNoReply when no reply came (the server could not be reached or answered nothing
  // readable). Nothing runs once this source is gone.
  void LoadLimitlessData(std::string_view dappid, int playMode, std::function<void(int)> callback,
                         std::string_view url);

  // The code the player's records are ranked under.
  static std::string PlayerCode();

  int TotalItemCount() const { return static_cast<int>(mList.size()); }
  // The row at `index`, or null outside 0 .. count - 1.
  const RankData* GetMessageByIndex(int index) const;
  // The medal for places 1 to 3 (index 0 to 2) when three medals are set; otherwise null.
  std::shared_ptr<engine::Sprite> GetMedal(int index) const;

  // A text cut to `maxChars` - 1 characters and "..." when it has more than `maxChars` (UTF-8 aware).
  static std::string ShortenId(const std::string& id, size_t maxChars = kMaxIdLength);

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Zenmoor::Game::Ranks
