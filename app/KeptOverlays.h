// KeptOverlays: carries the app's overlays (busy overlay, toast) across scene switches. An overlay
// lives under the scene's "Canvas", which dies with its scene; just before a switch the overlay is
// taken off that canvas, and once the new scene exists it is put under the new "Canvas" (on top).
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Zenmoor::Base {

class KeptOverlays final : public engine::Service {
 public:
  KeptOverlays();
  ~KeptOverlays() override;
  static KeptOverlays& Get() { return engine::Engine::Current().GetService<KeptOverlays>(); }

  // Builds the template, keeps it across scenes and parents it under "Canvas" (local placement,
  // scale 1). Null, building nothing, when the scene has no "Canvas" or the template is missing.
  static engine::GameObject* Attach(const char* templatePath);

  // Keeps `overlay` (already marked to live across scenes) under whichever scene is active.
  void Keep(engine::GameObject* overlay);

 private:
  void BeforeSwitch();
  void Reattach();

  std::vector<engine::Ref<engine::GameObject>> overlays_;
  std::vector<engine::Ref<engine::GameObject>> detached_;
  engine::Engine::HookId endHook_ = 0;
  engine::Engine::HookId inputHook_ = 0;
};

}  // namespace Zenmoor::Base
