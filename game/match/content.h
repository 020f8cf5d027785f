#pragma once
// The content records the match reads (teams, plays, formations, match rules). Private
// copy of the shared model until game/core provides it; see types.h.
#include <string>
#include <vector>

#include "game/match/types.h"

namespace kx {

class State;

namespace match_model {

struct PlayerData {
  Position p = Position::LT;
  int lvl = 0;
  std::string n;
  int c = 0;
};

struct PositionInfo {
  Position position = Position::LT;
  Vec2 presnapLocation;
};

struct Formation {
  std::string name;
  SideOfBall sideOfBall = SideOfBall::Offense;
  std::vector<PositionInfo> positionsList;
};

struct PlayData {
  Position position = Position::LT;
  Position playerToBlock = Position::LT;
  const State* presnapState = nullptr;
  const State* initialPlayState = nullptr;
};

struct Play {
  std::string name;  // asset name
  std::string playName;
  SideOfBall sideOfBall = SideOfBall::Offense;
  PlayType playType = PlayType::Run;
  const Formation* formation = nullptr;
  std::vector<PlayData> positions;
};

struct Team {
  std::string CitySchool = "default";
  Controller controller = Controller::Player1;
  std::vector<PlayerData> playerDataSets;
  FacingDirection direction = FacingDirection::Right;
  /// The last roster entry for `p`, or an all-zero entry.
  PlayerData GetPlayerData(Position p) const {
    PlayerData found;
    for (const auto& d : playerDataSets)
      if (d.p == p) found = d;
    return found;
  }
};

struct GameConfiguration {
  int aiPlayerLevels = 3;
  float speedBoostPowerUpVal = 1.5f;
  float speedBoostTimer = 1;
  float plowtruckTimer = 1;
};

}  // namespace match_model

using match_model::Formation;
using match_model::GameConfiguration;
using match_model::Play;
using match_model::PlayData;
using match_model::PlayerData;
using match_model::PositionInfo;
using match_model::Team;

}  // namespace kx
