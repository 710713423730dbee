/*
 * Checks a scrolling list that makes row objects only for the part in view and hands them on to
 * other indices as it moves. The list asks a callback for each row it needs; the callback takes a
 * row from the list and fills it in. The fixture records every index asked for, so the tests can
 * tell rows that were kept from rows that were filled again.
 */
#include "UiFixture.h"

#include <set>

#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

struct ListFixture : UiFixture {
  ListView* list = nullptr;
  std::vector<int> asked;
  int rowClicks = 0;

  void SetUp() override {
    Image* viewport = Panel("Ranks", {0, 0}, {600, 500}, Color::white());
    viewport->gameObject()->AddComponent<RectMask>();
    list = viewport->gameObject()->AddComponent<ListView>();
    // The template is a function that makes one new row; createdItemCount shows how often a row
    // had to be made instead of reused.
    list->AddTemplate("rankItem", [this] {
      GameObject* row = GameObject::Create("rankItem");
      auto* rt = row->AddComponent<RectTransform>();
      rt->setSizeDelta({600, 100});
      row->AddComponent<Image>()->setColor(Color::gray());
      row->AddComponent<Button>()->onClick.AddListener([this] { ++rowClicks; });
      GameObject* label = GameObject::Create("name", row->transform());
      label->AddComponent<RectTransform>()->StretchToParent();
      label->AddComponent<ui::Text>()->raycastTarget = false;
      return row;
    });
    list->InitListView(100, [this](ListView& lv, int index) -> ListViewItem* {
      asked.push_back(index);
      ListViewItem* item = lv.NewListViewItem("rankItem");
      // A reused row still carries the text of its former index, so the label has to be set on
      // every request.
      item->gameObject()->transform()->Find("name")->gameObject()->GetComponent<ui::Text>()->setText(
          "第" + std::to_string(index + 1) + "名");
      return item;
    });
  }
  std::set<int> ShownIndices() const {
    std::set<int> out;
    for (auto* item : list->shownItems()) out.insert(item->itemIndex);
    return out;
  }
};

}  // namespace

TEST_F(ListFixture, BuildsOnlyTheVisibleRowsAndReusesThemOnScroll) {
  // The viewport is 500 high and each row 100, so exactly five rows fit.
  EXPECT_EQ(ShownIndices(), (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(list->createdItemCount(), 5);
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4}));
  // Row 2 sits at its place under the top of the viewport.
  Rect view = list->GetComponent<RectTransform>()->worldRect();
  EXPECT_EQ(list->GetShownItemByItemIndex(2)->GetComponent<RectTransform>()->worldRect().yMax(), view.yMax() - 200);

  asked.clear();
  // The view now covers 250 to 750, which touches rows 2 to 7. Rows 2 to 4 stay as they are and
  // are not asked for again; 0 and 1 are free for reuse, so six objects are enough for the six
  // rows.
  list->setScrollPosition(250);
  EXPECT_EQ(ShownIndices(), (std::set<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(asked, (std::vector<int>{5, 6, 7}));
  EXPECT_LE(list->createdItemCount(), 6) << "rows that scrolled away are reused";
  // Far past the end, so the position stops at 100 * 100 - 500 = 9500, where row 95 is the first
  // in view.
  list->setScrollPosition(50000);
  EXPECT_EQ(list->scrollPosition(), list->maxScroll());
  EXPECT_EQ(list->maxScroll(), 100 * 100 - 500);
  EXPECT_EQ(ShownIndices(), (std::set<int>{95, 96, 97, 98, 99}));
  EXPECT_LE(list->createdItemCount(), 6);
}

TEST_F(ListFixture, KeepsTheScrollPositionWhenTheCountChanges) {
  list->setScrollPosition(250);
  asked.clear();
  list->SetListItemCount(50);
  EXPECT_EQ(list->scrollPosition(), 250);
  EXPECT_EQ(asked, (std::vector<int>{2, 3, 4, 5, 6, 7})) << "rows in view are asked again with new data";
  // Seven rows are 700 high, which leaves 700 - 500 = 200 to scroll, so 250 no longer fits.
  list->SetListItemCount(7);
  EXPECT_EQ(list->scrollPosition(), 200) << "clamped to the new end";
  list->SetListItemCount(0);
  EXPECT_TRUE(list->shownItems().empty());
  EXPECT_EQ(list->scrollPosition(), 0);
}

TEST_F(ListFixture, ScrollsByDragAndWheelAndADragIsNotAClick) {
  auto& es = EventSystem::Get();
  Vector2 at = Screen({0, 0});
  es.ProcessPointer({at, true, true, false, {}});
  es.ProcessPointer({at + Vector2{0, 30}, false, true, false, {}});
  // The position follows the whole distance from the press: 150 in all, not 30 + 150.
  es.ProcessPointer({at + Vector2{0, 150}, false, true, false, {}});
  es.ProcessPointer({at + Vector2{0, 150}, false, false, true, {}});
  EXPECT_FLOAT_EQ(list->scrollPosition(), 150) << "the rows follow the finger up";
  EXPECT_EQ(rowClicks, 0) << "the row under the finger does not click after a drag";

  // A negative wheel value scrolls towards the end of the list, by wheelStep for each unit.
  es.ProcessPointer({at, false, false, false, {0, -2}});
  EXPECT_FLOAT_EQ(list->scrollPosition(), 150 + 2 * list->wheelStep);
  Tap(at);
  EXPECT_EQ(rowClicks, 1) << "a tap on a row still clicks it";
  // Rows outside the viewport are masked: no press lands on them.
  list->setScrollPosition(0);
  // The viewport ends at -250, so this tap falls 50 below it and the click count must not change.
  Tap(Screen({0, -300}));
  EXPECT_EQ(rowClicks, 1);
}
