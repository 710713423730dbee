// ListView: a vertical list of many rows that builds only the rows in view. It asks its provider
// for the row of an index; the provider takes a row view with NewListViewItem(templateName), which
// reuses a row that scrolled out of view or builds a new one from the named template, and fills it.
// The list scrolls by drag (with inertia) and by wheel, and keeps its scroll position when the
// item count changes (clamped to the new end). Rows may differ in height: each row's height is
// taken from its rectangle once it has been shown; rows not yet shown count as the first row's.
//
// The object holding the list is the viewport: its rectangle is the visible window (add a RectMask
// and a graphic to take presses between rows); `content` holds the rows and moves.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class ListViewItem : public Behaviour {
 public:
  int itemIndex = -1;
  std::string templateName;
};

class ListView : public Behaviour, public DragReceiver, public ScrollReceiver {
 public:
  using Provider = std::function<ListViewItem*(ListView& list, int index)>;
  using TemplateBuilder = std::function<GameObject*()>;

  Ref<RectTransform> content;  // made on first use when not set
  float itemSpacing = 0;
  float wheelStep = 80;           // canvas units per wheel notch
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second

  // A row template by name; a name with no template is looked up as a resource path.
  void AddTemplate(std::string name, TemplateBuilder build);
  void InitListView(int itemCount, Provider provider);
  // A row view of this template: a recycled one when there is one, else a new one.
  ListViewItem* NewListViewItem(std::string_view templateName);
  // Changes the number of items and asks again for every row in view.
  void SetListItemCount(int itemCount, bool resetPosition = false);
  void RefreshAllShownItem();
  int itemCount() const { return count_; }

  // Distance scrolled from the top, in canvas units (0 at the top).
  float scrollPosition() const { return scroll_; }
  void setScrollPosition(float s);
  float maxScroll() const;
  void MovePanelToItemIndex(int index, float offset = 0);

  ListViewItem* GetShownItemByItemIndex(int index) const;
  std::vector<ListViewItem*> shownItems() const;
  // Row views built so far (shown or waiting for reuse).
  int createdItemCount() const { return created_; }

  bool HandlesPointer() const override { return true; }
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data, Vector2 wheel) override;
  void Awake() override;
  void Update() override;

 private:
  RectTransform* Content();
  float ViewHeight() const;
  float UnitsPerPixel() const;
  float ItemTop(int index) const;
  void Recycle(ListViewItem* item);
  void UpdateRows(bool askAgain);

  Provider provider_;
  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  std::map<std::string, std::vector<Ref<ListViewItem>>, std::less<>> pool_;
  std::map<int, Ref<ListViewItem>> shown_;
  std::vector<float> heights_;
  std::vector<float> tops_;
  float defaultHeight_ = 0;
  int count_ = 0;
  float scroll_ = 0;
  float velocity_ = 0;
  bool dragging_ = false;
  int created_ = 0;
  bool updating_ = false;
};

}  // namespace engine::ui
