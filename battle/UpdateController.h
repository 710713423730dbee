// UpdateController: the profile dialog (template "Prefab/_Battle/UpdateController") that asks for a
// nickname and a sex before the first battle and registers the battle record with them.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine::ui {
class Button;
class InputField;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Battle {

class UpdateController : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "Prefab/_Battle/UpdateController";

  engine::Ref<engine::ui::InputField> nickName;
  engine::Ref<engine::ui::Button> boy;
  engine::Ref<engine::ui::Button> girl;
  engine::Ref<engine::ui::Text> phoneNumber;
  engine::Ref<engine::ui::Text> messages;
  int sex = -1;  // nothing chosen; 1 boy, 0 girl
  engine::Color normal{0.7529412f, 0.61960787f, 0.48235294f, 0.5019608f};
  engine::Color active{1, 0.48235294f, 0, 1};

  // The open dialog, made under the scene's "Canvas" when there is none; null without a Canvas.
  static UpdateController* Get();
  static UpdateController* instance() { return instance_.get(); }

  void Show();
  void OnSex(int index);
  // Confirm: checks the choice and the nickname, stores them on the battle record and registers it
  // with the server; the dialog closes when the registration completes, whatever its outcome.
  void OnUpdate();
  // The second confirm handler: asks for at least 3 characters.
  void OnRegister();
  void OnClose();

  // The text without leading and trailing white space (ASCII, no-break and ideographic spaces).
  static std::string TrimName(std::string_view text);
  // The number of characters (not bytes) of a UTF-8 text.
  static size_t CharCount(std::string_view text);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SetMessage(std::string_view text);
  static engine::Ref<UpdateController> instance_;
  bool registering_ = false;
};

}  // namespace Zenmoor::Game::Battle
