// The match display's texts, flips and box score; the volume table; the camera switches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/present/audio_manager.h"
#include "game/present/camera_manager.h"
#include "game/present/ui_manager.h"

namespace kx {
namespace {

// The calls do nothing, and GetPlay returns null. What the tests read are the flags the display
// sets on its referee, offPlayFlippedY and defPlayFlippedY.
class FakeReferee : public Referee {
 public:
  void HikeBall() override {}
  void SetCurrentBallCarrier(StateManager*) override {}
  void BallCarrierTackled(StateManager*, StateManager*) override {}
  const Play* GetPlay(SideOfBall) override { return nullptr; }
  void EndGame() override {}
  void ScoreTouchdown(StateManager*) override {}
  void StopGameClock() override {}
  void KickOutOfBounds(float) override {}
  void ScoreXP(const Team*) override {}
  void ScoreFieldGoal(const Team*) override {}
  void RegisterWithPalette(HomeAway, StateManager&) override {}
};

// The display starts with the referee as its one connection. Each test attaches the texts, buttons
// and objects it needs before calling the display.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = engine.CreateObject("UI")->AddComponent<UIManager>();
    ui->referee = &referee;
  }
  Handle<ui::Text> Text(const std::string& name) { return engine.CreateObject(name)->AddComponent<ui::Text>(); }
  // Buttons join the offence or defence list in the order they are made. That order matters,
  // because plays are handed out by position in the list.
  PlaySelectButton* Button(bool defense) {
    GameObject* o = engine.CreateObject("button");
    auto* b = o->AddComponent<PlaySelectButton>();
    b->isDefense = defense;
    b->playName = engine.CreateObject("name")->AddComponent<ui::Text>();
    b->playImage = engine.CreateObject("image")->AddComponent<ui::Image>();
    (defense ? ui->defensePlaySelectButtons : ui->offensePlaySelectButtons).push_back(b);
    return b;
  }
  // The jersey set is borrowed and may be null. It has to outlive the team that is returned.
  static Team MakeTeam(std::string city, std::string mascot, Controller c, JerseySet* jersey) {
    Team t;
    t.CitySchool = std::move(city);
    t.teamMascot = std::move(mascot);
    t.controller = c;
    t.jerseySet = jersey;
    return t;
  }
  Engine engine;
  FakeReferee referee;
  UIManager* ui = nullptr;
};

// Fractions of a second are dropped and not rounded: 59.9 shows 0:59. For 125.7 the whole seconds
// are 125, which is 2 minutes and 5 seconds, padded to 05. A negative time shows as zero.
TEST_F(DisplayTest, ClockTexts) {
  ui->gameClockText = Text("clock");
  ui->timeMinsSB = Text("mins");
  ui->timeSecsSB = Text("secs");
  ui->playClockText = Text("play clock");
  ui->playSelectionTimerText = Text("select");
  struct Case {
    float t;
    const char *clock, *mins, *secs;
  } cases[] = {{125.7f, "2:05", "2", "05"},
               {59.9f, "0:59", "0", "59"},
               {600.f, "10:00", "10", "00"},
               {0.f, "0:00", "0", "00"},
               {-3.f, "0:00", "0", "00"}};
  for (const Case& c : cases) {
    ui->UpdateGameClock(c.t);
    EXPECT_EQ(ui->gameClockText->text, c.clock) << c.t;
    EXPECT_EQ(ui->timeMinsSB->text, c.mins) << c.t;
    EXPECT_EQ(ui->timeSecsSB->text, c.secs) << c.t;
  }
  // The padding changes between 9 and 10, so both sides of that step are tested.
  for (auto [t, text] : {std::pair{5, ":05"}, {9, ":09"}, {10, ":10"}, {25, ":25"}}) {
    ui->UpdatePlayClock(t);
    EXPECT_EQ(ui->playClockText->text, text);
  }
  ui->UpdatePlaySelectionTimer(7);
  EXPECT_EQ(ui->playSelectionTimerText->text, "...7");
}

// Home has a jersey set and away has none, so the update must cope with a team that gives no text
// colour. The short city name Ox tests the cut to three letters.
TEST_F(DisplayTest, TeamNamesScoresAndPossession) {
  JerseySet gold;
  gold.textColor = {1, 0.8f, 0, 1};
  Team home = MakeTeam("Embertown", "Lanterns", Controller::Player1, &gold);
  Team away = MakeTeam("Ox", "Bulls", Controller::AI, nullptr);
  ui->homeTeamNameText = Text("h");
  ui->awayTeamNameText = Text("a");
  ui->homeUsernameTxt = Text("hu");
  ui->awayUsernameTxt = Text("au");
  ui->homeEZTxt = Text("hez");
  ui->goTeamTxt = Text("go");
  ui->homeTeamScoreText = Text("hs");
  ui->awayScoreSB = Text("asb");
  // In an exhibition the opponent's name is ignored, so "Friend" becomes "AI". The calls further
  // down show that friendly and multiplayer games keep the name.
  ui->UpdateTeams(home, away, "Sam", OpponentDisplayName(GameType::Exhibition, "Friend"));
  EXPECT_EQ(ui->homeTeamNameText->text, "Emb");
  EXPECT_EQ(ui->homeTeamNameText->color, (Color{1, 0.8f, 0, 1}));
  EXPECT_EQ(ui->awayTeamNameText->text, "Ox");  // shorter than three: the whole name
  EXPECT_EQ(ui->homeUsernameTxt->text, "Sam");
  EXPECT_EQ(ui->awayUsernameTxt->text, "AI");
  EXPECT_EQ(ui->homeEZTxt->text, "Embertown");
  EXPECT_EQ(ui->goTeamTxt->text, "go \nLanterns");
  EXPECT_EQ(OpponentDisplayName(GameType::FriendlyChallenge, "Friend"), "Friend");
  EXPECT_EQ(OpponentDisplayName(GameType::Multiplayer, "Rival"), "Rival");
  EXPECT_EQ(OpponentDisplayName(GameType::SeasonMode, "Rival"), "AI");
  // Each score is read from a different set of text fields, home from the team display and away
  // from the scoreboard, so that both sets are covered.
  ui->UpdateScores(14, 3);
  EXPECT_EQ(ui->homeTeamScoreText->text, "14");
  EXPECT_EQ(ui->awayScoreSB->text, "3");
  ui->homePosI = engine.CreateObject("home ball");
  ui->awayPosI = engine.CreateObject("away ball");
  // The argument says whether home has the ball, so false hides the home marker and shows the away
  // one.
  ui->UpdatePosessionIndicator(false);
  EXPECT_FALSE(ui->homePosI->activeSelf());
  EXPECT_TRUE(ui->awayPosI->activeSelf());
}

// A y flip toggles the images and the referee's flag together. An x flip takes the direction as an
// argument, sets it outright and clears the y flip of its own side.
TEST_F(DisplayTest, YFlipsSetTheFlagsAndXFlipsClearThem) {
  PlaySelectButton* o1 = Button(false);
  PlaySelectButton* o2 = Button(false);
  PlaySelectButton* d1 = Button(true);
  // The flip is held as a negative scale on the image's own object and not on the button.
  auto scale = [](PlaySelectButton* b) { return b->playImage->gameObject()->transform().localScale; };
  ui->Y_FlipOffensePlaySelectImages();
  EXPECT_TRUE(referee.offPlayFlippedY);
  EXPECT_FALSE(referee.defPlayFlippedY);
  EXPECT_EQ(scale(o1).y, -1.f);
  EXPECT_EQ(scale(o2).y, -1.f);
  ui->Y_FlipOffensePlaySelectImages();
  EXPECT_FALSE(referee.offPlayFlippedY);  // twice: back to unflipped
  EXPECT_EQ(scale(o1).y, 1.f);
  // This is the third offence flip, so its flag is set again, while one flip is enough for the
  // defence. Both must be set here for the clearing below to mean anything.
  ui->Y_FlipOffensePlaySelectImages();
  ui->Y_FlipDefensePlaySelectImages();
  ASSERT_TRUE(referee.offPlayFlippedY && referee.defPlayFlippedY);
  // A change of ends: images face the other way, lose their y flip, and so do the plays.
  ui->X_FlipOffensePlaySelectImages(true);
  EXPECT_EQ(scale(o1), (Vec3{-1, 1, 1}));
  EXPECT_FALSE(referee.offPlayFlippedY);
  // The defence flag survives the offence's x flip, which shows that the two sides are cleared
  // separately.
  EXPECT_TRUE(referee.defPlayFlippedY);
  ui->X_FlipDefensePlaySelectImages(false);
  EXPECT_EQ(scale(d1), (Vec3{1, 1, 1}));
  EXPECT_FALSE(referee.defPlayFlippedY);
}

// Two offensive plays meet three buttons, and one defensive play meets two. The buttons left over
// keep their text and a null play, and a message is logged for each side.
TEST_F(DisplayTest, PlayButtonsFromThePlaybookAndTheChoice) {
  Play run, pass, cover;
  run.playName = "HB Dive";
  pass.playName = "Slant";
  cover.playName = "Cover 2";
  Playbook book;
  book.offensivePlays = {&run, &pass};
  book.defensivePlays = {&cover};
  PlaySelectButton* a = Button(false);
  PlaySelectButton* b = Button(false);
  PlaySelectButton* c = Button(false);
  c->playName->text = "untouched";
  Button(true);
  PlaySelectButton* d2 = Button(true);
  // The capture has to exist before the setup call, or the messages would be missed.
  LogCapture log;
  ui->SetupPlaySelectButtons(book);
  EXPECT_EQ(a->playName->text, "HB Dive");
  EXPECT_EQ(b->play, &pass);
  EXPECT_EQ(c->playName->text, "untouched");
  EXPECT_EQ(d2->play, nullptr);
  EXPECT_TRUE(log.Contains("KX: Not enough offensive plays in playbook"));
  EXPECT_TRUE(log.Contains("KX: Not enough defensive plays in playbook"));
  std::vector<std::pair<const Play*, bool>> chosen;
  // The callback stores the address of the play it is given, so the comparison below also shows
  // that it receives the playbook's own object and not a copy.
  for (PlaySelectButton* x : {a, c, d2}) x->onSelect = [&](const Play& p, bool def) { chosen.push_back({&p, def}); };
  a->SetPlay();
  c->SetPlay();  // no play: nothing
  EXPECT_EQ(chosen, (std::vector<std::pair<const Play*, bool>>{{&run, false}}));
}

// The numbers chosen mostly differ from one another, so a value in the wrong row shows up.
// Interceptions 1 and sacks 5, in neighbouring rows, would reveal a swap.
TEST_F(DisplayTest, BoxScoreRowsAndWinner) {
  GameStatsContainer hs, as;
  hs.totalOffensiveYardsGained = 312;
  hs.passesCompleted = 12;
  hs.passAttempts = 20;
  hs.xpMade = 2;
  hs.xpAttempt = 3;
  hs.penalties = 4;
  hs.penaltyYards = 35;
  hs.qbSacks = 5;
  hs.interceptions = 1;
  as.fgMade = 1;
  as.fgAttempt = 2;
  as.longFG = 47;
  const std::vector<std::string> rows = BoxScoreTexts(hs);
  // The check is fatal because the rows are then read by index. Made and attempted counts are
  // joined with a slash, and penalties with their yards by a dash, as in 4-35.
  ASSERT_EQ(rows.size(), std::size(kBoxScoreRows));
  EXPECT_EQ(rows[0], "312");
  EXPECT_EQ(rows[1], "12 / 20");
  EXPECT_EQ(rows[5], "2 / 3");
  EXPECT_EQ(rows[12], "4-35");
  EXPECT_EQ(rows[14], "1");  // interceptions
  EXPECT_EQ(rows[15], "5");  // sacks
  JerseySet red;
  red.textColor = {1, 0, 0, 1};
  Team home = MakeTeam("Harbor Point", "Gulls", Controller::Player1, nullptr);
  Team away = MakeTeam("Cedar Falls", "Elks", Controller::AI, &red);
  // The teams hold pointers to the local statistics, which is how SetGameOverScreen gets at them.
  home.gameStatsContainer = &hs;
  away.gameStatsContainer = &as;
  ui->winnerText = Text("winner");
  // Side 0 is home and side 1 is away. Both get a text for each of the box score's rows.
  for (int side = 0; side < 2; ++side)
    for (std::size_t i = 0; i < std::size(kBoxScoreRows); ++i) ui->boxScoreRows[side].push_back(Text("row"));
  ui->gameOverObj = engine.CreateObject("box score");
  // The screen is hidden first so that the last check proves the call showed it.
  ui->gameOverObj->SetActive(false);
  ui->SetGameOverScreen(home, 7, away, 7);  // a tie names the away team
  EXPECT_EQ(ui->winnerText->text, "Cedar Falls Wins!");
  // The colour comes from the winner's jersey set. Red belongs to the away team, and home has no
  // set at all.
  EXPECT_EQ(ui->winnerText->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(ui->boxScoreRows[0][1]->text, "12 / 20");
  EXPECT_EQ(ui->boxScoreRows[1][6]->text, "1 / 2");
  EXPECT_EQ(ui->boxScoreRows[1][7]->text, "47");
  EXPECT_TRUE(ui->gameOverObj->activeSelf());
}

// A stored volume v becomes 20 * log10(v) decibels: 1 gives 0, 0.5 gives about -6.02 and 0.1 gives
// -20. Zero and negative values have no usable logarithm and are set to kSilentDb.
TEST(AudioManagerTest, StoredVolumesSetTheMixerInDecibels) {
  AudioMixerDef def;
  // The second name of a group is its parent, so Music and SFX feed into Master. The parameters
  // give each group's volume the name under which it is set and read.
  def.groups = {{"Master", ""}, {"Music", "Master"}, {"SFX", "Master"}};
  def.parameters = {{"MasterVolume", "Master"}, {"MusicVolume", "Music"}, {"SFXVolume", "SFX"}};
  std::string error;
  auto mixer = AudioMixer::Create(def, &error);
  ASSERT_TRUE(mixer) << error;
  // The process number in the directory name keeps test runs at the same time from sharing a
  // preferences file.
  const auto dir = std::filesystem::temp_directory_path() / ("kx_present_volumes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Engine engine;
  auto* audio = engine.CreateObject("Audio")->AddComponent<AudioManager>();
  audio->audioMixer = mixer;
  {
    // With nothing stored, the three volumes default to full, which is 0 dB.
    Preferences none(dir / "none.json");
    audio->preferences = &none;
    audio->LoadVolumeSettingsControls();
    for (const char* p : {"MasterVolume", "MusicVolume", "SFXVolume"}) EXPECT_FLOAT_EQ(*mixer->GetFloat(p), 0.f) << p;
  }
  Preferences prefs(dir / "prefs.json");
  struct Case {
    float stored, db;
  } cases[] = {{1.f, 0.f}, {0.5f, -6.0206f}, {0.1f, -20.f}, {0.f, kSilentDb}, {-1.f, kSilentDb}};
  for (const Case& c : cases) {
    prefs.SetFloat("MusicVolume", c.stored);
    // The earlier preferences object ended with its block, so the pointer has to be replaced
    // before the volumes are loaded again.
    audio->preferences = &prefs;
    audio->LoadVolumeSettingsControls();
    EXPECT_NEAR(*mixer->GetFloat("MusicVolume"), c.db, 1e-3f) << c.stored;
  }
  EXPECT_EQ(audio->GetEngageClip(), nullptr);  // empty list: no clip, no crash
  // A second copy leaves the first one in place.
  auto* second = engine.CreateObject("Audio 2")->AddComponent<AudioManager>();
  EXPECT_EQ(AudioManager::instance(), audio);
  (void)second;
  std::filesystem::remove_all(dir);
}

// The switches are tested in sequence on one manager, and each step starts from the cameras the
// previous one left on. Reordering the steps changes what the checks prove.
TEST(CameraManagerTest, BallKickAndOverlayCameras) {
  Engine engine;
  auto* cams = engine.CreateObject("Cameras")->AddComponent<CameraManager>();
  // The ball camera is held as a component because its follow target is needed. Its visibility is
  // therefore read from its game object, unlike that of the other cameras.
  cams->ballCam = engine.CreateObject("ball cam")->AddComponent<VirtualCamera>();
  cams->kickCam = engine.CreateObject("kick cam");
  cams->HO_vcam = engine.CreateObject("home attacking");
  cams->HD_vcam = engine.CreateObject("home defending");
  cams->animCam = engine.CreateObject("overlay cam");
  GameObject* carrier = engine.CreateObject("carrier");
  cams->SetKickCam();
  EXPECT_TRUE(cams->kickCam->activeSelf());
  EXPECT_FALSE(cams->ballCam->gameObject()->activeSelf());
  EXPECT_FALSE(cams->HO_vcam->activeSelf());
  cams->SetBallCam(carrier);
  EXPECT_TRUE(cams->ballCam->gameObject()->activeSelf());
  EXPECT_FALSE(cams->kickCam->activeSelf());
  EXPECT_EQ(cams->ballCam->follow.Get(), carrier);
  // Asking again for the target already followed must keep it.
  cams->SetBallCam(carrier);
  EXPECT_EQ(cams->ballCam->follow.Get(), carrier);
  // No target, or a hidden one, leaves the cameras as they are.
  GameObject* hidden = engine.CreateObject("hidden");
  hidden->SetActive(false);
  // The kick camera is put back first. If a null or hidden target were accepted, it would be
  // switched off and the checks in the loop would fail.
  cams->SetKickCam();
  for (GameObject* target : {static_cast<GameObject*>(nullptr), hidden}) {
    cams->SetBallCam(target);
    EXPECT_TRUE(cams->kickCam->activeSelf());
    EXPECT_EQ(cams->ballCam->follow.Get(), carrier);
  }
  cams->ShowAnimCam(true);
  EXPECT_TRUE(cams->inAnimation);
  EXPECT_TRUE(cams->animCam->activeSelf());
  // With false, HO_vcam goes off and HD_vcam comes on.
  cams->SetTargetGroups(false);
  EXPECT_FALSE(cams->HO_vcam->activeSelf());
  EXPECT_TRUE(cams->HD_vcam->activeSelf());
}

}  // namespace
}  // namespace kx
