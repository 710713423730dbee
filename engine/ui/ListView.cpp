/*
 * Keeps row views only for the indices that overlap the viewport and recycles the others by
 * template name. UpdateRows does the work: from heights_ it rebuilds tops_, clamps scroll_, moves
 * the content, pools rows that left the view and asks the provider for those that came in.
 * Dragging, the wheel, inertia and count changes set scroll_ or count_ and then call it, and
 * Update runs it each frame. The provider is called from inside UpdateRows, where updating_ turns
 * nested calls away.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine::ui {

void ListView::AddTemplate(std::string name, TemplateBuilder build) { templates_[std::move(name)] = std::move(build); }

RectTransform* ListView::Content() {
  if (!content) {
    GameObject* obj = GameObject::Create("Content", transform());
    content = obj->AddComponent<RectTransform>();
  }
  return content.get();
}

float ListView::ViewHeight() const {
  auto* rt = GetComponent<RectTransform>();
  return rt ? std::max(0.0f, rt->rect().height) : 0;
}

float ListView::UnitsPerPixel() const {
  // Drag distances come in screen pixels: at a scale of 2, a 10 pixel move scrolls 5 canvas units.
  float s = transform()->lossyScale().y;
  return s != 0 ? 1 / s : 1;
}

void ListView::InitListView(int itemCount, Provider provider) {
  provider_ = std::move(provider);
  scroll_ = 0;
  SetListItemCount(itemCount, true);
}

ListViewItem* ListView::NewListViewItem(std::string_view name) {
  auto& pool = pool_[std::string(name)];
  while (!pool.empty()) {
    Ref<ListViewItem> item = pool.back();
    pool.pop_back();
    // Rows destroyed while they waited in the pool are dropped here and the search goes on. A
    // reused row still carries its old contents, so the provider has to fill it again.
    if (item && !item->destroyPending()) {
      item->gameObject()->SetActive(true);
      return item.get();
    }
  }
  GameObject* obj = nullptr;
  if (auto it = templates_.find(name); it != templates_.end()) {
    BuildScope scope;
    obj = it->second();
  } else if (const GameObjectTemplate* t = Resources::Load(name)) {
    obj = Instantiate(t);
  }
  if (!obj) {
    Debug::LogError("ListView: no row template named " + std::string(name));
    return nullptr;
  }
  obj->transform()->SetParent(Content()->transform(), false);
  if (!obj->GetComponent<RectTransform>()) obj->AddComponent<RectTransform>();
  auto* item = obj->GetComponent<ListViewItem>();
  if (!item) item = obj->AddComponent<ListViewItem>();
  // Recycle files the row under this name, so it must match the name the provider asks for.
  item->templateName = std::string(name);
  ++created_;
  return item;
}

void ListView::Recycle(ListViewItem* item) {
  if (!item || item->destroyPending()) return;
  // The row stays a child of the content, inactive, until NewListViewItem wakes it.
  item->itemIndex = -1;
  item->gameObject()->SetActive(false);
  pool_[item->templateName].emplace_back(item);
}

void ListView::SetListItemCount(int itemCount, bool resetPosition) {
  count_ = std::max(0, itemCount);
  // Heights already measured are kept by index; -1 marks a row not measured yet.
  heights_.resize(static_cast<size_t>(count_), -1.0f);
  if (resetPosition) scroll_ = 0;
  UpdateRows(true);
}

void ListView::RefreshAllShownItem() { UpdateRows(true); }

float ListView::maxScroll() const {
  float total = tops_.empty() ? 0 : tops_.back();
  return std::max(0.0f, total - ViewHeight());
}

void ListView::setScrollPosition(float s) {
  // A NaN would pass through the clamp in UpdateRows and spoil the layout, so such values are
  // ignored. Finite values out of range are clamped there.
  if (!std::isfinite(s)) return;
  scroll_ = s;
  UpdateRows(false);
}

void ListView::MovePanelToItemIndex(int index, float offset) {
  if (count_ == 0) return;
  index = std::clamp(index, 0, count_ - 1);
  // Brings tops_ up to date with the current count and heights before the row's top is read. Rows
  // not yet shown count with the fallback height, so a distant target is an estimate.
  UpdateRows(false);
  setScrollPosition(ItemTop(index) + offset);
}

float ListView::ItemTop(int index) const {
  return index >= 0 && static_cast<size_t>(index) < tops_.size() ? tops_[static_cast<size_t>(index)] : 0;
}

ListViewItem* ListView::GetShownItemByItemIndex(int index) const {
  auto it = shown_.find(index);
  return it == shown_.end() ? nullptr : it->second.get();
}

std::vector<ListViewItem*> ListView::shownItems() const {
  std::vector<ListViewItem*> out;
  for (auto& [i, item] : shown_) {
    if (item) out.push_back(item.get());
  }
  return out;
}

void ListView::UpdateRows(bool askAgain) {
  if (updating_) return;  // a provider that changes the list waits for the next pass
  updating_ = true;
  RectTransform* c = Content();
  if (askAgain) {
    for (auto& [i, item] : shown_) Recycle(item.get());
    shown_.clear();
  }
  // Rows measured while being shown can move the ones below; two passes settle them.
  for (int pass = 0; pass < 3; ++pass) {
    float fallback = defaultHeight_ > 0 ? defaultHeight_ : 100;
    // One entry more than there are rows: tops_[i] is the top of row i and the last entry is the
    // total height. Three rows of 50 with spacing 10 give 0, 60, 120, 170, with no spacing after
    // the last.
    tops_.assign(static_cast<size_t>(count_) + 1, 0);
    for (int i = 0; i < count_; ++i) {
      float h = heights_[static_cast<size_t>(i)] >= 0 ? heights_[static_cast<size_t>(i)] : fallback;
      tops_[static_cast<size_t>(i) + 1] = tops_[static_cast<size_t>(i)] + h + (i + 1 < count_ ? itemSpacing : 0);
    }
    scroll_ = std::clamp(scroll_, 0.0f, maxScroll());
    // The content hangs from the viewport's top edge at full width, so a growing scroll_ moves it
    // up.
    c->setAnchors({0, 1}, {1, 1});
    c->setPivot({0.5f, 1});
    c->setSizeDelta({0, tops_.back()});
    c->setAnchoredPosition({0, scroll_});

    float view = ViewHeight();
    auto visible = [&](int i) {
      float top = tops_[static_cast<size_t>(i)];
      float bottom = tops_[static_cast<size_t>(i) + 1];
      return bottom > scroll_ && top < scroll_ + view;
    };
    for (auto it = shown_.begin(); it != shown_.end();) {
      if (!it->second || it->first >= count_ || !visible(it->first)) {
        Recycle(it->second.get());
        it = shown_.erase(it);
      } else {
        ++it;
      }
    }
    bool measuredNew = false;
    // The first visible row by binary search over the row tops.
    int first = static_cast<int>(std::upper_bound(tops_.begin(), tops_.end() - 1, scroll_) - tops_.begin()) - 1;
    for (int i = std::max(0, first); i < count_ && tops_[static_cast<size_t>(i)] < scroll_ + view; ++i) {
      if (!visible(i)) continue;
      ListViewItem* item = GetShownItemByItemIndex(i);
      if (!item && provider_) {
        item = provider_(*this, i);
        if (item) {
          item->itemIndex = i;
          shown_[i] = item;
        }
      }
      // A provider may return null; the row stays blank and is asked for again on the next pass.
      if (!item) continue;
      auto* rt = item->GetComponent<RectTransform>();
      float h = rt->rect().height;
      if (defaultHeight_ <= 0 && h > 0) defaultHeight_ = h;
      // Shown rows are measured again on each pass, so one that changes height moves the rows
      // below it.
      if (heights_[static_cast<size_t>(i)] != h) {
        heights_[static_cast<size_t>(i)] = h;
        measuredNew = true;
      }
      Vector2 min = rt->anchorMin(), max = rt->anchorMax();
      rt->setAnchorMin({min.x, 1});
      rt->setAnchorMax({max.x, 1});
      rt->setPivot({rt->pivot().x, 1});
      rt->setAnchoredPosition({rt->anchoredPosition().x, -tops_[static_cast<size_t>(i)]});
    }
    // Another pass is needed only if a height changed, since tops_ was built from the old one;
    // three passes is the limit.
    if (!measuredNew) break;
  }
  updating_ = false;
}

void ListView::OnBeginDrag(PointerEventData&) {
  dragging_ = true;
  velocity_ = 0;
}

void ListView::OnDrag(PointerEventData& data) {
  float move = data.delta.y * UnitsPerPixel();  // the finger moves up: the rows follow it up
  setScrollPosition(scroll_ + move);
  float dt = Time::unscaledDeltaTime();
  // The last move's speed stays after the drag ends and feeds the inertia in Update: 5 units in
  // 0.02 s is 250 units per second.
  if (dt > 0) velocity_ = move / dt;
}

void ListView::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ListView::OnScroll(PointerEventData&, Vector2 wheel) {
  velocity_ = 0;
  // A positive wheel step goes towards the top: one notch of 80 takes 200 to 120.
  setScrollPosition(scroll_ - wheel.y * wheelStep);
}

void ListView::Awake() { Content(); }

void ListView::Update() {
  float dt = Time::unscaledDeltaTime();
  if (!dragging_ && inertia && std::fabs(velocity_) > 1 && dt > 0) {
    float before = scroll_;
    setScrollPosition(scroll_ + velocity_ * dt);
    // Raising the rate to dt makes the slowdown independent of frame rate: two frames of 0.5 s
    // leave the same 0.135 of the speed as one of 1 s.
    velocity_ *= std::pow(decelerationRate, dt);
    if (scroll_ == before) velocity_ = 0;  // stopped at an end
  } else if (!dragging_) {
    velocity_ = 0;
  }
  // Also picks up viewport and row size changes that no scroll call reported.
  UpdateRows(false);
}

}  // namespace engine::ui
