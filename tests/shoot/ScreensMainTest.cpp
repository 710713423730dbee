// The shooter's main and in-game screens, the game-over, pause and exchange panels, and where their
// buttons lead.
#include <gtest/gtest.h>

#include <functional>

#include "account/RegistrationCheck.h"
#include "engine/core/SceneManager.h"
#include "shoot/ExchangeController.h"
#include "shoot/GameoverController.h"
#include "shoot/PauseController.h"
#include "shoot/UIController.h"
#include "shoot/UIManager.h"
#include "tests/shoot/ScreensFixture.h"
#include "util/Clock.h"

namespace shoot_test {
namespace {

// A record is due when its age is strictly above the threshold, so 48 hours against 48 is not yet
// due while 49 is. A save time ahead of now is due whatever the threshold, which also holds at
// threshold 0, where just an equal time is not due.
TEST(RegistrationCheck, DueAfterTheThresholdOrWhenTheSaveLiesAhead) {
  // Read once and used both for the save time and for the comparison. A second reading would come
  // slightly later and make the exact ties, 48 against 48 and 0 against 0, look overdue.
  const DateTime now = DateTime::Now();
  struct Case {
    double hoursAgo, threshold;
    bool due;
  } cases[] = {
      {47, 48, false}, {48, 48, false}, {49, 48, true}, {100 * 24, 48, true},
      {-1, 48, true}, {-72, 48, true},                 // a save time after now (a clock set back)
      {0, 0, false}, {0.01, 0, true}, {-0.01, 0, true},  // the board game's home: any other time
  };
  for (const Case& c : cases) {
    // The sign is turned here: 49 gives a save time 49 hours back, and -1 gives one an hour ahead.
    EXPECT_EQ(Zenmoor::Data::RegistrationDue(now.AddHours(-c.hoursAgo), now, c.threshold), c.due)
        << c.hoursAgo << " hours ago, threshold " << c.threshold;
  }
}

// Runs the screens inside a real scene instead of the bare field, so that loading, leaving and
// reloading it can be tested. Call Enter() first: loading "ShootingMain" runs Build(), which
// points the members at the newly made objects. Another load destroys those objects and fills the
// members again, so a raw pointer copied before it must not be used afterwards.
class Screens : public ScreensFixture {
 protected:
  void SetUp() override {
    ScreensFixture::SetUp();
    // These scenes hold one object each, because the tests check just the name of the scene a
    // button leads to.
    for (auto [name, index] : {std::pair{"BattleMain", 2}, {"ShootingUpgrade", 7}, {"ShootingCharacter", 8}}) {
      engine_.scenes().Register(name, index, [] { GameObject::Create("stand-in"); });
    }
    // The builder captures the fixture, so it must not run once the fixture is gone.
    engine_.scenes().Register("ShootingMain", 6, [this] { Build(); });
  }

  // The scene: camera, sounds, the field (controller and player under "GameMain") and the screens.
  void Build() {
    auto* cam = GameObject::Create("Main Camera");
    cam->setTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    // A half height of 12 makes the view 24 units high. On a screen 1920 pixels high that is 80
    // pixels a unit, which the expected position of the coin icon relies on.
    camera->orthographicSize = 12;
    cam->transform()->setPosition({0, 0, -10});
    auto* audioObj = GameObject::Create("AudioManager");
    audioObj->AddComponent<engine::AudioSource>()->playOnAwake = false;
    audio = audioObj->AddComponent<AudioManager>();
    // The base fixture gave its clips to an earlier AudioManager, so this one needs its own.
    // PlaysOf() finds plays by the clip's name, so "button" here must match the name the tests ask
    // for.
    audio->button.clip = engine::AudioClip::Create("button", std::vector<float>(4410, 0.1f));
    audio->gameOver.clip = engine::AudioClip::Create("gameOver", std::vector<float>(4410, 0.1f));
    canvas = engine::ui::Canvas::Create("Canvas")->transform();

    manager = GameObject::Create("UIManager")->AddComponent<UIManager>();
    controller = GameObject::Create("UIController")->AddComponent<UIController>();
    manager->score = UiLabel("score", canvas);
    manager->bestScore = UiLabel("best", canvas);
    manager->main = UiNode("main", canvas)->gameObject();
    auto* gameplay = UiNode("gameplay", canvas);
    controller->gameplayUI = gameplay->gameObject();
    controller->bestScoreTxt = UiLabel("bestScore", gameplay->transform());
    controller->coinsTxt = UiLabel("coins", gameplay->transform());
    controller->missileTxt = UiLabel("missiles", gameplay->transform());
    controller->missileBtn = UiButton("missileButton", gameplay->transform());
    controller->restartBtn = UiButton("restart", canvas)->gameObject();
    // The offset from the canvas centre is part of a test: CollectedCoinsFlyToTheCoinIcon expects
    // the world position that follows from 400 and 850.
    controller->coinImgTrans = UiNode("coinIcon", gameplay->transform(), {400, 850}, {90, 90});

    auto* pauseRoot = UiNode("pause", canvas);
    pause = pauseRoot->gameObject()->AddComponent<PauseController>();
    pause->music = engine::AudioClip::Create("tune", std::vector<float>(44100, 0.1f));
    // The two marks show while their switch is off, so they are hidden while music and sound are
    // on.
    pause->musicClose = UiNode("musicOff", pauseRoot->transform())->gameObject();
    pause->soundClose = UiNode("soundOff", pauseRoot->transform())->gameObject();
    // The three panels start hidden, so a test that finds one shown knows that a handler opened
    // it.
    pauseRoot->gameObject()->SetActive(false);
    manager->pause = pause;

    auto* overRoot = UiNode("gameover", canvas);
    gameover = overRoot->gameObject()->AddComponent<GameoverController>();
    gameover->score = UiLabel("score", overRoot->transform());
    gameover->best = UiLabel("best", overRoot->transform());
    gameover->medal = UiNode("medal", overRoot->transform())->gameObject();
    overRoot->gameObject()->SetActive(false);
    manager->gameover = gameover;
    controller->gameOverUI = overRoot->gameObject();

    auto* exchangeRoot = UiNode("exchange", canvas);
    exchange = exchangeRoot->gameObject()->AddComponent<ExchangeController>();
    exchange->goldValue = UiLabel("gold", exchangeRoot->transform());
    exchange->luckyValue = UiLabel("lucky", exchangeRoot->transform());
    exchangeRoot->gameObject()->SetActive(false);
    manager->exchange = exchange;

    auto* field = GameObject::Create("GameMain");
    manager->gameMain = field;
    game = MakeController(false);
    player = MakePlayer();
  }

  // Opens "ShootingMain" (the switch ends a frame) and runs its first frame (every start).
  void Enter() {
    // The load takes effect at the end of the first frame, and the second frame is the new scene's
    // first. A failed ASSERT here returns from Enter() alone; the calling test goes on.
    engine::SceneManager::LoadScene("ShootingMain");
    Frames(2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "ShootingMain");
  }
  static std::string Scene() { return engine::SceneManager::GetActiveScene().name; }
  // A label that is gone reads as "(none)", so a comparison fails with a message instead of
  // crashing on a null reference.
  static std::string Text(const engine::Ref<engine::ui::Text>& label) { return label ? label->text() : "(none)"; }
  // Counts the parents too: a medal or mark that is active itself still reads as not shown while
  // its panel is closed.
  static bool Shown(const engine::Ref<GameObject>& obj) { return obj && obj->activeInHierarchy(); }

 public:  // the handlers of the tables below reach them
  UIManager* manager = nullptr;
  UIController* controller = nullptr;
  PauseController* pause = nullptr;
  GameoverController* gameover = nullptr;
  ExchangeController* exchange = nullptr;
  GameController* game = nullptr;
  PlayerController* player = nullptr;
};

TEST_F(Screens, TheGameStartsByItselfHalfASecondAfterEntryAndCountsThePlay) {
  engine::Time::setTimeScale(0);  // a pause left over from the scene before
  const uint64_t log = engine::LogRing::LastSeq();
  Enter();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_TRUE(Logged(" --- GameUser 登陆 --- ", log));
  // The first game of the run starts with a clean screen.
  EXPECT_FALSE(Shown(controller->gameplayUI));
  EXPECT_FALSE(Shown(controller->restartBtn));
  // At 60 frames a second the half second is 30 frames. These 28, with the first frame inside
  // Enter(), stop just short of it, and the next three go past it.
  Frames(28);
  EXPECT_EQ(game->gameState(), GameState::Prepare);
  EXPECT_EQ(GameUser::User().play, 0);
  Frames(3);
  EXPECT_EQ(game->gameState(), GameState::Playing);
  EXPECT_EQ(GameUser::User().play, 1);
  EXPECT_TRUE(Shown(manager->main));
  EXPECT_TRUE(Shown(controller->gameplayUI));
  EXPECT_EQ(manager->gameMain->transform()->position(), (Vector3{0, 0, 0}));
  // Gives the labels a frame to take in the new state before they are read.
  Frames(1);
  EXPECT_EQ(Text(controller->bestScoreTxt), "Best: 0");
  EXPECT_EQ(Text(manager->score), "0");
  EXPECT_EQ(Text(controller->missileTxt), "1");

  // A boost button launches from the player and shows the empty stock as disabled.
  controller->MissileBtn();
  // A new player owns one missile, so this launch takes the stock from 1 to 0, the count at which
  // the button stops being interactable.
  EXPECT_TRUE(game->missileControl->gameObject()->activeSelf());
  Frames(1);
  EXPECT_EQ(Text(controller->missileTxt), "0");
  EXPECT_FALSE(controller->missileBtn->interactable());

  // Hiding the objects moves the play field out of the camera's view.
  manager->HideObjects();
  EXPECT_EQ(manager->gameMain->transform()->position(), (Vector3{-100, -100, -100}));
  EXPECT_FALSE(Shown(manager->main));
}

TEST_F(Screens, ARestartedRunShowsTheDisplayAndPlaysAtOnce) {
  // Set before the load because the entry acts on it; as a static member it outlives the change of
  // scene. With it the game is already playing after Enter(), without the half-second wait.
  GameController::isRestart = true;
  Enter();
  EXPECT_EQ(game->gameState(), GameState::Playing);
  EXPECT_TRUE(Shown(controller->gameplayUI));
  EXPECT_TRUE(Shown(controller->restartBtn));
}

TEST_F(Screens, TheRecordRegistersWhenSavedMoreThan48HoursAgoOrAfterNow) {
  // Stamps the record as just saved, so that the login check made on entry finds nothing due.
  GameUser::User().update_time = DateTime::Now();
  Enter();
  struct Case {
    double hoursAgo;
    bool registers;
  } cases[] = {{47, false}, {49, true}, {-2, true}};
  for (const Case& c : cases) {
    GameUser::User().update_time = DateTime::Now().AddHours(-c.hoursAgo);
    const size_t before = PendingRequests();
    const uint64_t log = engine::LogRing::LastSeq();
    manager->CheckLoginOrRegister();
    // The count takes in requests under way and registrations waiting in line, so the second due
    // case is seen even if the first still holds the line. The login message is logged whether or
    // not a registration follows.
    EXPECT_EQ(PendingRequests(), before + (c.registers ? 1 : 0)) << c.hoursAgo << " hours ago";
    EXPECT_TRUE(Logged(" --- GameUser 登陆 --- ", log));
  }
  // The other form hands the registration's outcome over: the refused connection gives nothing.
  bool called = false;
  // Starts as a real pointer, so the null checked at the end can only have come from the callback.
  GameUser* outcome = &GameUser::User();
  manager->CheckLoginOrRegister(1, [&](GameUser* u) {
    called = true;
    outcome = u;
  });
  // The refusal arrives in real time, not game time, so each turn waits on the network and then
  // runs a frame. The limit of 300 turns a callback that stays away into a failed check instead of
  // a hang.
  for (int i = 0; i < 300 && !called; ++i) {
    engine::net::HttpClient::Get().Wait(10);
    Frames(1);
  }
  EXPECT_TRUE(called);
  EXPECT_EQ(outcome, nullptr);
}

TEST_F(Screens, TheGameOverPanelOpensHalfASecondAfterTheEndWithTheMedalOnANewBest) {
  Enter();
  // Passes the automatic start at half a second, which counts the first play; the game's end then
  // brings the count to 2.
  Seconds(0.6f);
  GameUser::User().score = 30;
  const size_t requests = PendingRequests();
  game->GameOver();
  // The same bracket around 30 frames as at the start of a game: closed after 28, open after 31.
  Frames(28);
  EXPECT_FALSE(Shown(gameover->gameObject()));
  Frames(3);
  EXPECT_TRUE(Shown(gameover->gameObject()));
  EXPECT_TRUE(Shown(manager->main));
  const GameUser& user = GameUser::User();
  EXPECT_EQ(user.best_score, 30);
  EXPECT_EQ(user.action, 1);
  EXPECT_EQ(user.play, 2) << "the start and the game's end each count";
  EXPECT_EQ(Text(gameover->score), "30");
  EXPECT_EQ(Text(gameover->best), "30");
  EXPECT_TRUE(Shown(gameover->medal));
  EXPECT_EQ(PendingRequests(), requests + 1) << "a new best is submitted";

  // The same score again is no new best: no medal, nothing sent.
  GameUser::User().score = 30;
  // The best is now 30, so another 30 only ties it. A new best needs a higher score, and action
  // goes back from 1 to 0.
  const size_t later = PendingRequests();
  gameover->OnShowGameover();
  EXPECT_FALSE(Shown(gameover->medal));
  EXPECT_EQ(GameUser::User().action, 0);
  EXPECT_EQ(PendingRequests(), later);
}

TEST_F(Screens, PauseFreezesTheGameAndOnlyTheMainScreensCloseResumesIt) {
  Enter();
  Seconds(0.6f);
  manager->OnPause();
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_TRUE(Shown(pause->gameObject()));
  // The panel's own button hides the panel but does not touch the time scale. OnPauseClose() does
  // both, so the panel is opened again below to see it hidden as well.
  pause->onClickContinuePlay();
  EXPECT_FALSE(Shown(pause->gameObject()));
  EXPECT_EQ(engine::Time::timeScale(), 0) << "the panel alone leaves the game frozen";
  manager->OnPause();
  manager->OnPauseClose();
  EXPECT_FALSE(Shown(pause->gameObject()));
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(Screens, TheSwitchesSaveAtOnceStopAndRestartTheMusicAndSilenceTheEffects) {
  Enter();
  // The marks are children of the panel, so Shown() would be false for them in either state if the
  // panel were closed.
  manager->OnPause();
  engine::AudioSource* source = audio->AudioSource();
  EXPECT_FALSE(Shown(pause->musicClose));
  const uint64_t log = engine::LogRing::LastSeq();
  pause->onClickMusic();
  EXPECT_EQ(GameUser::User().music, 0);
  EXPECT_TRUE(Shown(pause->musicClose));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(Logged("  user.music = 0 ,user.Sound = 1 ", log));
  pause->onClickMusic();
  EXPECT_EQ(GameUser::User().music, 1);
  EXPECT_FALSE(Shown(pause->musicClose));
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->clip, pause->music);

  pause->onClickSound();
  EXPECT_TRUE(Shown(pause->soundClose));
  // Taken once the effects are off, and used for both counts. The first finds no play; the second
  // finds exactly one, so the muted call was dropped and not kept for later.
  const uint64_t sounds = AudioSeq();
  AudioManager::Play(&AudioManager::button);
  EXPECT_EQ(PlaysOf("button", sounds), 0);
  // Drops the record held in memory, so the next User() has to read the stored one.
  GameUser::ForgetUser();
  EXPECT_EQ(GameUser::User().sound, 0) << "saved at once";
  EXPECT_EQ(GameUser::User().music, 1);
  pause->onClickSound();
  AudioManager::Play(&AudioManager::button);
  EXPECT_EQ(PlaysOf("button", sounds), 1);

  // The exchange panel's switch is the same switch.
  manager->OnExchange();
  // Music was on again, so this press turns it off through the same record and the same audio
  // source as the pause panel.
  exchange->onClickMusic();
  EXPECT_EQ(GameUser::User().music, 0);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Screens, TheExchangePanelShowsThePurseTimesTenAndOverAHundred) {
  Enter();
  struct Case {
    int coins;
    const char* gold;
    const char* lucky;
  } cases[] = {{0, "0", "0"}, {123, "1230", "1.23"}, {5, "50", "0.05"}, {100000, "1000000", "1000"}};
  manager->OnExchange();
  EXPECT_TRUE(Shown(exchange->gameObject()));
  for (const Case& c : cases) {
    // The purse is changed directly while the panel is open, and one frame is enough for both
    // labels to follow. 123 coins give 1230 and 1.23; trailing zeros are dropped, so 100000 gives
    // 1000 and not 1000.00.
    GameUser::User().coin = c.coins;
    Frames(1);
    EXPECT_EQ(Text(exchange->goldValue), c.gold) << c.coins;
    EXPECT_EQ(Text(exchange->luckyValue), c.lucky) << c.coins;
  }
  exchange->onClickContinuePlay();
  EXPECT_FALSE(Shown(exchange->gameObject()));
}

TEST_F(Screens, CollectedCoinsFlyToTheCoinIcon) {
  Enter();
  Seconds(0.6f);
  // The icon's centre at (940, 1810) of the 1080 x 1920 screen: 5 units right of the middle, 10.625 up.
  const engine::Vector2 icon = controller->GetCoinImgWorldPos();
  EXPECT_NEAR(icon.x, 5, 1e-3);
  EXPECT_NEAR(icon.y, 10.625f, 1e-3);
  ItemController* coin = game->GetCoinItem();
  coin->transform()->setPosition({0, 0, 0});
  coin->gameObject()->SetActive(true);
  coin->StartRoutine(coin->MoveToCoinImg());
  Seconds(0.5f);
  // Halfway along the straight line to the icon.
  const float along = coin->transform()->position().x / icon.x;
  // The share of the way depends on the frame timing, so it gets a tolerance of 0.05, about three
  // frames of a one-second flight. The height is compared with that same share, so it can be held
  // to the line much more tightly.
  EXPECT_NEAR(along, 0.5f, 0.05f);
  EXPECT_NEAR(coin->transform()->position().y, icon.y * along, 1e-3);
  // Brings the total to 1.1 seconds, past the end of the flight, where the coin is switched off.
  Seconds(0.6f);
  EXPECT_FALSE(coin->gameObject()->activeSelf());
}

TEST_F(Screens, ButtonsLeadToTheirScenes) {
  struct Case {
    const char* what;
    std::function<void(Screens&)> press;
    float seconds;  // when the scene changes
    const char* scene;
  } cases[] = {
      {"upgrade", [](Screens& s) { s.manager->OnUpgrade(); }, 0.5f, "ShootingUpgrade"},
      {"character", [](Screens& s) { s.manager->OnCharacter(); }, 0.5f, "ShootingCharacter"},
      {"in-game upgrade", [](Screens& s) { s.controller->UpgradeBtn(); }, 0.5f, "ShootingUpgrade"},
      {"in-game character", [](Screens& s) { s.controller->CharacterBtn(); }, 0.5f, "ShootingCharacter"},
      {"home", [](Screens& s) { s.manager->OnHome(); }, 0, "BattleMain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The press before has left the scene, so each row enters again. The handlers read the
    // fixture's members when called and so reach the new screens.
    Enter();
    c.press(*this);
    if (c.seconds > 0) {
      // For half a second this runs 27 frames, still in the old scene, and the next 6 pass the
      // change at about 30.
      Seconds(c.seconds - 0.05f);
      EXPECT_EQ(Scene(), "ShootingMain");
      Seconds(0.1f);
    } else {
      Frames(1);
    }
    EXPECT_EQ(Scene(), c.scene);
  }

  // The ways back into the game reload the scene: a new main screen.
  struct Reload {
    const char* what;
    std::function<void(Screens&)> press;
    float seconds;
  } reloads[] = {
      {"replay", [](Screens& s) { s.manager->OnRePlay(); }, 0},
      {"close", [](Screens& s) { s.gameover->onClose(); }, 0},
      {"restart", [](Screens& s) { s.manager->RestartBtn(1); }, 1},
      {"in-game restart", [](Screens& s) { s.controller->RestartBtn(1); }, 1},
  };
  for (const Reload& r : reloads) {
    SCOPED_TRACE(r.what);
    // The flag is static and outlives a reload; without this reset the "replay" row would leave it
    // set for the rows after it.
    GameUser::replay = false;
    Enter();
    // The scene's name is the same before and after, so it cannot prove a reload. This reference
    // turns false when the old object is destroyed, while the member itself is pointed at the new
    // screen.
    engine::Ref<UIManager> before(manager);
    r.press(*this);
    if (r.seconds > 0) {
      Seconds(r.seconds - 0.05f);
      EXPECT_TRUE(before);
      Seconds(0.1f);
    } else {
      Frames(1);
    }
    EXPECT_FALSE(before) << "the old screen is gone";
    EXPECT_EQ(Scene(), "ShootingMain");
    EXPECT_EQ(GameUser::replay, std::string(r.what) == "replay");
  }
}

TEST_F(Screens, LeavingAPausedGameHomeStartsTheNextShooterUnfrozen) {
  Enter();
  manager->OnPause();
  manager->OnHome();
  Frames(1);
  EXPECT_EQ(Scene(), "BattleMain");
  // Going home leaves the time scale at 0. It is the entry into the shooter that sets it back to
  // 1, and without that the half-second start could not elapse.
  EXPECT_EQ(engine::Time::timeScale(), 0);
  Enter();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  Seconds(0.6f);
  EXPECT_EQ(game->gameState(), GameState::Playing);
}

}  // namespace
}  // namespace shoot_test
