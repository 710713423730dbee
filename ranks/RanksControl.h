// RanksControl: the ranking panel (template "_Prefab/_RANKS/Ranks"), attached under the scene's
// "Canvas" and kept across scene switches until it is closed. Each Show asks the server for one
// ranking and lists its rows in a recycling list view built from the row template "rankItem".
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "ranks/RanksListViewDataSource.h"

namespace engine::ui {
class ListView;
class ListViewItem;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Ranks {

class RanksControl : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "_Prefab/_RANKS/Ranks";
  static constexpr const char* kRowTemplate = "rankItem";
  static constexpr const char* kNoRows = "暂无排名";
  static constexpr const char* kNoServer = "无法连接服务器，请稍后再试";

  engine::Ref<engine::ui::ListView> listView;
  engine::Ref<engine::ui::Text> emptyText;  // shown when a load brought no rows
  RanksListViewDataSource dataSource;

  // The panel in the scene, looked up once.
  static RanksControl* _Get();
  // The panel, made on first use; null when the scene has no "Canvas".
  static RanksControl* Get();
  static RanksControl* instance() { return instance_.get(); }

  // Opens the panel and, with `desc`, loads the ranking `dappid` (play mode -1) from `url`
  // (the default ranking query when empty).
  void Show(std::string_view dappid, bool desc, std::string_view url);
  // The same with the given play mode at the default ranking query.
  void Show(std::string_view dappid, int playMode, bool desc);
  // Sets the list's item count, keeping the scroll position; a negative count (no reply) says the
  // server could not be reached.
  void refresh(int count);
  void onClose();

  engine::ui::ListViewItem* OnGetItemByIndex(engine::ui::ListView& list, int index);

  // The ranking id of the battle game's rank button: the given id, else "Ostrel_" and the
  // sub-mode in the classic mode, else "Ostrel".
  static std::string BattleRankingId(std::string_view given, bool classics, std::string_view subid);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Load(std::string_view dappid, int playMode, std::string_view url);
  bool EnsureList();
  bool listReady_ = false;
  static engine::Ref<RanksControl> instance_;
  int loads_ = 0;  // a reply to an earlier Show is dropped
};

}  // namespace Zenmoor::Game::Ranks
