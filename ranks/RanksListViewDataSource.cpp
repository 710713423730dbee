/*
 * Holds the ranking rows that the panel shows and fills them from a server reply.
 * LoadLimitlessData clears the list, sends the query and hands a reply with rows to SetRows, which
 * marks the player's row and shortens ids. The callback then gets the row count, and the getters
 * read by index.
 */
#include "ranks/RanksListViewDataSource.h"

#include "account/BaseUser.h"
#include "engine/render/Sprite.h"
#include "ranks/RankDataControl.h"

namespace Zenmoor::Game::Ranks {
namespace {

// Byte offsets of the first `count` characters' end, counting UTF-8 lead bytes.
size_t CharCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// The byte offset at which character `chars`, counted from 0, begins: for "我ab" and 2 it is 4, as
// 我 takes three bytes. A cut there does not split a character.
size_t BytesOfFirstChars(const std::string& text, size_t chars) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == chars) return i;
      ++seen;
    }
  }
  return text.size();
}

}  // namespace

std::string RanksListViewDataSource::ShortenId(const std::string& id, size_t maxChars) {
  if (CharCount(id) <= maxChars) return id;
  return id.substr(0, BytesOfFirstChars(id, maxChars - 1)) + "...";
}

int RanksListViewDataSource::SetRows(std::vector<RankData> datas, std::string_view myUcode) {
  mList.clear();
  mList.reserve(datas.size());
  for (RankData& row : datas) {
    // An empty user code (no account) names nobody's row.
    if (row.uid && !myUcode.empty() && *row.uid == myUcode) {
      row.uid = kMe;
      row.mine = true;
    }
    // Shortened after the comparison above, which needs the full id.
    if (row.uid) row.uid = ShortenId(*row.uid);
    mList.push_back(std::move(row));
  }
  return TotalItemCount();
}

std::string RanksListViewDataSource::PlayerCode() {
  // The records go to the server under the account's user code, or the activation code without an
  // account; the player's row carries the same code.
  std::string code = Zenmoor::Data::BaseUser::GetUCode();
  return code.empty() ? Zenmoor::Data::BaseUser::GetActivation() : code;
}

void RanksListViewDataSource::LoadLimitlessData(std::string_view dappid, int playMode,
                                                std::function<void(int)> callback, std::string_view url) {
  mList.clear();
  // Expires with this source, so the reply tests it before touching `this`.
  std::weak_ptr<int> alive = life_;
  const bool sent = RankDataControl::GetLimitlessRanks(
      dappid, playMode,
      [this, alive, callback](const RankDataControl* reply) {
        if (alive.expired()) return;
        // A reply without rows counts 0, which the caller can tell from -1 for no reply.
        int count = reply ? 0 : kNoReply;
        if (reply && reply->datas && !reply->datas->empty()) count = SetRows(*reply->datas, PlayerCode());
        if (callback) callback(count);
      },
      url);
  if (!sent && callback) callback(kNoReply);
}

// The pointer leads into `mList` and is good until the rows are next changed.
const RankData* RanksListViewDataSource::GetMessageByIndex(int index) const {
  if (index < 0 || index >= TotalItemCount()) return nullptr;
  return &mList[static_cast<size_t>(index)];
}

std::shared_ptr<engine::Sprite> RanksListViewDataSource::GetMedal(int index) const {
  if (index < 0 || index > 2 || spriteMedal.size() < 3) return nullptr;
  return spriteMedal[static_cast<size_t>(index)];
}

}  // namespace Zenmoor::Game::Ranks
