// Sences: switching scenes by name, the scene names of the app and the memory clean-up step.
// Every operation is static; the instance only exists so that a kept object carries the switcher.
#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace Zenmoor::Base {

// The scenes of the app and their build indices.
namespace SceneNames {
inline constexpr const char* Start = "Start";
inline constexpr const char* MainHome = "MainHome";
inline constexpr const char* BattleMain = "BattleMain";
inline constexpr const char* ClearScene = "ClearScene";
inline constexpr const char* BigWinner = "BigWinner";
inline constexpr const char* Guide = "Guide";
inline constexpr const char* ShootingMain = "ShootingMain";
inline constexpr const char* ShootingUpgrade = "ShootingUpgrade";
inline constexpr const char* ShootingCharacter = "ShootingCharacter";
inline constexpr int StartIndex = 0;
inline constexpr int MainHomeIndex = 1;
inline constexpr int BattleMainIndex = 2;
inline constexpr int ClearSceneIndex = 3;
inline constexpr int BigWinnerIndex = 4;
inline constexpr int GuideIndex = 5;
inline constexpr int ShootingMainIndex = 6;
inline constexpr int ShootingUpgradeIndex = 7;
inline constexpr int ShootingCharacterIndex = 8;
}  // namespace SceneNames

class Sences : public engine::Behaviour {
 public:
  // Loads the named scene at the end of this frame, replacing the current one. A name that no scene
  // carries is reported in the error log and the current scene stays.
  static bool LoadScene(std::string_view senceName);
  static bool LoadSceneEx(std::string_view senceName) { return LoadScene(senceName); }
  static bool LoadWinner();
  static bool LoadGuide();
  // Drops every asset nothing references any more (the engine's caches); the collections of a
  // managed runtime have no counterpart here.
  static void CleanResources();

  // The kept object "SenceManager" with its switcher, created on first use.
  static Sences* Instance();

  void OnDestroy() override;

 private:
  static engine::Ref<Sences> _instance;
};

}  // namespace Zenmoor::Base
