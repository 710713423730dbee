#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawContext.h"
#include "engine/ui/UIDriver.h"

namespace engine::ui {

namespace {

bool Intersect(Rect a, Rect b, Rect& out) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  out = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  return x1 > x0 && y1 > y0;
}

// The screen box of a graphic's rectangle as laid out now, when a press inside the rectangle can
// only fall inside that box: every rotation above it turns about the screen's normal and no scale
// is so small that the inverse mapping of a press flattens it.
bool FlatBounds(const Graphic& g, Rect& out) {
  RectTransform* rt = g.rectTransform();
  if (!rt) return false;
  for (const Transform* t = rt->transform(); t; t = t->parent()) {
    Quaternion q = t->localRotation();
    Vector3 s = t->localScale();
    if (q.x != 0 || q.y != 0 || !(std::fabs(s.x) >= 1e-6f) || !(std::fabs(s.y) >= 1e-6f)) return false;
  }
  auto corners = rt->GetLocalCorners();
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    Vector3 p = rt->transform()->TransformPoint(corners[i]);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    x0 = i ? std::min(x0, p.x) : p.x;
    x1 = i ? std::max(x1, p.x) : p.x;
    y0 = i ? std::min(y0, p.y) : p.y;
    y1 = i ? std::max(y1, p.y) : p.y;
  }
  // A margin well beyond the rounding of the exact test's inverse mapping.
  float margin = 0.01f + 1e-4f * std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
  out = {x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin};
  return true;
}

struct Walker {
  std::vector<UIDrawItem>& out;
  std::vector<const Transform*>* visited;  // null when the structure is known not to have changed
  std::vector<const Transform*>& masks;
  Canvas* canvas;

  void Visit(GameObject* obj, bool clipped, Rect clip, bool isStart) {
    if (visited) visited->push_back(obj->transform());
    if (!obj->activeInHierarchy()) return;
    if (!isStart) {
      if (auto* c = obj->GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) return;  // draws on its own
    }
    if (auto* mask = obj->GetComponent<RectMask>(); mask && mask->enabled()) {
      if (auto* rt = obj->GetComponent<RectTransform>()) {
        masks.push_back(obj->transform());
        Rect r = rt->worldRect();
        if (clipped) {
          Intersect(clip, r, clip);
        } else {
          clip = r;
          clipped = true;
        }
      }
    }
    for (auto& comp : obj->components()) {
      auto* g = dynamic_cast<Graphic*>(comp.get());
      if (g && !g->destroyPending() && g->enabled()) {
        UIDrawItem item{g, canvas, clipped, clip};
        item.bounded = FlatBounds(*g, item.bounds);
        out.push_back(item);
      }
    }
    for (Transform* child : obj->transform()->children()) Visit(child->gameObject(), clipped, clip, false);
  }
};

}  // namespace

namespace {

// Hands UI quads to the renderer's draw list in the canvas's layer.
class ListContext final : public UIDrawContext {
 public:
  explicit ListContext(DrawList& list) : list_(list) {}
  int layer = DrawLayer::Ui;
  float order = 0;
  void Submit(const UIQuad& q) override {
    DrawQuad d;
    d.texture = q.texture;
    // Ours run bottom-left, top-left, top-right, bottom-right; the list's bottom-left, bottom-right,
    // top-right, top-left.
    d.corners = {q.corners[0], q.corners[3], q.corners[2], q.corners[1]};
    d.uv = {Vector2{q.uvMin.x, q.uvMin.y}, Vector2{q.uvMax.x, q.uvMin.y}, Vector2{q.uvMax.x, q.uvMax.y},
            Vector2{q.uvMin.x, q.uvMax.y}};
    d.color = q.color;
    d.layer = layer;
    d.order = order++;
    if (q.clipped) d.clip = q.clip;
    list_.Add(std::move(d));
  }

 private:
  DrawList& list_;
};

}  // namespace

UISystem::UISystem() {
  RegisterDriverCommands();
  EventSystem::Get();  // presses reach the UI before the scene from the first frame on
  drawSource_ = Renderer::Get().AddDrawSource([this](DrawList& list) {
    ListContext context(list);
    Draw(context);
  });
}

UISystem::~UISystem() {
  if (Engine* e = Engine::TryCurrent()) {
    if (auto* r = e->FindService<Renderer>()) r->RemoveDrawSource(drawSource_);
  }
}

Vector2 UISystem::screenSize() const {
  Engine* e = Engine::TryCurrent();
  Renderer* r = e ? e->FindService<Renderer>() : nullptr;
  if (!r) return Canvas::kReferenceResolution;
  return {static_cast<float>(r->screenWidth()), static_cast<float>(r->screenHeight())};
}

void UISystem::SetScreenSize(Vector2 size) {
  Renderer::Get().SetScreenSize(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
}

void UISystem::Draw(UIDrawContext& context) {
  auto* list = dynamic_cast<ListContext*>(&context);
  for (const UIDrawItem& item : DrawOrder()) {
    if (list) list->layer = DrawLayer::Ui + item.canvas->sortingOrder;
    context.clipped = item.clipped;
    context.clip = item.clip;
    context.canvasScale = item.canvas->rootCanvas()->scaleFactor();
    item.graphic->Draw(context);
  }
}

void UISystem::Register(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) {
    canvases_.push_back(canvas);
    ++registry_;
  }
}

void UISystem::Unregister(Canvas* canvas) {
  if (std::erase(canvases_, canvas)) ++registry_;
}

UISystem::CanvasFields UISystem::FieldsOf(const Canvas& c) {
  return {c.sortingOrder, c.overrideSorting, c.referenceResolution, c.matchWidthOrHeight};
}

UISystem::Staleness UISystem::Check() const {
  if (!built_ || registry_ != builtRegistry_ || screenSize() != builtScreen_) return Staleness::Whole;
  for (size_t i = 0; i < canvases_.size(); ++i) {
    if (!(FieldsOf(*canvases_[i]) == builtFields_[i])) return Staleness::Whole;
  }
  // Parents come before their children, so a destroyed object is never reached: its parent's
  // structure stamp (or, for a canvas's object, the registry) has changed first.
  bool moved = false;
  for (size_t i = 0; i < watched_.size(); ++i) {
    const Transform* t = watched_[i];
    if (t->structureStamp() > builtStamp_) return Staleness::Whole;
    if (t->changeStamp() > builtStamp_) {
      if (i < canvasChains_) return Staleness::Whole;  // a root canvas is placed by fitting it to the screen
      moved = true;
    }
  }
  return moved ? Staleness::Moved : Staleness::None;
}

void UISystem::Refresh() {
  switch (Check()) {
    case Staleness::None:
      return;
    case Staleness::Moved:
      FollowMoves();
      return;
    case Staleness::Whole:
      Rebuild();
      return;
  }
}

void UISystem::FollowMoves() {
  ++moves_;
  // A rectangle moved from outside takes the move into its anchored position (the layout of the
  // others depends on sizes, not places, and stands).
  for (const Transform* t : watched_) {
    if (t->changeStamp() <= builtStamp_) continue;
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) rt->ApplyLayout();
  }
  bool clipsMoved = false;
  for (const Transform* m : masks_) clipsMoved = clipsMoved || m->ChangedSince(builtStamp_);
  if (clipsMoved) {
    Order(false);
  } else {
    for (UIDrawItem& item : order_) {
      if (item.graphic->transform()->ChangedSince(builtStamp_)) item.bounded = FlatBounds(*item.graphic, item.bounds);
    }
  }
  builtStamp_ = Transform::changeClock();
}

void UISystem::Rebuild() {
  ++rebuilds_;
  watched_.clear();
  // Every canvas's own chain up to the root: whether it is a root canvas, and where it is.
  for (Canvas* c : canvases_) {
    for (const Transform* t = c->transform(); t; t = t->parent()) watched_.push_back(t);
  }
  canvasChains_ = watched_.size();
  LayOut();
  Order(true);
  builtFields_.clear();
  for (Canvas* c : canvases_) builtFields_.push_back(FieldsOf(*c));
  builtScreen_ = screenSize();
  builtRegistry_ = registry_;
  // Read last: laying out moves transforms, and those moves are part of what was made.
  builtStamp_ = Transform::changeClock();
  built_ = true;
}

void UISystem::Layout() { Refresh(); }

const std::vector<UIDrawItem>& UISystem::DrawOrder() {
  Refresh();
  return order_;
}

void UISystem::LayOut() {
  for (Canvas* c : canvases_) {
    if (!c->isRootCanvas() || !c->isActiveAndEnabled()) continue;
    c->FitToScreen();
    if (auto* rt = c->rectTransform()) rt->ApplyLayoutDown(&watched_);
  }
}

void UISystem::Order(bool record) {
  masks_.clear();
  std::vector<Canvas*>& layers = layers_;
  layers.clear();
  for (Canvas* c : canvases_) {
    if (c->isActiveAndEnabled() && !c->destroyPending() && (c->isRootCanvas() || c->overrideSorting)) layers.push_back(c);
  }
  // A stable insertion sort: a handful of canvases, and no buffer made for them each frame.
  auto before = [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->serial() < b->serial();
  };
  for (size_t i = 1; i < layers.size(); ++i) {
    for (size_t j = i; j > 0 && before(layers[j], layers[j - 1]); --j) std::swap(layers[j], layers[j - 1]);
  }
  std::vector<UIDrawItem>& out = order_;
  out.clear();
  for (Canvas* c : layers) {
    // A nested canvas keeps the clipping of the masks above it.
    bool clipped = false;
    Rect clip;
    for (Transform* p = c->transform()->parent(); p; p = p->parent()) {
      auto* mask = p->gameObject()->GetComponent<RectMask>();
      auto* rt = p->gameObject()->GetComponent<RectTransform>();
      if (!mask || !mask->enabled() || !rt) continue;
      masks_.push_back(p);
      Rect r = rt->worldRect();
      if (clipped) {
        Intersect(clip, r, clip);
      } else {
        clip = r;
        clipped = true;
      }
    }
    Walker{out, record ? &watched_ : nullptr, masks_, c}.Visit(c->gameObject(), clipped, clip, true);
  }
}

}  // namespace engine::ui
