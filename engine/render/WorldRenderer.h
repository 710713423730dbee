// The world pass: every camera, by ascending depth, draws the world renderers on the layers of its
// cullingMask. Within a camera renderers draw by sortingOrder, then far before near, then in the order
// they were made; each renderer turns its shape into screen quads through a CameraDraw.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;

// Projects world shapes through one camera into the frame's draw list.
class CameraDraw {
 public:
  CameraDraw(const Camera& camera, DrawList& list, int layer) : camera_(camera), list_(list), layer_(layer) {}
  const Camera& camera() const { return camera_; }
  // A textured quad given by its world corners (bottom-left, bottom-right, top-right, top-left) and
  // their texture coordinates; skipped when any corner is behind the camera's near plane.
  void Quad(const std::array<Vector3, 4>& worldCorners, const std::array<Vector2, 4>& uv,
            std::shared_ptr<const Texture> texture, Color color);
  // Order of the next quad within this camera's layer: quads draw in the order they are made.
  float nextOrder = 0;

 private:
  const Camera& camera_;
  DrawList& list_;
  int layer_;
};

// Base of what shows in the world (sprites, world text, particles): drawn while enabled and active.
class WorldRenderer : public Behaviour {
 public:
  WorldRenderer();
  ~WorldRenderer() override;
  int sortingOrder = 0;
  virtual void Draw(CameraDraw& draw) = 0;
  virtual Bounds bounds() const = 0;
  uint64_t creationIndex() const { return creationIndex_; }

 private:
  uint64_t creationIndex_ = 0;
};

class RenderWorld : public Service {
 public:
  RenderWorld();
  ~RenderWorld() override;
  static RenderWorld& Get() { return Engine::Current().GetService<RenderWorld>(); }

  void AddCamera(Camera* camera);
  void RemoveCamera(Camera* camera);
  uint64_t AddRenderer(WorldRenderer* renderer);
  void RemoveRenderer(WorldRenderer* renderer);
  Camera* MainCamera() const;
  // Enabled cameras in drawing order.
  std::vector<Camera*> DrawingCameras() const;
  const std::vector<WorldRenderer*>& renderers() const { return renderers_; }
  // A soft white dot, the image of particles that have no sprite.
  std::shared_ptr<Texture> DefaultParticleTexture();

  // The world pass into the frame's list.
  void Draw(DrawList& list);

 private:
  struct Item {
    int sortingOrder;
    float viewDepth;
    uint64_t index;
    WorldRenderer* renderer;
  };
  void CollectDrawingCameras(std::vector<Camera*>& out) const;

  std::vector<Camera*> cameras_;
  std::vector<Camera*> drawingCameras_;  // kept between frames, like items_
  std::vector<Item> items_;
  std::vector<WorldRenderer*> renderers_;
  uint64_t nextIndex_ = 1;
  std::shared_ptr<Texture> particleTexture_;
  int source_ = 0;
};

}  // namespace engine
