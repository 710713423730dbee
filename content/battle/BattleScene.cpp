/*
 * Builds the battle scene in code and registers it with the engine. The builders create the
 * camera, backdrop, board, sound and effect objects and wire them together through public fields.
 * Afterwards small behaviours and lambdas read the battle's column count and state, so the frame
 * and the camera fit follow the battle without being told of a change. The battle's templates have
 * to be registered before the board is built.
 */
#include "content/battle/BattleScene.h"

#include "app/RBCameraPinchZoom.h"
#include "app/RBCameraPinchZoomFit.h"
#include "app/Sences.h"
#include "battle/AudioController.h"
#include "battle/BattleRoom.h"
#include "battle/CellMagager.h"
#include "battle/Effect.h"
#include "battle/GameController.h"
#include "content/battle/BattleArt.h"
#include "content/battle/BattleSounds.h"
#include "content/battle/BattleTemplates.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/input/Physics2DRaycaster.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace content::battle {

namespace {

using Zenmoor::Game::Battle::BattleRoom;
using Zenmoor::Game::Battle::GameController;

// Keeps the board's frame one cell wider than the board, whatever size the battle gives it.
class BoardFrame : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> frame;
  void LateUpdate() override {
    const int n = BattleRoom::COL_COUNT();
    // The size is applied only when it changes. While there is no frame shown_ stays as it is, so
    // a frame set later is still scaled.
    if (n == shown_ || !frame) return;
    shown_ = n;
    // The frame picture is one unit wide, so its scale is its size in cells: 9 columns give 10,
    // half a cell of rim on each side.
    const float side = static_cast<float>(n) + 1.0f;
    frame->transform()->setLocalScale({side, side, 1});
  }

 private:
  // Matches no real column count, so the first update with a frame sets the scale.
  int shown_ = -1;
};

// Until the scene has its screens: a battle starts as the scene opens (the camera frames it).
class BattleStarter : public engine::Behaviour {
 public:
  void Start() override {
    if (engine::GameObject::Find("UIController")) return;  // the screens start battles
    if (GameController* controller = GameController::instance()) controller->StartGame();
  }
};

// The camera stands on the negative z side and looks towards the board at z = 0, so a larger z is
// further away.
engine::GameObject* BuildCamera() {
  auto* obj = engine::GameObject::Create("Main Camera");
  obj->setTag("MainCamera");
  auto* camera = obj->AddComponent<engine::Camera>();
  camera->orthographic = false;
  camera->fieldOfView = kCameraFieldOfView;
  camera->farClipPlane = 500;
  camera->backgroundColor = Colors::SkyTop;
  obj->AddComponent<engine::Physics2DRaycaster>();
  obj->transform()->setPosition({0, 0, -kCameraDistance});
  // Wheel, drag and pinch zoom and pan the board; every battle and every screen size starts with
  // the whole board (its frame included) in view.
  auto* zoom = obj->AddComponent<Zenmoor::Base::RBCameraPinchZoom>();
  zoom->wheelZoom = true;
  auto* fit = obj->AddComponent<Zenmoor::Base::RBCameraPinchZoomFit>();
  fit->fieldOfView = kCameraFieldOfView;
  // Reads the column count on each call instead of capturing it, so a battle of another size is
  // framed correctly. With 9 columns the half extent is 5, the same rim that BoardFrame gives.
  fit->area = [] {
    const float half = 0.5f * (static_cast<float>(BattleRoom::COL_COUNT()) + 1.0f);
    return Zenmoor::Base::RBCameraPinchZoomFit::Area{{0, 0}, {half, half}};
  };
  // The lambda keeps the state it saw on its previous call, so it answers true once, on the change
  // into Playing. Coming back from Paused does not count, which keeps the player's own zoom and
  // pan after a pause.
  fit->refit = [last = GameController::state]() mutable {
    using Zenmoor::Game::Battle::GameState;
    const GameState now = GameController::state;
    const bool began = now == GameState::Playing && last != GameState::Playing && last != GameState::Paused;
    last = now;
    return began;
  };
  return obj;
}

void BuildBackdrop() {
  auto* obj = engine::GameObject::Create("Backdrop");
  auto* r = obj->AddComponent<engine::SpriteRenderer>();
  r->sprite = BattleArt::Get().backdrop();
  r->sortingOrder = -10;
  // Far behind the board and large enough to fill the view from the farthest camera the battle uses.
  obj->transform()->setPosition({0, 0, 60});
  // The backdrop sprite is 1 by 16 units, so this makes it 160 by 256. From the starting camera it
  // is 78 units away, where a 60-degree field spans about 90 units.
  obj->transform()->setLocalScale({160, 16, 1});
}

void BuildSound() {
  // The clips belong to the engine's sound service, so building the scene again reuses them.
  BattleSounds& sounds = BattleSounds::Get();
  auto* obj = engine::GameObject::Create("AudioController");
  auto* music = engine::GameObject::Create("Music", obj->transform())->AddComponent<engine::AudioSource>();
  music->clip = sounds.music;
  music->loop = true;
  music->playOnAwake = false;  // the sound player starts it by the record's music switch
  auto* sound = engine::GameObject::Create("Sound", obj->transform())->AddComponent<engine::AudioSource>();
  sound->playOnAwake = false;
  auto* audio = obj->AddComponent<Zenmoor::Game::Battle::AudioController>();
  audio->AudioSourceMusic = music;
  audio->audioSourceSound = sound;
  audio->button = sounds.button;
  audio->click = sounds.click;
  audio->pop = sounds.pop;
  audio->smash = sounds.smash;
  audio->sfx = sounds.lightning;
  audio->gameOver = sounds.gameOver;
  audio->success = sounds.success;
}

// The starter is added here and not in BuildBattleBoard, so a builder that uses the board alone
// gets no automatic start.
void BuildBattleMain() {
  BuildBattleBoard();
  engine::GameObject::Create("BattleStarter")->AddComponent<BattleStarter>();
}

}  // namespace

engine::GameObject* BuildBattleBoard() {
  BattleArt& art = BattleArt::Get();
  BuildCamera();
  BuildBackdrop();

  auto* gameMain = engine::GameObject::Create("GameMain");
  auto* background = engine::GameObject::Create("background", gameMain->transform());
  auto* frame = engine::GameObject::Create("frame", background->transform());
  // Slightly further from the camera than the board plane, so the frame lies behind the cells.
  frame->transform()->setLocalPosition({0, 0, 0.05f});
  constexpr int kPieces = BattleArt::kBoardPieces;
  for (int i = 0; i < kPieces * kPieces; ++i) {
    auto* piece = engine::GameObject::Create("piece", frame->transform());
    auto* r = piece->AddComponent<engine::SpriteRenderer>();
    r->sprite = art.board()[i];
    r->sortingOrder = -1;
    // Pieces are stored row by row from the top left while world y grows upwards, so the row is
    // subtracted. Piece 0 lands at (-0.4375, 0.4375), and all 64 fill a square one unit wide
    // around the frame's origin.
    const float col = static_cast<float>(i % kPieces), row = static_cast<float>(i / kPieces);
    piece->transform()->setLocalPosition({(col + 0.5f) / kPieces - 0.5f, 0.5f - (row + 0.5f) / kPieces, 0});
  }
  background->AddComponent<BoardFrame>()->frame = frame;

  auto* roomObj = engine::GameObject::Create("BattleRoom", gameMain->transform());
  auto* room = roomObj->AddComponent<BattleRoom>();
  room->background = background;
  room->line = art.line();
  room->line_virus = art.lineVirus();
  engine::GameObject::Create("GameController", gameMain->transform())->AddComponent<GameController>();

  BuildSound();
  auto* effect = engine::GameObject::Create("Effect")->AddComponent<Zenmoor::Game::Battle::Effect>();
  // Loads the template by name, so it must already be registered.
  effect->effect.push_back(engine::Resources::Load(kLightningTemplate));
  engine::GameObject::Create("CellMagager")->AddComponent<Zenmoor::Game::Battle::CellMagager>();
  return gameMain;
}

void RegisterBattle() {
  // Comes before the scene, whose builder loads the lightning template.
  RegisterBattleTemplates();
  engine::Engine::Current().scenes().Register(Zenmoor::Base::SceneNames::BattleMain,
                                              Zenmoor::Base::SceneNames::BattleMainIndex, BuildBattleMain);
}

}  // namespace content::battle
