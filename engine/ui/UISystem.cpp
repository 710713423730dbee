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

struct Walker {
  std::vector<UIDrawItem>& out;
  Canvas* canvas;

  void Visit(GameObject* obj, bool clipped, Rect clip, bool isStart) {
    if (!obj->activeInHierarchy()) return;
    if (!isStart) {
      if (auto* c = obj->GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) return;  // draws on its own
    }
    if (auto* mask = obj->GetComponent<RectMask>(); mask && mask->enabled()) {
      if (auto* rt = obj->GetComponent<RectTransform>()) {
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
      if (g && !g->destroyPending() && g->enabled()) out.push_back({g, canvas, clipped, clip});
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
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UISystem::Unregister(Canvas* canvas) { std::erase(canvases_, canvas); }

void UISystem::Layout() {
  for (Canvas* c : canvases_) {
    if (!c->isRootCanvas() || !c->isActiveAndEnabled()) continue;
    c->FitToScreen();
    if (auto* rt = c->rectTransform()) rt->ApplyLayoutDown();
  }
}

const std::vector<UIDrawItem>& UISystem::DrawOrder() {
  Layout();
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
      Rect r = rt->worldRect();
      if (clipped) {
        Intersect(clip, r, clip);
      } else {
        clip = r;
        clipped = true;
      }
    }
    Walker{out, c}.Visit(c->gameObject(), clipped, clip, true);
  }
  return out;
}

}  // namespace engine::ui
