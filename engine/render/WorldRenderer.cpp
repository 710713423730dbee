#include "engine/render/WorldRenderer.h"

#include <algorithm>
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
    if (!camera_.orthographic && view.z < camera_.nearClipPlane) return;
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

WorldRenderer::~WorldRenderer() {
  if (Engine* e = Engine::TryCurrent()) {
    if (auto* w = e->FindService<RenderWorld>()) w->RemoveRenderer(this);
  }
}

RenderWorld::RenderWorld() {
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
    dot.FillCircle({16, 16}, 16, Paint::Radial({16, 16}, 16, Color::white(), Color(1, 1, 1, 0)));
    particleTexture_ = Texture::Create(std::move(dot));
  }
  return particleTexture_;
}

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
  for (Camera* c : cameras_) {
    if (!c->destroyPending() && c->isActiveAndEnabled()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

void RenderWorld::Draw(DrawList& list) {
  std::vector<Camera*> cams = DrawingCameras();
  struct Item {
    int sortingOrder;
    float viewDepth;
    uint64_t index;
    WorldRenderer* renderer;
  };
  std::vector<Item> items;
  Renderer& screen = Renderer::Get();
  for (size_t rank = 0; rank < cams.size(); ++rank) {
    Camera& cam = *cams[rank];
    int layer = DrawLayer::World + static_cast<int>(rank);
    CameraDraw draw(cam, list, layer);
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
      list.AddRect({0, 0, static_cast<float>(screen.screenWidth()), static_cast<float>(screen.screenHeight())},
                   cam.backgroundColor, layer, -std::numeric_limits<float>::infinity());
    }
    items.clear();
    for (WorldRenderer* r : renderers_) {
      if (r->destroyPending() || !r->isActiveAndEnabled()) continue;
      int objLayer = r->gameObject()->layer();
      if (objLayer < 0 || objLayer > 31 || !(cam.cullingMask & (1u << objLayer))) continue;
      float z = cam.WorldToCameraSpace(r->transform()->position()).z;
      items.push_back({r->sortingOrder, z, r->creationIndex(), r});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
      if (a.viewDepth != b.viewDepth) return a.viewDepth > b.viewDepth;  // far first
      return a.index < b.index;
    });
    for (const Item& it : items) it.renderer->Draw(draw);
  }
}

}  // namespace engine
