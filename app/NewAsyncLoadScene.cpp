/*
 * Loads the home scene in the background with activation held and decides when to release it.
 * Start updates the stored counters, begins the load and picks the path through IsFirst: a later
 * launch waits for the bar in Update, while the first launch shows adverts and waits in a
 * coroutine. Update also counts down to a fallback that covers both paths.
 */
#include "app/NewAsyncLoadScene.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/AdText.h"
#include "app/AsyncLoadScene.h"
#include "app/Sences.h"
#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/Prefs.h"

namespace Zenmoor::Game::Base {

namespace {

// The titles we ship; an installation may list its own in the configuration.
constexpr const char* kDefaultTitles =
    "\n病毒大作战\n细胞保卫战\n泡泡射手\n星际跳跳\n方块消消乐\n农场物语\n深海探险\n疯狂赛车";

// The default is declared as a JSON literal, so line feeds, quotes and backslashes need escaping:
// a line feed becomes a backslash followed by n. Other bytes, including those of UTF-8 titles, are
// copied as they are.
std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int NewAsyncLoadScene::SliderCount() { return engine::Prefs::GetInt(kSliderCountKey, 0); }
void NewAsyncLoadScene::SetSliderCount(int value) { engine::Prefs::SetInt(kSliderCountKey, value); }
int NewAsyncLoadScene::IsShowAd() { return engine::Prefs::GetInt(kIsShowAdKey, 0); }
void NewAsyncLoadScene::SetIsShowAd(int value) { engine::Prefs::SetInt(kIsShowAdKey, value); }

void NewAsyncLoadScene::DeclareConfiguration() {
  engine::Config::Declare(kAdvertsConfigKey, JsonQuoted(kDefaultTitles),
                          "advert titles shown on the first launch, one per line after a leading line feed");
}

std::string NewAsyncLoadScene::GetGameName() {
  DeclareConfiguration();
  // The list may also be configured as an array of titles.
  std::vector<std::string> titles = engine::Config::GetStrings(kAdvertsConfigKey);
  if (!titles.empty()) {
    std::string list;
    // Gives an array the same form as the plain string: titles A and B become a line feed, A, a
    // line feed, B.
    for (const auto& title : titles) list += "\n" + title;
    return list;
  }
  return engine::Config::GetString(kAdvertsConfigKey, kDefaultTitles);
}

void NewAsyncLoadScene::Start() {
  SetSliderCount(SliderCount() + 1);
  // The counter was raised just above, so a stored 2 reads as 3 here and the bar shows on the
  // third run.
  if (auto* bar = slider.get()) bar->SetActive(SliderCount() >= 3);

  bar_ = 0;
  ShowLoadingBar(loadingSlider.get(), loadingText.get(), bar_);
  operation = engine::SceneManager::LoadSceneAsync(Zenmoor::Base::SceneNames::MainHome);
  // Without this the scene would open as soon as it is loaded, cutting off the bar or the adverts.
  if (operation) operation->allowSceneActivation = false;
  async = operation != nullptr;

  if (IsShowAd() > 0) {
    IsFirst = false;
    engine::Prefs::Save();
    return;
  }
  IsFirst = true;
  // Raised and saved before the adverts appear, so quitting during them still uses up the first
  // launch.
  SetIsShowAd(IsShowAd() + 1);
  engine::Prefs::Save();
  ShowAdverts();
  StartRoutine(ActivateAfterFirstLaunchDelay());
}

void NewAsyncLoadScene::ShowAdverts() {
  if (!adText) return;
  std::string list = GetGameName();
  size_t begin = 0;
  while (true) {
    // The text before the first line feed is a line too, so a list with a leading line feed yields
    // an empty message first. The last line has no line feed after it and ends the loop.
    size_t end = list.find('\n', begin);
    std::string line = list.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    auto* obj = engine::Instantiate(adText, transform());
    if (obj) {
      obj->transform()->setLocalPosition({0, 0, 0});
      if (auto* ad = obj->GetComponent<AdText>()) ad->message = line;
      obj->SetActive(true);
    }
    if (end == std::string::npos) break;
    begin = end + 1;
  }
}

engine::Routine NewAsyncLoadScene::ActivateAfterFirstLaunchDelay() {
  co_await engine::WaitForSeconds(kFirstLaunchSeconds);
  if (operation) operation->allowSceneActivation = true;
}

void NewAsyncLoadScene::Update() {
  targetValue = LoadingBar::Target(operation ? operation->progress : 0);
  bar_ = LoadingBar::Advance(bar_, targetValue, engine::Time::deltaTime(), loadingSpeed);
  ShowLoadingBar(loadingSlider.get(), loadingText.get(), bar_);
  // On the first launch a full bar does not open the scene; the coroutine does that after its
  // delay.
  if (operation && LoadingBar::Percent(bar_) >= 100 && !IsFirst) operation->allowSceneActivation = true;

  mLeftTime -= engine::Time::deltaTime();
  // mLeftTime keeps falling below zero, so isLoaded is what limits the fallback to a single run.
  if (mLeftTime <= 0 && !isLoaded) {
    isLoaded = true;
    engine::Debug::Log(" mLeftTime = " + std::to_string(mLeftTime));
    std::string active = engine::SceneManager::GetActiveScene().name;
    // Lower-casing makes the comparison ignore case, so "MainHome" matches.
    std::transform(active.begin(), active.end(), active.begin(), [](unsigned char c) { return std::tolower(c); });
    if (active != "mainhome") {
      engine::Debug::Log(" Sences.LoadScene(\"MainHome\");");
      // Our own held load would keep a second load waiting behind it: release it, which opens the
      // same scene at the end of this frame; without one, load directly.
      if (operation && !operation->isDone) {
        operation->allowSceneActivation = true;
      } else {
        Zenmoor::Base::Sences::LoadSceneEx(Zenmoor::Base::SceneNames::MainHome);
      }
    }
  }
}

}  // namespace Zenmoor::Game::Base
