#pragma once
// The referee of one match. It alone changes the phase, the down, the line of scrimmage,
// possession, the clocks, the scores and the match statistics; players, balls and zones
// report to it through the Referee operations. Its timed routines are started by name on its
// own scheduler; phase changes stop all of them.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/content.h"
#include "game/match/field_geometry.h"
#include "game/match/field_zones.h"
#include "game/match/kick_ball.h"
#include "game/match/match_host.h"
#include "game/match/match_presentation.h"
#include "game/match/pass_flight.h"
#include "game/match/player_state_database.h"
#include "game/match/referee.h"

namespace kx {

class PaletteManager;

/// The kick of the coming or running play. A place kick that can score no field goal is a
/// try's kick, or a field goal already missed.
enum class KickKind { None, Kickoff, Punt, PlaceKick, FieldGoal };

class GameManager : public Component, public Referee, public FlightReferee {
 public:
  /// The single referee; set when it wakes, cleared when it is destroyed.
  static GameManager* instance;

  GameManager(MatchHost& host, MatchPresentation& presentation, MatchContext& context);
  ~GameManager() override;

  // ---- scene wiring: set by the scene that builds the match (and by its view) before the
  // match's first frame ----
  MatchHost* host;
  MatchPresentation* ui;
  MatchContext* context;
  GameObject* lineOfScrimmage = nullptr;
  GameObject* chains = nullptr;
  GameObject* kickBall = nullptr;
  GameObject* passBall = nullptr;
  GameObject* snapBallObject = nullptr;
  KickBallHandler* kbHandler = nullptr;
  PassBallHandler* pbHandler = nullptr;
  KickPowerBar* kickPowerBar = nullptr;
  KickDirectionMeter* kickDirectionMeter = nullptr;
  GameObject *homeTeamOffenseParent = nullptr, *awayTeamDefenseParent = nullptr, *homeTeamDefenseParent = nullptr,
             *awayTeamOffenseParent = nullptr, *homeTeamKRParent = nullptr, *awayTeamKRParent = nullptr,
             *homeTeamKickParent = nullptr, *awayTeamKickParent = nullptr;
  /// Recolour the home and the away players; each player's Init registers his sprite
  /// renderer with his side's manager through `addToPalette`. The view sets all three; a
  /// match without a view has none.
  PaletteManager* homePM = nullptr;
  PaletteManager* awayPM = nullptr;
  std::function<void(PaletteManager&, StateManager&)> addToPalette;
  GameStatsContainer* homeStatsContainer = nullptr;
  GameStatsContainer* awayStatsContainer = nullptr;
  Endzone *leftEndzone = nullptr, *rightEndzone = nullptr;
  Uprights *leftUprights = nullptr, *rightUprights = nullptr;
  const Play* defaultOffensivePlay = nullptr;
  const Play* defaultDefensivePlay = nullptr;
  LayerMask playerOnlyMask = LayerMask::Of(field::kPlayersLayer);
  /// Screen point to world point for tap picking (the main camera); empty: identity.
  std::function<Vec2(Vec2)> screenToWorld;

  // ---- state the players, balls, zones and display read ----
  /// The user's team.
  Team* localPlayerTeam = nullptr;
  WeatherCondition weatherCondition = WeatherCondition::clearCalm;
  int actualWindSpeed = 0;
  int windDirection = 0;
  /// The kicker's first press has fixed the power.
  bool kickPowerSet = false;
  bool isKickoff() const { return kick == KickKind::Kickoff; }
  bool isPunt() const { return kick == KickKind::Punt; }
  bool isPlacekick() const { return kick == KickKind::PlaceKick || kick == KickKind::FieldGoal; }
  bool isFieldGoal() const { return kick == KickKind::FieldGoal; }

  // ---- the referee's own state, read-only outside it (the fields are private) ----
  Team* GetWhoHasPossession() const { return whoHasPossession; }
  const Play* GetSelectedOffensivePlay() const { return selectedOffensivePlay; }
  const Play* GetSelectedDefensivePlay() const { return selectedDefensivePlay; }
  int GetCurrentDown() const { return currentDown; }
  int GetCurrentQuarter() const { return currentQuarter; }
  int GetHomeScore() const { return homeScore; }
  int GetAwayScore() const { return awayScore; }
  float GetGameClockTimerInSeconds() const { return gameClockTimerInSeconds; }
  /// Down-marker image shown (1..4).
  int GetDownMarkerIndex() const { return downMarkerIndex; }
  bool GetExtraPointTry() const { return extraPointTry; }
  bool GetScoringHappened() const { return scoringHappened; }
  bool GetTurnoverHappened() const { return turnoverHappened; }
  /// The final whistle has gone (the box score shows).
  bool GetGameOver() const { return gameOver; }
  /// The match was left (after the box score, or on a failed set-up).
  bool GetGameEnded() const { return gameEnded; }
  /// Longest play so far in game seconds (snap to end), for soak checks.
  double LongestPlaySeconds() const { return longestPlaySeconds; }
  /// Snaps so far.
  int PlaysRun() const { return playsRun; }
  /// Kickoffs returned and tries run so far (box score and soak checks).
  int KickoffReturns() const { return kickoffReturns; }
  int TriesRun() const { return triesRun; }
  /// The scores awarded the home or the away team so far, by kind.
  const ScoringTally& HomeTally() const { return homeTally; }
  const ScoringTally& AwayTally() const { return awayTally; }

  // ---- Referee ----
  void HikeBall() override;
  void SetCurrentBallCarrier(StateManager* player) override;
  void BallCarrierTackled(StateManager* carrier, StateManager* tackler) override;
  const Play* GetPlay(SideOfBall side) override;
  void EndGame() override;
  void ScoreTouchdown(StateManager* scorer) override;
  void StopGameClock() override;
  void KickOutOfBounds(float x) override;
  void ScoreXP(const Team* team) override;
  void ScoreFieldGoal(const Team* team) override;
  void RegisterWithPalette(HomeAway side, StateManager& player) override;

  // ---- FlightReferee ----
  float FlightDelta() const override { return delta; }
  void PlayFlightClip(const char* clip) override;
  WeatherCondition FlightWeather() const override { return weatherCondition; }
  int WindSpeed() const override { return actualWindSpeed; }
  int WindDirection() const override { return windDirection; }
  bool KickIsPlaceKick() const override { return isPlacekick(); }

  // ---- set-up and facing ----
  void SetEnvironmentEffects();
  void DecideHomeAway();
  /// False (and the match left) when a team or a group is missing.
  bool SetUpTeams(Team* home, Team* away);
  bool AssignTeamToPlayers(Team* team, GameObject* group);
  void SetFacingDirections();
  void SetupPossessionPlayerParentGroups();
  void SetDownMarker();
  Team* GetHomeTeam() const { return homeTeam; }
  Team* GetAwayTeam() const { return awayTeam; }
  float GetCurrentLOS() const { return currentLOS; }
  bool GetIsKickoff() const { return isKickoff(); }
  Vec2 GetBallKickPosition() const;
  Team* OtherTeam(const Team* t) const { return t == homeTeam ? awayTeam : homeTeam; }
  /// The overlay palette `t` wears: its jersey set's big home palette as the home team, else
  /// its big away palette; null without a set.
  const PaletteTexture* BigPalette(const Team* t) const;
  /// The team attacking +x.
  Team* TeamAttackingRight() const { return homeFacingRight ? homeTeam : awayTeam; }
  bool AttacksRight(const Team* t) const { return t == TeamAttackingRight(); }
  GameStatsContainer& Stats(const Team* t) const;
  /// The scores awarded `t` so far, by kind.
  const ScoringTally& GetTally(const Team* t) const { return t == homeTeam ? homeTally : awayTally; }
  void AddScore(const Team* t, int points);

  // ---- flow ----
  void StartTeamIntro();
  void StartCoinFlip();
  void SetCoinFlipResults();
  void StartGame();
  void SetupKickoff();
  void SetKickoffLOS();
  void PrepareNextPlay();
  /// The kickoff overlay for the coming kickoff (`whoHasPossession` receives).
  void PlayKickoffOverlay();
  void EndQuarter();
  void OvertimeSetup();
  void UpdateQuarterUI();
  std::string QuarterLabel() const;
  void ResetGameClock() { gameClockTimerInSeconds = gameClockStartTimeInMins * 60; }

  // ---- play selection ----
  void SetPlaySelection(const Play* play, bool isDefense);
  const Play* ChooseRandomPlay(const Team* team, SideOfBall side);
  void AIPlayCalling();
  void CallFieldGoal();
  void CallPunt();
  void AfterPlaySelectReady();
  void SetUpPlaceKick(Team* kicking);
  void SetUpPunt(Team* kicking);
  void HandlePresnapPlayerSelection();
  void SetInitialDefenseSelectedPlayer();
  void ForceSelectedDefensivePlayer(StateManager* player);
  void ChangeDefensePlayerControlled(int step);
  /// The user's defending group now (defence, or kick return on kicks).
  const std::vector<StateManager*>& UserDefenseGroup() const;
  Position GetPositionToBlockAssignment(Position p, SideOfBall side);
  Position GetManCoverageAssignment(Position p);
  Vec2 GetPlayerStartPosition(Position p);

  // ---- downs, line, clocks ----
  void StartPresnap();
  void StartPlay();
  void StopPlay(bool touchdown = false);
  void ResetPlayerStatesNull();
  void ResetPlay();
  void QBSack();
  void HandleDowns();
  void CheckForFirstDown();
  void FirstDownEarned();
  void MoveChains();
  void FlipChains();
  void SetLOS();
  void MoveLOS(float yards);
  /// The same, with the team whose carrier was downed (the safety goes to its opponent).
  void MoveLOS(float yards, const Team* downedTeam);
  void PossessionChange();
  void HandleGameClock();
  void HandlePenalty(float yards, Team* penalised);
  void HandleTouchback();
  void PlayWhistle();

  // ---- scoring ----
  void ScoreSafety(Team* scoring);
  std::string KickerName() const;

  // ---- passes and kicks ----
  void SetBallForPass(Vec2 throwPoint, StateManager& thrower);
  void HandlePassThrown(Vec2 throwPoint);
  void HandleCompletedPass(StateManager* receiver) override;
  void HandleInterception(StateManager* interceptor) override;
  void HandleIncompletePass() override;
  void HideBall();
  void SetKickMeterActive(bool on);
  void SetKickPower();
  void SetKickDirection();
  void SendClosestCatchToBall();
  Vec2 GetKickEndpoint() const;
  void KickBall();
  int CalculatePuntYards() const;
  void KickNotCaught() override;
  /// The ball is dead at `currentLOS`: the line moves there, the play stops, the next down
  /// and the chains follow.
  void DeadBallAtLine();
  /// A punt is dead at world x, the ball the receiving team's: past a goal line a
  /// touchback.
  void PuntDeadAt(float x);
  void KickCaught(StateManager* receiver) override;
  /// The kick-return group of the team receiving the current kick.
  const std::vector<StateManager*>& ReceivingKRGroup() const;
  const std::vector<StateManager*>& KickingGroup() const;

  // ---- end ----
  void GameOver();
  void PlayFinalResultAnimations(Team* winner);
  void HandleFinalStats();
  void IncrementBonusMultiplier() { ++bonusMultiplier; }

  /// Starts a routine of this referee by name.
  template <class F, class... A>
  void StartRoutine(const char* name, F&& f, A&&... args) {
    routines().Start(name, std::forward<F>(f), this, std::forward<A>(args)...);
  }
  void StopAllRoutines() { routines().StopAll(); }
  bool IsRunning(const char* name) { return routines().IsRunning(name); }

  // Timed routines (started by their names).
  Routine HandleTeamIntro();
  Routine CheckForTouchInput();
  Routine HandleCoinFlip();
  Routine StartPlaySelection();
  Routine RunPlaySelectTimer();
  Routine HandlePresnapDelay();
  Routine RunPlayClock();
  Routine HandlePossessionChange();
  Routine HandleQBSacked();
  Routine HandlePenaltyRoutine();
  Routine HandleScoreTouchdown(Team* team);
  Routine HandleFGMade();
  Routine HandleXPNoGood();
  Routine HandleScoringFinished();
  /// The free kick after a safety: the team that gave up the points kicks to `scoring`.
  Routine HandleSafetyRoutine(Team* scoring);
  Routine HandleFGNoGood();
  Routine HandleKOOOB();
  Routine HandleEndQuarter();
  Routine HandleOvertimeSetup();
  Routine HandleEmberCupChampionAnimation(Team* winner);

  /// Set-up after every component woke (start of the match); false when it was left.
  bool StartMatch();

 protected:
  int ExecutionOrder() const override { return -100; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Tests stage a moment of a match (a fourth down, overtime) through it.
  friend class RefereeTestAccess;
  /// The play's place kick or punt is over (a kickoff lasts until its return is downed).
  void EndScrimmageKick() {
    if (kick != KickKind::Kickoff) kick = KickKind::None;
  }
  void EndKickoff() {
    if (kick == KickKind::Kickoff) kick = KickKind::None;
  }
  ScoringTally& Tally(const Team* t) { return t == homeTeam ? homeTally : awayTally; }
  void FillGroup(GameObject* group, std::vector<StateManager*>& list);
  void Queue(GameEventPtr e) { host->QueueEvent(std::move(e)); }
  bool LocalHasBall() const { return whoHasPossession == localPlayerTeam; }
  void ShowGroup(GameObject* g, bool on);
  void HideAllGroups();
  RandomSource& Rng() const;
  // The referee's state: only its operations and routines change it.
  int downMarkerIndex = 1;
  Team* aiTeam = nullptr;
  Team* homeTeam = nullptr;
  Team* awayTeam = nullptr;
  Team* whoHasPossession = nullptr;
  const Play* selectedOffensivePlay = nullptr;
  const Play* selectedDefensivePlay = nullptr;
  bool homeFacingRight = false;
  int currentDown = 1;
  int currentQuarter = 1;
  int homeScore = 0, awayScore = 0;
  bool clockShouldRun = true;
  float gameClockStartTimeInMins = 3;
  float gameClockTimerInSeconds = 0;
  std::vector<StateManager*> HOPlayersList, HDPlayersList, AOPlayersList, ADPlayersList, AKRPlayersList,
      AKickPlayersList, HKRPlayersList, HKickPlayersList;
  int lightWindSpeed = 0, medWindSpeed = 10, heavyWindSpeed = 20;
  bool quarterEnded = false;
  bool extraPointTry = false;
  bool scoringHappened = false;
  bool turnoverHappened = false;
  bool penaltyHappened = false;
  bool isOvertime = false;
  bool passWasThrownAndCompleted = false;
  KickKind kick = KickKind::None;
  bool canChangeDefensePlayer = false;
  bool coinFlipChoseHeads = false, coinFlipActualIsHeads = false;
  Team* getsBallAfterHalf = nullptr;
  Team* hasPossessionFirstInOT = nullptr;
  int bonusMultiplier = 0;
  bool isChampionshipGame = false;
  int fxPlaying = 999;
  bool gameOver = false;
  bool gameEnded = false;
  double longestPlaySeconds = 0;
  double playStartTime = 0;
  int playsRun = 0;
  int kickoffReturns = 0, triesRun = 0;
  ScoringTally homeTally, awayTally;
  bool removed_ = false;
  std::string coinTossText_;  // the call, then the result appended to it
  bool halfTime_ = false;
};

}  // namespace kx
