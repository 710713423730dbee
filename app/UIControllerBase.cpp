/*
 * Requests the user code at start, discarding the result, and on resume lays out the UI before the
 * overridable pause hook runs.
 */
#include "app/UIControllerBase.h"

#include "account/BaseUser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UISystem.h"

namespace Zenmoor::Base {

void UIControllerBase::Start() { (void)Zenmoor::Data::BaseUser::GetUCode(); }

void UIControllerBase::__OnApplicationPause(bool /*pause*/) { engine::Debug::Log("On Application Pause"); }

void UIControllerBase::OnClickClose() { gameObject()->SetActive(false); }

void UIControllerBase::OnApplicationPause(bool paused) {
  if (!paused) {
    engine::ui::UISystem::Get().Layout();
    engine::Debug::Log("force redraw !");
  }
  engine::Debug::Log("-------------------- On Application Pause");
  // Runs for pausing and resuming alike; derived classes extend this hook because
  // OnApplicationPause() is final.
  __OnApplicationPause(paused);
}

}  // namespace Zenmoor::Base
