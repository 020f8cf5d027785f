#pragma once
// The copy of the save record the realtime server keeps, uploaded as JSON. The field names
// are the save record's keys and mean the same; the profile fills the copy.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/quest_data.h"
#include "game/core/save_record.h"
#include "game/core/season_data.h"

namespace kx::realtime::Data {

struct SaveData {
  std::string cJS, cL, cs, m;
  StringArray aOJS = std::vector<std::string>{"j0"};
  StringArray aOL = std::vector<std::string>{"l0"};
  StringArray aOP = std::vector<std::string>{""};
  StringArray offP = std::vector<std::string>(8);
  StringArray defP = std::vector<std::string>(8);
  std::string lPG = kNeverText;
  std::int32_t rJC = 0;
  StringArray cA, cSC, cSR, fA, fSR;
  StringArray dcC = std::vector<std::string>(3, kNeverText);
  std::int32_t ts = 1;
  std::int32_t sExp = 0, lGP = 0, lGW = 0, oGP = 0, oGW = 0, cW = 0, pF = 0, pA = 0, tS = 0, fGM = 0, fGA = 0, iG = 0,
               iT = 0, lFG = 0, mPY = 0, mRY = 0, mP = 0;
  bool sI = false;
  std::int32_t sM = 0;
  std::vector<QuestData> qD;
  SeasonData::Stats sD;
  std::int32_t sMWI = 0;
  std::int32_t dW = 0;

  bool operator==(const SaveData&) const = default;
};

/// The JSON text of the copy: one object keyed by the field names in declaration order;
/// quest entries and the season are objects keyed as in the save record; an absent array is
/// written as an empty one.
std::string SaveDataToJson(const SaveData& data);

}  // namespace kx::realtime::Data
