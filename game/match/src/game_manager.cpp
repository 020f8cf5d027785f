// The referee: set-up, facing, the per-frame pass, the match flow and the play selection.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/game_events.h"
#include "game/core/player_profile.h"
#include "game/match/game_manager.h"
#include "game/match/state_manager.h"

namespace kx {

GameManager* GameManager::instance = nullptr;

GameManager::GameManager(MatchHost& h, MatchPresentation& p, MatchContext& c) : host(&h), ui(&p), context(&c) {}

GameManager::~GameManager() {
  // Only the registered manager clears the pointer, so destroying a duplicate does not unregister
  // the live one.
  if (instance == this) instance = nullptr;
}

RandomSource& GameManager::Rng() const { return *context->random; }

void GameManager::Awake() {
  // A second manager destroys its own object and leaves the registered one in place. removed_ also
  // keeps its Start and Update from doing anything in the meantime.
  if (instance && instance != this) {
    removed_ = true;
    engine().Destroy(gameObject());
    return;
  }
  instance = this;
  gameConfig = host->Rules();
  gameType = host->GetGameType();
  isChampionshipGame = gameType == GameType::SeasonMode && host->IsChampionshipWeek();
  inPlay = false;
  gameClockStartTimeInMins = gameConfig ? gameConfig->quarterLength : 3;
  currentDown = 1;
  currentQuarter = 1;
  SetDownMarker();
  homeScore = awayScore = 0;
  FillGroup(homeTeamOffenseParent, HOPlayersList);
  FillGroup(homeTeamDefenseParent, HDPlayersList);
  FillGroup(awayTeamOffenseParent, AOPlayersList);
  FillGroup(awayTeamDefenseParent, ADPlayersList);
  FillGroup(homeTeamKickParent, HKickPlayersList);
  FillGroup(homeTeamKRParent, HKRPlayersList);
  FillGroup(awayTeamKickParent, AKickPlayersList);
  FillGroup(awayTeamKRParent, AKRPlayersList);
  // A flat copy of the eight group lists, so it has to be rebuilt if any of them is filled again.
  allPlayersList.clear();
  for (auto* l : {&HOPlayersList, &HDPlayersList, &AOPlayersList, &ADPlayersList, &HKickPlayersList, &HKRPlayersList,
                  &AKickPlayersList, &AKRPlayersList})
    allPlayersList.insert(allPlayersList.end(), l->begin(), l->end());
  if (kickBall) kbHandler = kickBall->GetComponent<KickBallHandler>();
}

void GameManager::FillGroup(GameObject* group, std::vector<StateManager*>& list) {
  list.clear();
  if (group) list = group->GetComponentsInChildren<StateManager>(true);
}

void GameManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void GameManager::Start() {
  if (!removed_) StartMatch();
}

bool GameManager::StartMatch() {
  homeScore = awayScore = 0;
  if (homeStatsContainer) homeStatsContainer->ClearStats();
  if (awayStatsContainer) awayStatsContainer->ClearStats();
  ui->audio->PlayMusic("preGameMusic");
  ui->overlays->SetOverlaySkinColor(HomeAway::Home, SkinColor::Random);
  SetEnvironmentEffects();
  DecideHomeAway();
  // DecideHomeAway returns nothing, so a failed set-up is read from gameEnded, and the opening
  // display is then skipped.
  if (gameEnded) return false;
  ui->display->UpdateGameClock(gameClockStartTimeInMins * 60);
  ui->display->UpdateQuarter("1");
  ui->display->UpdateScores(0, 0);
  ui->display->SetVSScreenPanel(true);
  return true;
}

void GameManager::SetEnvironmentEffects() {
  weatherCondition = static_cast<WeatherCondition>(Rng().Int(0, 9));
  windDirection = Rng().Int(0, 2);
  static constexpr int kEffect[9] = {-1, -1, -1, 0, 0, 2, 1, 1, 3};
  const int c = static_cast<int>(weatherCondition);
  // The condition gives two things: c % 3 is the wind tier and kEffect[c] the effect to start,
  // with -1 for none. For c = 5, 5 % 3 = 2 picks the heavy wind and kEffect[5] = 2 starts effect
  // 2.
  const int tier = c % 3;
  actualWindSpeed = tier == 0 ? lightWindSpeed : tier == 1 ? medWindSpeed : heavyWindSpeed;
  if (kEffect[c] >= 0 && ui->effects->StartWeatherEffect(kEffect[c])) fxPlaying = kEffect[c];
  ui->display->UpdateWeather(actualWindSpeed, windDirection);
}

void GameManager::DecideHomeAway() {
  localPlayerTeam = host->PlayerTeam();
  aiTeam = host->OpponentTeam();
  if (!aiTeam) {
    LogError("No AI Team found!");
    EndGame();
    return;
  }
  // The values 0 to 4 make the local team the home team and 5 to 9 the away team, an even chance.
  const int r = Rng().Int(0, 10);
  if (r < 5) {
    homeTeam = localPlayerTeam;
    awayTeam = aiTeam;
  } else {
    homeTeam = aiTeam;
    awayTeam = localPlayerTeam;
  }
  if (homeTeam) homeTeam->gameStatsContainer = homeStatsContainer;
  if (awayTeam) awayTeam->gameStatsContainer = awayStatsContainer;
  // homeTeam must be set before this call, because AssignTeamToPlayers compares each team with it
  // to choose the players' side.
  SetUpTeams(homeTeam, awayTeam);
}

// Stops at the first group that fails, so after a false result the later groups may still have no
// team.
bool GameManager::SetUpTeams(Team* home, Team* away) {
  for (GameObject* g : {homeTeamOffenseParent, homeTeamDefenseParent, homeTeamKickParent, homeTeamKRParent})
    if (!AssignTeamToPlayers(home, g)) return false;
  for (GameObject* g : {awayTeamOffenseParent, awayTeamDefenseParent, awayTeamKickParent, awayTeamKRParent})
    if (!AssignTeamToPlayers(away, g)) return false;
  return true;
}

bool GameManager::AssignTeamToPlayers(Team* team, GameObject* group) {
  // A failed set-up leaves the match; nothing after it may run on a half-built match.
  if (gameEnded) return false;
  if (!team) {
    LogWarning("Assign team: Team was null...");
    EndGame();
    return false;
  }
  if (!group) {
    LogWarning("Playergroup was null...");
    EndGame();
    return false;
  }
  for (StateManager* sm : group->GetComponentsInChildren<StateManager>(true)) {
    sm->team = team;
    sm->homeAway = team == homeTeam ? HomeAway::Home : HomeAway::Away;
    sm->Init();
    // Tested after each Init, so a match that ends during one stops the loop before the next
    // player is set up.
    if (gameEnded) return false;
  }
  return true;
}

void GameManager::RegisterWithPalette(HomeAway side, StateManager& player) {
  PaletteManager* pm = side == HomeAway::Home ? homePM : awayPM;
  if (pm && addToPalette) addToPalette(*pm, player);
}

const PaletteTexture* GameManager::BigPalette(const Team* t) const {
  const JerseySet* set = t ? t->jerseySet.get() : nullptr;
  if (!set) return nullptr;
  return (t == homeTeam ? set->bigHomePalette : set->bigAwayPalette).get();
}

// A team other than homeTeam gets the away container. When that container is missing, callers
// share one static scratch object, so they can read and write without a null test; its counts
// carry over from call to call.
GameStatsContainer& GameManager::Stats(const Team* t) const {
  static GameStatsContainer scratch;
  GameStatsContainer* s = t == homeTeam ? homeStatsContainer : awayStatsContainer;
  return s ? *s : scratch;
}

void GameManager::AddScore(const Team* t, int points) { (t == homeTeam ? homeScore : awayScore) += points; }

void GameManager::Update() {
  if (removed_ || gameEnded) return;
  // Kept in a member because RunPlaySelectTimer counts down with it.
  delta = engine().time().deltaTime;
  // The flag waits here until the play is dead, no try is pending and the camera animation is
  // over. A quarter that runs out during a play therefore ends only after it.
  if (quarterEnded && !inPlay && !extraPointTry && !ui->cameras->inAnimation) EndQuarter();
  HandleGameClock();
  HandlePresnapPlayerSelection();
}

void GameManager::ShowGroup(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

void GameManager::HideAllGroups() {
  for (GameObject* g : {homeTeamOffenseParent, awayTeamDefenseParent, homeTeamDefenseParent, awayTeamOffenseParent,
                        homeTeamKRParent, awayTeamKRParent, homeTeamKickParent, awayTeamKickParent})
    ShowGroup(g, false);
}

// Must run after each change of homeFacingRight, since it refreshes together the team directions,
// the mirrored groups, the scoring side of the end zones and uprights, and the direction held by
// each player. With homeFacingRight false, hs is -1: the home groups are mirrored and the away
// groups are not.
void GameManager::SetFacingDirections() {
  if (!homeTeam || !awayTeam) return;
  homeTeam->direction = homeFacingRight ? FacingDirection::Right : FacingDirection::Left;
  awayTeam->direction = homeFacingRight ? FacingDirection::Left : FacingDirection::Right;
  const float hs = homeFacingRight ? 1.f : -1.f;
  for (GameObject* g : {homeTeamOffenseParent, homeTeamDefenseParent, homeTeamKRParent, homeTeamKickParent})
    if (g) g->transform().localScale = {hs, 1, 1};
  for (GameObject* g : {awayTeamOffenseParent, awayTeamDefenseParent, awayTeamKRParent, awayTeamKickParent})
    if (g) g->transform().localScale = {-hs, 1, 1};
  Team* right = TeamAttackingRight();
  if (rightEndzone) rightEndzone->teamThatCanScore = right;
  if (rightUprights) rightUprights->teamThatCanScore = right;
  if (leftEndzone) leftEndzone->teamThatCanScore = OtherTeam(right);
  if (leftUprights) leftUprights->teamThatCanScore = OtherTeam(right);
  // The two sets of images flip in opposite cases: when the local team attacks right, only the
  // defence images are flipped, and when it attacks left, only the offence images.
  const bool localRight = right == localPlayerTeam;
  ui->display->X_FlipOffensePlaySelectImages(!localRight);
  ui->display->X_FlipDefensePlaySelectImages(localRight);
  for (StateManager* p : allPlayersList)
    if (p->team) p->PlayerFacingDirection = p->team->direction;
}

// Shows the offence of the team with the ball and the defence of the other. The kick groups are
// hidden first, since a kick may have left them on the field.
void GameManager::SetupPossessionPlayerParentGroups() {
  for (GameObject* g : {homeTeamKRParent, awayTeamKRParent, homeTeamKickParent, awayTeamKickParent})
    ShowGroup(g, false);
  const bool home = whoHasPossession == homeTeam;
  ui->display->UpdatePosessionIndicator(home);
  ShowGroup(homeTeamOffenseParent, home);
  ShowGroup(awayTeamDefenseParent, home);
  ShowGroup(homeTeamDefenseParent, !home);
  ShowGroup(awayTeamOffenseParent, !home);
}

// Downs 2 to 4 have their own index; any other value, such as 1 or 5, falls back to 1.
void GameManager::SetDownMarker() { downMarkerIndex = currentDown >= 2 && currentDown <= 4 ? currentDown : 1; }

Vec2 GameManager::GetBallKickPosition() const { return kickBall ? kickBall->transform().localPosition.xy() : Vec2{}; }

// ---------------------------------------------------------------------------------------
// Flow

void GameManager::StartTeamIntro() { StartRoutine("HandleTeamIntro", &GameManager::HandleTeamIntro); }

// Left alone, the intro reaches the coin flip after 1 + 1 + 4 + 6 = 12 seconds. The touch that
// skips it is watched for only after the first two.
Routine GameManager::HandleTeamIntro() {
  co_await WaitSeconds(1);
  ui->cameras->ShowAnimCam(true);
  ui->overlays->PlayWeatherAnim(weatherCondition);
  ui->display->SetVSScreenPanel(false);
  co_await WaitSeconds(1);
  StartRoutine("CheckForTouchInput", &GameManager::CheckForTouchInput);
  co_await WaitSeconds(4);
  ui->overlays->CleanupActiveAnim();
  ui->overlays->PlayTeamIntro(homeTeam, awayTeam);
  co_await WaitSeconds(6);
  StartCoinFlip();
}

Routine GameManager::CheckForTouchInput() {
  for (;;) {
    co_await NextFrame();
    if (context->input && context->input->ButtonDown("TouchBegan")) {
      StartCoinFlip();
      co_return;
    }
  }
}

// Both the intro and the touch watcher end here. Stopping all routines means that whichever comes
// first starts the flip and the other cannot start a second one.
void GameManager::StartCoinFlip() {
  StopAllRoutines();
  ui->overlays->CleanupActiveAnim();
  StartRoutine("HandleCoinFlip", &GameManager::HandleCoinFlip);
}

Routine GameManager::HandleCoinFlip() {
  coinFlipActualIsHeads = Rng().Int(0, 2) == 0;
  const int a = Rng().Int(0, 2);
  coinFlipChoseHeads = a == 0;
  // Kept in a member because SetCoinFlipResults appends the outcome to it after the animation.
  coinTossText_ = (awayTeam ? awayTeam->CitySchool : "") + " selected \"" + (a == 0 ? "heads" : "tails") + "\".";
  ui->display->SetCoinTossText(coinTossText_, true);
  ui->overlays->PlayCoinFlipSequence(homeTeam, awayTeam);
  co_await WaitSeconds(7);
  SetCoinFlipResults();
  ui->overlays->ShowHeadsOrTails(coinFlipActualIsHeads);
  co_await WaitSeconds(3);
  ui->display->SetCoinTossText("", false);
  ui->overlays->CleanupActiveAnim();
  PlayerProfile* profile = host->Profile();
  if (profile && gameType == GameType::Multiplayer) {
    profile->lastPlayedGame = host->ServerTimeText();
    // The trophy change for a loss is applied before the kickoff, -15 without a config, and the
    // profile is saved further down before StartGame.
    profile->IncrementTrophies(gameConfig ? gameConfig->loseTrophies : -15);
    profile->IncrementOnlineGamesPlayed();
  } else if (profile && gameType == GameType::Exhibition) {
    profile->IncrementLocalGamesPlayed();
  }
  PlayKickoffOverlay();
  co_await WaitSeconds(4);
  ui->overlays->CleanupActiveAnim();
  ui->cameras->ShowAnimCam(false);
  host->SavePlayerProfile();
  ui->audio->StopMusic();
  StartGame();
}

// The away team makes the call. If it says tails and the coin shows heads, the two flags differ
// and the home team receives. The receiving team starts facing right, and the other one is noted
// for the kickoff after half-time.
void GameManager::SetCoinFlipResults() {
  Team* receiving = coinFlipChoseHeads == coinFlipActualIsHeads ? awayTeam : homeTeam;
  whoHasPossession = receiving;
  getsBallAfterHalf = OtherTeam(receiving);
  homeFacingRight = receiving == homeTeam;
  coinTossText_ += "\n" + (receiving ? receiving->CitySchool : "") + " will receive the kick!";
  ui->display->SetCoinTossText(coinTossText_, true);
  SetFacingDirections();
}

void GameManager::PlayKickoffOverlay() {
  const Team* receiving = whoHasPossession;
  const Team* kicking = OtherTeam(receiving);
  ui->overlays->PlayKickoffAnimation(receiving ? receiving->direction : FacingDirection::Right, BigPalette(kicking),
                                     BigPalette(receiving));
}

// Serves both the opening kickoff and the one after half-time, so it resets the clock, the down
// and the play flags but leaves the scores and the quarter alone. whoHasPossession must already
// name the receiving team.
void GameManager::StartGame() {
  StopAllRoutines();
  ResetGameClock();
  host->SavePlayerProfile();
  currentDown = 1;
  SetDownMarker();
  EndScrimmageKick();
  scoringHappened = turnoverHappened = penaltyHappened = quarterEnded = false;
  currentLOS = gameConfig ? gameConfig->kickoffLOS : 15;
  SetupKickoff();
}

// Here whoHasPossession is the receiving team and the kicking team is the other one. The ball is
// placed and the line set before the ball is shown and reset, and StartPresnap comes last, once
// the groups and plays are in place.
void GameManager::SetupKickoff() {
  StopAllRoutines();
  clockShouldRun = false;
  kick = KickKind::Kickoff;
  // A turnover on the play before (say, an interception on a failed try) must not carry
  // into the kickoff, or the return would hand the ball back to the kicking team.
  turnoverHappened = false;
  HideAllGroups();
  const bool homeReceives = whoHasPossession == homeTeam;
  ui->display->UpdatePosessionIndicator(homeReceives);
  Team* kicking = OtherTeam(whoHasPossession);
  ShowGroup(homeReceives ? homeTeamKRParent : awayTeamKRParent, true);
  ShowGroup(homeReceives ? awayTeamKickParent : homeTeamKickParent, true);
  selectedOffensivePlay = kicking && kicking->playbook ? kicking->playbook->kickoff.get() : nullptr;
  selectedDefensivePlay = whoHasPossession && whoHasPossession->playbook ? whoHasPossession->playbook->kickReturn.get()
                                                                         : nullptr;
  if (kickBall) {
    // The ball faces the way the kicking team attacks. If the home team receives and faces right,
    // the kick goes left and s is -1.
    const float s = homeReceives ? (homeFacingRight ? -1.f : 1.f) : (homeFacingRight ? 1.f : -1.f);
    kickBall->transform().localScale = {s, 1, 1};
    kickBall->transform().localPosition = {0, 0, 0};
  }
  SetKickoffLOS();
  if (kickBall) {
    kickBall->SetActive(true);
    if (kbHandler) kbHandler->ResetBall();
  }
  ui->cameras->SetKickCam();
  StartPresnap();
}

void GameManager::SetKickoffLOS() {
  // The kick is taken from the kicking team's own half. With currentLOS at 15, a receiver facing
  // left means a kick to the right from -15, while a receiver facing right leaves it at 15. The
  // value must therefore come in positive.
  if (whoHasPossession && whoHasPossession->direction == FacingDirection::Left) currentLOS = -std::fabs(currentLOS);
  if (lineOfScrimmage) {
    lineOfScrimmage->transform().localPosition = {currentLOS, 0, 0};
    currentLOS = lineOfScrimmage->transform().localPosition.x;
  }
}

void GameManager::PrepareNextPlay() {
  inPlay = false;
  if (isKickoff()) SetupKickoff();
  else StartRoutine("StartPlaySelection", &GameManager::StartPlaySelection);
}

void GameManager::EndQuarter() {
  // Cleared at once, or Update would start the end of the quarter again on the next frame.
  quarterEnded = false;
  StopAllRoutines();
  StartRoutine("HandleEndQuarter", &GameManager::HandleEndQuarter);
}

Routine GameManager::HandleEndQuarter() {
  halfTime_ = false;
  kickPowerSet = false;
  PlayWhistle();
  StopPlay();
  ui->display->SetKickPowerBar(false);
  ui->display->SetOffensePlaySelectPanel(false);
  ui->display->SetDefensePlaySelectPanel(false);
  ui->display->SetKickDirectionMeter(false);
  ui->display->SetAnnouncement("End of Quarter " + std::to_string(currentQuarter));
  co_await WaitSeconds(2);
  // currentQuarter still names the quarter just finished; it goes up only after these tests. A
  // fourth quarter with a leader ends the game, and a tied one leads to overtime.
  if (currentQuarter == 4 && homeScore != awayScore) {
    GameOver();
    co_return;
  }
  if (currentQuarter == 4) {
    isOvertime = true;
    if (kick != KickKind::Punt) kick = KickKind::None;
    if (kickBall) kickBall->SetActive(false);
    hasPossessionFirstInOT = whoHasPossession;
    OvertimeSetup();  // stops this routine after the rest of this step
  } else if (currentQuarter == 2) {
    halfTime_ = true;
  }
  ++currentQuarter;
  UpdateQuarterUI();
  ui->display->SetScoreboardPanel(true);
  ResetPlay();
  ResetGameClock();
  if (!isOvertime) {
    ui->display->UpdateGameClock(gameClockTimerInSeconds);
    homeFacingRight = !homeFacingRight;
    SetFacingDirections();
    // The teams change ends, so the line is mirrored too: a team attacking right from 20 goes on
    // attacking left from -20, as far from the goal as before. The order matters, since SetLOS and
    // FlipChains run on the new side.
    currentLOS = -currentLOS;
    SetLOS();
    FlipChains();
  }
  co_await WaitSeconds(gameConfig ? gameConfig->endOfQuarterDelay : 3);
  ui->display->SetScoreboardPanel(false);
  if (halfTime_) {
    // StartGame then sets up a fresh kickoff, replacing the line mirrored above.
    whoHasPossession = getsBallAfterHalf;
    StartGame();
    co_return;
  }
  if (isOvertime) co_return;
  bool kickoff = false;
  if (scoringHappened) {
    scoringHappened = false;
    // After a score the ball passes to the other team, because SetupKickoff treats the team in
    // possession as the receiver.
    whoHasPossession = OtherTeam(whoHasPossession);
    currentLOS = gameConfig ? gameConfig->kickoffLOS : 15;
    SetupKickoff();
    kickoff = true;
  } else {
    PrepareNextPlay();
    kickoff = isKickoff();
  }
  // The clock stays stopped before a kickoff, as SetupKickoff left it, and otherwise runs on into
  // the new quarter.
  if (!kickoff) clockShouldRun = true;
}

void GameManager::OvertimeSetup() {
  StopAllRoutines();
  EndScrimmageKick();
  scoringHappened = turnoverHappened = penaltyHappened = quarterEnded = false;
  currentDown = 1;
  clockShouldRun = false;
  StartRoutine("HandleOvertimeSetup", &GameManager::HandleOvertimeSetup);
}

// The team with the ball is turned to attack right, so the line at 25 is 25 yards short of the
// goal line at 50. The chains start there with a scale of 1, which puts the line to gain at 25 +
// 10 = 35.
Routine GameManager::HandleOvertimeSetup() {
  ui->display->SetScoreboardPanel(true);
  homeFacingRight = whoHasPossession == homeTeam;
  SetFacingDirections();
  currentLOS = 25;
  currentDown = 1;
  if (chains) {
    chains->transform().localPosition.x = 25;
    chains->transform().localScale.x = 1;
  }
  SetDownMarker();
  co_await WaitSeconds(gameConfig ? gameConfig->presnapDelay : 1.5);
  ui->display->SetScoreboardPanel(false);
  PrepareNextPlay();
}

// Overtime periods are counted from quarter 5, which reads "OT 1".
std::string GameManager::QuarterLabel() const {
  return currentQuarter <= 4 ? std::to_string(currentQuarter) : "OT " + std::to_string(currentQuarter - 4);
}

void GameManager::UpdateQuarterUI() { ui->display->UpdateQuarter(QuarterLabel()); }

// ---------------------------------------------------------------------------------------
// Play selection

void GameManager::SetPlaySelection(const Play* play, bool isDefense) {
  (isDefense ? selectedDefensivePlay : selectedOffensivePlay) = play;
}

const Play* GameManager::GetPlay(SideOfBall side) {
  return side == SideOfBall::Defense ? selectedDefensivePlay : selectedOffensivePlay;
}

const Play* GameManager::ChooseRandomPlay(const Team* team, SideOfBall side) {
  // Drawn from 0 to 7 whatever the length of the list. An index past the end gives null: with six
  // plays, 6 and 7 do. The draw comes before the early return, so the random sequence moves on
  // even without a playbook.
  const int i = Rng().Int(0, 8);
  if (!team || !team->playbook) return defaultDefensivePlay;
  const auto& list = side == SideOfBall::Offense   ? team->playbook->offensivePlays
                     : side == SideOfBall::Defense ? team->playbook->defensivePlays
                                                   : team->playbook->defensivePlays;
  if (side != SideOfBall::Offense && side != SideOfBall::Defense) return defaultDefensivePlay;
  return static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

namespace {
/// The play of `type` found from index i (after the last index the search goes on at 1).
const Play* FindPlayOfType(const std::vector<AssetRef<Play>>& list, int i, PlayType type) {
  const int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  // Ends the search when no play matches. With n = 4 and i = 2 it tries 2, 3 and 1, then finds 2
  // already seen and gives up; without this record it would go round for ever.
  std::vector<bool> seen(static_cast<std::size_t>(n), false);
  while (i >= 0 && i < n && !seen[static_cast<std::size_t>(i)]) {
    seen[static_cast<std::size_t>(i)] = true;
    const Play* p = list[static_cast<std::size_t>(i)].get();
    if (p && p->playType == type) return p;
    i = i + 1 >= n ? (n > 1 ? 1 : 0) : i + 1;
  }
  return nullptr;
}
}  // namespace

void GameManager::CallFieldGoal() {
  if (whoHasPossession && whoHasPossession->playbook)
    selectedOffensivePlay = whoHasPossession->playbook->fieldGoal.get();
}

void GameManager::CallPunt() {
  if (whoHasPossession && whoHasPossession->playbook) selectedOffensivePlay = whoHasPossession->playbook->punt.get();
}

// Chooses the AI's call where it has one to make. Each path that returns without a choice leaves
// standing the random play that StartPlaySelection picked just before.
void GameManager::AIPlayCalling() {
  // Applies whoever has the ball, so the local player's try is also preset to a kick, which a
  // later SetPlaySelection can replace.
  if (extraPointTry) {
    CallFieldGoal();
    return;
  }
  if (!whoHasPossession || !aiTeam || !aiTeam->playbook) return;
  if (whoHasPossession->controller != Controller::AI) {
    const GameStatsContainer& s = localPlayerTeam ? Stats(localPlayerTeam) : Stats(nullptr);
    const int n = s.rushingAttempts + s.passAttempts;
    // The AI guesses from what the local team has done so far. With 10 rushes and 6 passes, r runs
    // from 0 to 21: 0 to 4 keep the random defence, 5 to 9 look for a play against the run and 10
    // to 21 for one against the pass.
    const int r = Rng().Int(0, n + 6);
    const auto& defs = aiTeam->playbook->defensivePlays;
    const int i = Rng().Int(0, static_cast<int>(defs.size()));
    if (r < 5) return;
    const Play* p = FindPlayOfType(defs, i, r < s.rushingAttempts ? PlayType::Run : PlayType::Pass);
    if (p) selectedDefensivePlay = p;
    return;
  }
  if (currentDown <= 3) {
    const int r = Rng().Int(0, 101);
    const auto& offs = aiTeam->playbook->offensivePlays;
    const int i = Rng().Int(0, static_cast<int>(offs.size()));
    const Play* p = FindPlayOfType(offs, i, r < aiTeam->passingPercentage ? PlayType::Pass : PlayType::Run);
    if (p) selectedOffensivePlay = p;
    return;
  }
  // Yards past midfield in the direction of attack. A team attacking left from -20 has d = 20, and
  // from 20 it has d = -20.
  const float d = AttacksRight(whoHasPossession) ? currentLOS : -currentLOS;
  if (isOvertime) {
    const int own = whoHasPossession == homeTeam ? homeScore : awayScore;
    const int opp = whoHasPossession == homeTeam ? awayScore : homeScore;
    // A kick is considered only when three points would at least tie the game, and is then called
    // for 0 to 7 out of 0 to 9, eight times in ten.
    if (opp - own <= 3 && currentLOS > 15 && Rng().Int(0, 10) <= 7) CallFieldGoal();
    return;
  }
  // With under six seconds left in the half there is no punt: it is a field goal from beyond 15,
  // or else the play already selected.
  if ((currentQuarter == 2 || currentQuarter == 4) && gameClockTimerInSeconds < 6) {
    if (d > 15) CallFieldGoal();
    return;
  }
  // From 0 to 15 neither call is made, so the play already selected stands and the AI goes for it.
  if (d > 15) CallFieldGoal();
  else if (d < 0) CallPunt();
}

Routine GameManager::StartPlaySelection() {
  ui->audio->PlayMusic("choosingPlayMusic");
  if (LocalHasBall()) {
    ui->display->SetOffensePlaySelectPanel(true);
    selectedDefensivePlay = ChooseRandomPlay(aiTeam, SideOfBall::Defense);
  } else {
    ui->display->SetDefensePlaySelectPanel(true);
    selectedOffensivePlay = ChooseRandomPlay(aiTeam, SideOfBall::Offense);
  }
  ui->cameras->SetBallCam(lineOfScrimmage);
  AIPlayCalling();
  ui->display->SetPlaySelectTimer(true);
  ui->display->SetOSI(nullptr, false);
  // This routine only updates the number on screen. The wait below is what ends the selection.
  StartRoutine("RunPlaySelectTimer", &GameManager::RunPlaySelectTimer);
  SetLOS();
  co_await WaitSeconds(gameConfig ? gameConfig->playSelectTimer : 5);
  AfterPlaySelectReady();
}

Routine GameManager::RunPlaySelectTimer() {
  float t = gameConfig ? gameConfig->playSelectTimer : 5;
  while (t > 0) {
    t = std::max(0.f, t - delta);
    // Rounded up, so 4.2 seconds left shows as 5 and 0 appears only when the time is up.
    ui->display->UpdatePlaySelectionTimer(static_cast<int>(std::ceil(t)));
    co_await NextFrame();
  }
}

void GameManager::AfterPlaySelectReady() {
  // Ends the countdown routine along with any other before the formation is set up.
  StopAllRoutines();
  SetupPossessionPlayerParentGroups();
  if (LocalHasBall()) ui->display->SetOffensePlaySelectPanel(false);
  else ui->display->SetDefensePlaySelectPanel(false);
  ui->display->SetPlaySelectTimer(false);
  const Playbook* pb = whoHasPossession ? whoHasPossession->playbook.get() : nullptr;
  // Kicks are recognised by pointer: the selected play has to be the playbook's own field goal or
  // punt object, not merely one with the same contents.
  if (pb && selectedOffensivePlay && selectedOffensivePlay == pb->fieldGoal.get()) {
    SetUpPlaceKick(whoHasPossession);
  } else if (pb && selectedOffensivePlay && selectedOffensivePlay == pb->punt.get()) {
    // Uprights::Entered scores for any kick ball, so the uprights are taken out of play for a
    // punt. SetUpPlaceKick turns them on again.
    if (leftUprights) leftUprights->gameObject()->SetActive(false);
    if (rightUprights) rightUprights->gameObject()->SetActive(false);
    SetUpPunt(whoHasPossession);
  }
  StartPresnap();
}

// Runs after SetupPossessionPlayerParentGroups and replaces the scrimmage groups it showed with
// the kicking team and the other side's return group. The defence gets its block play whatever was
// selected before.
void GameManager::SetUpPlaceKick(Team* k) {
  StopAllRoutines();
  kick = extraPointTry ? KickKind::PlaceKick : KickKind::FieldGoal;
  HideAllGroups();
  ShowGroup(k == homeTeam ? homeTeamKickParent : awayTeamKickParent, true);
  ShowGroup(k == homeTeam ? awayTeamKRParent : homeTeamKRParent, true);
  Team* other = OtherTeam(k);
  selectedDefensivePlay = other && other->playbook ? other->playbook->fieldGoalBlock.get() : nullptr;
  if (extraPointTry) SetLOS();
  for (Uprights* u : {leftUprights, rightUprights}) {
    if (!u) continue;
    u->gameObject()->SetActive(true);
    // Decides whether a kick through the uprights is scored as an extra point or as a field goal.
    u->isXP = extraPointTry;
  }
  if (kickBall) {
    const float s = AttacksRight(k) ? 1.f : -1.f;
    // Seven yards behind the line: -7 for a team attacking right, 7 for one attacking left.
    kickBall->transform().localPosition = {-7 * s, 0, 0};
    kickBall->transform().localScale = {s, 1, 1};
  }
  ui->cameras->SetKickCam();
}

void GameManager::SetUpPunt(Team* k) {
  StopAllRoutines();
  kick = KickKind::Punt;
  HideAllGroups();
  ShowGroup(k == homeTeam ? homeTeamKickParent : awayTeamKickParent, true);
  ShowGroup(k == homeTeam ? awayTeamKRParent : homeTeamKRParent, true);
  Team* other = OtherTeam(k);
  selectedOffensivePlay = k && k->playbook ? k->playbook->punt.get() : nullptr;
  selectedDefensivePlay = other && other->playbook ? other->playbook->puntReturn.get() : nullptr;
  if (kickBall) {
    const float s = AttacksRight(k) ? 1.f : -1.f;
    kickBall->transform().localPosition = {-7 * s, 0, 0};
    kickBall->transform().localScale = {s, 1, 1};
    const float wx = kickBall->transform().position().x;
    // Keeps a punt from deep in the end zone within 54 yards of midfield. Attacking right from a
    // line at -49 puts the ball at -56, so its local x becomes -54 + 49 = -5.
    if (wx > 54 || wx < -54) kickBall->transform().localPosition.x = (wx > 0 ? 54.f : -54.f) - currentLOS;
  }
  ui->cameras->SetKickCam();
}

// On any kick the local team's defenders are taken from its return group, otherwise from its
// regular defence. Selection and switching both work through this list.
const std::vector<StateManager*>& GameManager::UserDefenseGroup() const {
  const bool home = localPlayerTeam == homeTeam;
  if (isPunt() || isPlacekick() || isKickoff()) return home ? HKRPlayersList : AKRPlayersList;
  return home ? HDPlayersList : ADPlayersList;
}

// Buttons come before pointing: a press of Action or PassY moves the selection one step and
// returns, so a click in the same frame is not looked at.
void GameManager::HandlePresnapPlayerSelection() {
  if (!canChangeDefensePlayer || !context->input) return;
  const MatchInput& in = *context->input;
  if (in.VirtualButtonDown("Action")) {
    ChangeDefensePlayerControlled(+1);
    return;
  }
  if (in.VirtualButtonDown("PassY")) {
    ChangeDefensePlayerControlled(-1);
    return;
  }
  if (!context->physics) return;
  auto pick = [&](Vec2 screen, float length) {
    // Without a screenToWorld function the screen position is used as a field position unchanged.
    const Vec2 p = screenToWorld ? screenToWorld(screen) : screen;
    for (StateManager* hit : context->physics->CircleCast(p, 0.5f, {0, 0}, length, playerOnlyMask)) {
      // Only the local team's defenders can be picked.
      if (hit && hit->possession == SideOfBall::Defense && hit->team == localPlayerTeam) {
        LogInfo("Forcing Selected Player");
        ForceSelectedDefensivePlayer(hit);
        break;
      }
    }
  };
  if (in.ButtonDown("Fire1")) pick({in.Axis("PointerX"), in.Axis("PointerY")}, 0);
  // A finger on a touch screen picks the same way.
  if (in.ButtonDown("TouchBegan")) pick({in.Axis("TouchX"), in.Axis("TouchY")}, 10);
}

// The flag is cleared for the whole group before the first MLB is chosen, so no earlier selection
// is left over. A group without one leaves nobody controlled.
void GameManager::SetInitialDefenseSelectedPlayer() {
  if (currentControlledDefender) {
    currentControlledDefender->SetCurrentUserControlledPlayer(false);
    currentControlledDefender = nullptr;
  }
  const auto& g = UserDefenseGroup();
  for (StateManager* p : g) p->selectedDefensivePlayer = false;
  for (StateManager* p : g) {
    if (p->PlayerPosition == Position::MLB) {
      p->SetCurrentUserControlledPlayer(true);
      currentControlledDefender = p;
      break;
    }
  }
}

void GameManager::ChangeDefensePlayerControlled(int step) {
  const auto& g = UserDefenseGroup();
  if (g.empty()) return;
  // If the current defender is not in this group, the count starts from 0, so a step of +1 selects
  // index 1.
  int i = 0;
  for (std::size_t k = 0; k < g.size(); ++k)
    if (g[k] == currentControlledDefender) i = static_cast<int>(k);
  if (currentControlledDefender) currentControlledDefender->SetCurrentUserControlledPlayer(false);
  const int n = static_cast<int>(g.size());
  // In C++ the remainder of a negative number is negative, hence the added n. Stepping back from 0
  // in a group of 11 gives (-1 + 11) % 11 = 10, the last player.
  i = ((i + step) % n + n) % n;
  currentControlledDefender = g[static_cast<std::size_t>(i)];
  currentControlledDefender->SetCurrentUserControlledPlayer(true);
}

// Passing null only releases the current defender and leaves nobody controlled.
void GameManager::ForceSelectedDefensivePlayer(StateManager* p) {
  if (currentControlledDefender) currentControlledDefender->SetCurrentUserControlledPlayer(false);
  currentControlledDefender = nullptr;
  if (!p) return;
  p->SetCurrentUserControlledPlayer(true);
  currentControlledDefender = p;
}

// QB is also the answer when no play is selected or the play does not list the position, so
// callers cannot tell that apart from a real assignment to the QB.
Position GameManager::GetPositionToBlockAssignment(Position p, SideOfBall side) {
  const Play* play = side == SideOfBall::Offense ? selectedOffensivePlay : selectedDefensivePlay;
  if (play)
    if (const PlayData* d = play->FindPosition(p)) return d->playerToBlock;
  return Position::QB;
}

Position GameManager::GetManCoverageAssignment(Position p) {
  // The man to cover is read from the same playerToBlock field that holds blocking assignments.
  if (selectedDefensivePlay)
    if (const PlayData* d = selectedDefensivePlay->FindPosition(p)) return d->playerToBlock;
  return Position::QB;
}

// Returns the origin when the play has no formation or the formation lacks the position.
Vec2 GameManager::GetPlayerStartPosition(Position p) {
  if (selectedOffensivePlay && selectedOffensivePlay->formation)
    for (const PositionInfo& i : selectedOffensivePlay->formation->positionsList)
      if (i.position == p) return {i.presnapLocation.x, i.presnapLocation.y};
  return {};
}

}  // namespace kx
