/*
 * Shows one ranking at a time in a panel that is made on demand and destroyed on closing. Show
 * raises the loading cover and asks for rows; when the reply comes, refresh gives the list its new
 * count, and the list calls back for the rows it wants to display. A load counter ties replies to
 * requests, so a late one cannot overwrite newer rows.
 */
#include "ranks/RanksControl.h"

#include <algorithm>

#include "app/KeptOverlays.h"
#include "app/Loading.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "ranks/RankDataControl.h"
#include "ranks/RanksItem.h"

namespace Zenmoor::Game::Ranks {

engine::Ref<RanksControl> RanksControl::instance_;

// Scans the engine's objects and takes the first panel found, without making one. The scan repeats
// on later calls for as long as the kept reference is empty.
RanksControl* RanksControl::_Get() {
  static engine::Ref<RanksControl> found;
  if (!found) {
    for (const auto& obj : engine::Engine::Current().objects()) {
      if (auto* panel = obj->GetComponent<RanksControl>()) {
        found = panel;
        break;
      }
    }
  }
  return found.get();
}

RanksControl* RanksControl::Get() {
  if (instance_) return instance_.get();
  // Kept across scene switches: moved under each new scene's "Canvas" until it is closed.
  engine::GameObject* panel = Zenmoor::Base::KeptOverlays::Attach(kTemplate);
  if (!panel) return nullptr;
  auto* control = panel->GetComponent<RanksControl>();
  // The template may come without the component, so it is added here.
  if (!control) control = panel->AddComponent<RanksControl>();
  instance_ = control;
  return control;
}

// A given id wins over the mode. With none given, classics and subid "3" make "Ostrel_3"; outside
// the classic mode subid is ignored.
std::string RanksControl::BattleRankingId(std::string_view given, bool classics, std::string_view subid) {
  if (!given.empty()) return std::string(given);
  if (classics) return "Ostrel_" + std::string(subid);
  return "Ostrel";
}

void RanksControl::Awake() {
  if (!instance_) instance_ = this;
}

void RanksControl::Start() { EnsureList(); }

// Start and refresh both come here, and listReady_ lets the list be initialised only once. A
// missing list view leaves the flag false, so a later call looks again.
bool RanksControl::EnsureList() {
  if (listReady_) return true;
  if (!listView) listView = gameObject()->GetComponentInChildren<engine::ui::ListView>(true);
  if (!listView) {
    engine::Debug::LogError("the ranking panel has no list view");
    return false;
  }
  listReady_ = true;
  engine::Ref<RanksControl> self(this);
  // The callback holds a reference it can test instead of a bare this, and answers with no row
  // once the panel is gone.
  listView->InitListView(dataSource.TotalItemCount(), [self](engine::ui::ListView& list, int index) {
    return self ? self->OnGetItemByIndex(list, index) : nullptr;
  });
  return true;
}

void RanksControl::OnDestroy() {
  // Only the current instance clears the pointer; an older panel being destroyed must not drop its
  // successor.
  if (instance_.get() == this) instance_ = nullptr;
}

void RanksControl::Show(std::string_view dappid, bool desc, std::string_view url) {
  Zenmoor::Base::Loading::Show(Zenmoor::Base::LoadingStyle::clear);
  gameObject()->SetActive(true);
  if (desc) Load(dappid, -1, url);
}

void RanksControl::Show(std::string_view dappid, int playMode, bool desc) {
  Zenmoor::Base::Loading::Show(Zenmoor::Base::LoadingStyle::clear);
  gameObject()->SetActive(true);
  if (desc) Load(dappid, playMode, "");
}

void RanksControl::Load(std::string_view dappid, int playMode, std::string_view url) {
  engine::Ref<RanksControl> self(this);
  // After two quick calls loads_ is 2, so the reply to load 1 is ignored and the loading cover
  // stays up until reply 2 arrives.
  const int load = ++loads_;
  dataSource.LoadLimitlessData(dappid, playMode, [self, load](int count) {
    if (!self || load != self->loads_) return;
    self->refresh(count);
    Zenmoor::Base::Loading::Hide();
  }, url);
}

void RanksControl::refresh(int count) {
  // Rows may come back before the panel's first frame.
  if (EnsureList()) listView->SetListItemCount(std::max(count, 0), false);
  // A count of -1 empties the list and shows kNoServer, 0 shows kNoRows, and 5 hides the text.
  if (emptyText) {
    emptyText->setText(count < 0 ? kNoServer : count == 0 ? kNoRows : "");
    emptyText->gameObject()->SetActive(count <= 0);
  }
}

void RanksControl::onClose() {
  gameObject()->SetActive(false);
  Zenmoor::Base::Loading::Hide();
  // Makes replies still under way stale, so none of them touches the closed panel or hides a cover
  // raised by someone else.
  ++loads_;
  engine::Destroy(gameObject());
  // Cleared here without waiting for OnDestroy, so that the next Get attaches a panel afresh.
  if (instance_.get() == this) instance_ = nullptr;
}

engine::ui::ListViewItem* RanksControl::OnGetItemByIndex(engine::ui::ListView& list, int index) {
  const RankData* row = dataSource.GetMessageByIndex(index);
  if (!row) return nullptr;
  engine::ui::ListViewItem* view = list.NewListViewItem(kRowTemplate);
  // The row may itself be a RanksItem or carry one as a component; if neither holds, the view is
  // returned unfilled.
  auto* item = dynamic_cast<RanksItem*>(view);
  if (!item && view) item = view->gameObject()->GetComponent<RanksItem>();
  if (!item) return view;
  item->index = index;
  // Rows are named by place so that a driver can tell them apart.
  item->gameObject()->setName(std::string(kRowTemplate) + "-" + std::to_string(index));
  item->Bind(*row, dataSource.GetMedal(index));
  return item;
}

}  // namespace Zenmoor::Game::Ranks
