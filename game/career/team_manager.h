#pragma once
// The player's team between matches: `TeamManager` holds the current profile's `Team`, passes
// the team texts, logo, jersey set and playbook through for the menus, marks the roster's
// trainings and levels, puts plays into playbook slots, names the 24 positions and computes
// the team recovery that locks online matches for a while after one was played.
#include <cstdint>
#include <string>

#include "engine/core/singleton.h"
#include "game/career/time_span.h"
#include "game/core/content.h"
#include "game/core/session_links.h"

namespace kx {

/// The long-lived team manager (first copy to wake stays; a later copy removes its object). It
/// is the session's roster link: the profile's start-up runs its Init, then the training
/// manager's.
class TeamManager : public Singleton<TeamManager, SingletonPolicy::KeepFirst>, public RosterLink {
 public:
  int32_t recoveryTime = 0;    ///< minutes, from the last HandleRecoveryTime
  bool canPlay = false;        ///< the recovery has run out (the menu opens online matches)
  Team* myTeam = nullptr;      ///< the current profile's team
  std::string lastPlayedGame;  ///< date-time text of the last online coin toss

  /// Takes the current profile's team and last online match, then rebuilds the trainings
  /// from the roster.
  void Init();
  /// Hands every roster record with a training end to the training manager, in roster order.
  void HandlePlayersInTraining();
  /// Recomputes recoveryTime (the roster's levels summed, / 4, in minutes) and canPlay.
  void HandleRecoveryTime();
  /// Recovery left (negative once over); the largest span when the stored time is unreadable.
  TimeSpan GetRecoveryTimeRemaining();

  /// Puts `newPlay` into slot `slot` of its side's list; a special-teams play, a slot below 0
  /// or past the list change nothing (false).
  bool SetPlay(Play& newPlay, int32_t slot);
  /// Marks the first roster record of `p` as training until `time` (date-time text); false
  /// when the roster has no such record.
  bool OnStartTraining(Position p, const std::string& time);
  /// Raises the first roster record of `p` by one level and clears its training; false when
  /// none.
  bool OnCompleteTraining(Position p);
  /// "Left Tackle" ... "Kick Returner" for 0 ... 23; empty outside.
  static std::string GetFullPlayerPositionName(int32_t p);

  // Team texts, logo, jersey set and playbook (none of these saves; the window does).
  void SetName(const std::string& t);
  std::string GetName() const;
  void SetMascot(const std::string& t);
  std::string GetMascot() const;
  void SetLocation(const std::string& t);
  std::string GetLocation() const;
  void SetHeadCoachName(const std::string& t);
  std::string GetHCName() const;
  /// The profile's display name, also sent to the backend.
  void SetDisplayName(const std::string& t);
  std::string GetDisplayName() const;
  void SetLogoSprite(SpriteAsset* logo);
  SpriteAsset* GetLogoSprite() const;
  void SetJerseySet(JerseySet* set);
  JerseySet* GetJerseySet() const;
  Playbook* GetPlaybook() const;

  /// The roster record of `p` in the working copy (the first), or null.
  PlayerData* FindPlayer(Position p);

  // RosterLink
  void TeamManagerInit() override { Init(); }
  void TrainingManagerInit() override;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace kx
