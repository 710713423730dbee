/*
 * Turns the world into a per-frame list of screen quads. RenderWorld hooks its Draw into the
 * Renderer as a draw source and keeps raw pointers to cameras and world renderers; a renderer
 * registers in its constructor and leaves in its destructor. For a frame the active cameras are
 * sorted, then for each one the renderers are filtered, sorted and handed a CameraDraw, which
 * projects their corners and numbers the resulting quads.
 */
#include "engine/render/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

void CameraDraw::Quad(const std::array<Vector3, 4>& worldCorners, const std::array<Vector2, 4>& uv,
                      std::shared_ptr<const Texture> texture, Color color) {
  DrawQuad q;
  for (int i = 0; i < 4; ++i) {
    Vector3 view = camera_.WorldToCameraSpace(worldCorners[i]);
    // One failing corner drops the whole quad; nothing is clipped. The list and nextOrder are
    // touched after the loop, so a dropped quad leaves no gap in the order.
    if (!camera_.orthographic && view.z < camera_.nearClipPlane) return;
    // The range reaches both ways: with a far plane of 100 an orthographic camera accepts view
    // depths from -100 to 100, including what lies behind it.
    if (view.z < -camera_.farClipPlane || view.z > camera_.farClipPlane) return;
    Vector3 s = camera_.WorldToScreenPoint(worldCorners[i]);
    q.corners[i] = {s.x, s.y};
  }
  q.uv = uv;
  q.texture = std::move(texture);
  q.color = color;
  q.layer = layer_;
  q.order = nextOrder++;
  list_.Add(std::move(q));
}

WorldRenderer::WorldRenderer() { creationIndex_ = RenderWorld::Get().AddRenderer(this); }

// When no engine or no RenderWorld is left, there is no list to leave and nothing happens.
WorldRenderer::~WorldRenderer() {
  if (Engine* e = Engine::TryCurrent()) {
    if (auto* w = e->FindService<RenderWorld>()) w->RemoveRenderer(this);
  }
}

RenderWorld::RenderWorld() {
  // The lambda holds a raw this, so the source has to be withdrawn before the object is gone; the
  // destructor does that with the id kept in source_.
  source_ = Renderer::Get().AddDrawSource([this](DrawList& list) { Draw(list); });
}

RenderWorld::~RenderWorld() {
  if (Engine* e = Engine::TryCurrent()) {
    if (auto* r = e->FindService<Renderer>()) r->RemoveDrawSource(source_);
  }
}

void RenderWorld::AddCamera(Camera* camera) { cameras_.push_back(camera); }
void RenderWorld::RemoveCamera(Camera* camera) { std::erase(cameras_, camera); }

uint64_t RenderWorld::AddRenderer(WorldRenderer* renderer) {
  renderers_.push_back(renderer);
  return nextIndex_++;
}

void RenderWorld::RemoveRenderer(WorldRenderer* renderer) { std::erase(renderers_, renderer); }

std::shared_ptr<Texture> RenderWorld::DefaultParticleTexture() {
  if (!particleTexture_) {
    PixelCanvas dot(32, 32);
    // The circle fills the canvas and fades to white with zero alpha at radius 16, so the rim
    // changes in opacity and not in colour.
    dot.FillCircle({16, 16}, 16, Paint::Radial({16, 16}, 16, Color::white(), Color(1, 1, 1, 0)));
    particleTexture_ = Texture::Create(std::move(dot));
  }
  return particleTexture_;
}

// The first active camera with the tag wins; without one, the first active camera in order of
// registration; null when none is active.
Camera* RenderWorld::MainCamera() const {
  Camera* first = nullptr;
  for (Camera* c : cameras_) {
    if (c->destroyPending() || !c->isActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

std::vector<Camera*> RenderWorld::DrawingCameras() const {
  std::vector<Camera*> out;
  CollectDrawingCameras(out);
  return out;
}

void RenderWorld::CollectDrawingCameras(std::vector<Camera*>& out) const {
  out.clear();
  for (Camera* c : cameras_) {
    if (!c->destroyPending() && c->isActiveAndEnabled()) out.push_back(c);
  }
  // Stable by insertion: a camera made earlier draws first among equal depths.
  for (size_t i = 1; i < out.size(); ++i) {
    // The strict comparison stops at equal depths: 1, 0, 0 becomes 0, 0, 1 with the two zeros
    // still in their old order.
    for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
  }
}

void RenderWorld::Draw(DrawList& list) {
  // The scratch vectors are members so that their capacity lasts from frame to frame. A renderer
  // must therefore not call back into this method from its own Draw: that would clear the items
  // being walked.
  std::vector<Camera*>& cams = drawingCameras_;
  CollectDrawingCameras(cams);
  std::vector<Item>& items = items_;
  Renderer& screen = Renderer::Get();
  for (size_t rank = 0; rank < cams.size(); ++rank) {
    Camera& cam = *cams[rank];
    int layer = DrawLayer::World + static_cast<int>(rank);
    CameraDraw draw(cam, list, layer);
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
      // Quads of this camera count up from order 0 in the same layer, so minus infinity puts the
      // fill before them.
      list.AddRect({0, 0, static_cast<float>(screen.screenWidth()), static_cast<float>(screen.screenHeight())},
                   cam.backgroundColor, layer, -std::numeric_limits<float>::infinity());
    }
    items.clear();
    for (WorldRenderer* r : renderers_) {
      if (r->destroyPending() || !r->isActiveAndEnabled()) continue;
      int objLayer = r->gameObject()->layer();
      // The range is tested before the shift because shifting a 32-bit value by a negative amount
      // or by 32 or more is undefined. Layer 5 tests the mask against 32.
      if (objLayer < 0 || objLayer > 31 || !(cam.cullingMask & (1u << objLayer))) continue;
      float z = cam.WorldToCameraSpace(r->transform()->position()).z;
      if (std::isnan(z)) z = 0;  // keeps the sort's order strict
      items.push_back({r->sortingOrder, z, r->creationIndex(), r});
    }
    // The creation index makes the order total, so an unstable sort (which allocates nothing) keeps it.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
      if (a.viewDepth != b.viewDepth) return a.viewDepth > b.viewDepth;  // far first
      return a.index < b.index;
    });
    for (const Item& it : items) it.renderer->Draw(draw);
  }
}

}  // namespace engine
