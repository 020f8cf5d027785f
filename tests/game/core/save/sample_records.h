/*
 * Builds one fixed, fully populated save record for tests to encode, mutate and compare. It uses
 * no clock or random source, so repeated calls give equal records. Scalars and string lists are
 * set first, then loops fill the roster and the quests with values derived from the index, and the
 * season block comes last.
 */
#pragma once
// Save records shared by the save tests and the save benchmark.
#include <string>
#include <vector>

#include "game/core/save_record.h"

namespace kx::test {

/// A full record: 24-player roster, quest progress, a season under way, every list filled.
inline GameSave FullRecord() {
  GameSave s;
  s.cJS = "Jersey Set Crimson";
  s.cL = "logo_lantern_07";
  s.cs = "Embertown";
  s.m = "Lanterns";
  s.aOJS = std::vector<std::string>{"j0", "j1", "j4"};
  s.aOL = std::vector<std::string>{"l0", "l2"};
  s.offP = std::vector<std::string>{"Off Dive",  "Off Slant", "Off Post", "Off Screen",
                                    "Off Sweep", "Off Draw",  "Off Fade", "Off Hail Mary"};
  s.defP = std::vector<std::string>{"Def 4-3",  "Def Blitz", "Def Cover 2", "Def Nickel",
                                    "Def Dime", "Def Zone",  "Def Man",     "Def Goal Line"};
  s.lPG = "12/20/2026 7:45:12 PM";
  s.rJC = 3;
  s.cA = std::vector<std::string>{"A_FirstWin"};
  s.cSC = std::vector<std::string>{"M_Score50", "M_Pass300"};
  s.cSR = std::vector<std::string>{};
  s.fA = std::vector<std::string>{"A_FirstGame", "A_FirstTouchdown"};
  s.fSR = std::vector<std::string>{"SP_Tier1"};
  s.dcC = std::vector<std::string>{"12/26/2026 8:00:00 AM", kNeverText, kNeverText};
  s.ts = 2;
  s.exp = 12345;
  s.sExp = 640;
  s.lvl = 17;
  s.c = 25000;
  s.d = 140;
  s.t = 5300;
  s.l = 12;
  s.lGP = 40, s.lGW = 28, s.oGP = 15, s.oGW = 9, s.cW = 2;
  s.pF = 1520, s.pA = 980, s.tS = 201, s.fGM = 33, s.fGA = 41, s.iG = 17, s.iT = 11;
  s.lFG = 54, s.mPY = 412, s.mRY = 233, s.mP = 63;
  s.sI = true;
  s.sM = 12;
  // The index runs over positions 0 to 23, so each appears once.
  for (int i = 0; i < 24; ++i) {
    PlayerData p;
    p.p = static_cast<Position>(i);
    // Cycles through 1 to 9: index 8 gives 9 and index 9 starts again at 1.
    p.lvl = 1 + i % 9;
    p.n = "Player " + std::to_string(i + 1);
    p.c = static_cast<SkinColor>(i % 3);
    // Set for indexes 0, 5, 10, 15 and 20 and empty for the rest, so both forms pass through the
    // encoders.
    p.tts = i % 5 == 0 ? "12/27/2026 1:30:00 PM" : "";
    s.pDS.push_back(p);
  }
  for (int q = 0; q < 12; ++q) {
    QuestData quest;
    quest.n = "Quest_" + std::to_string(q);
    // One to three goals per quest: quest 5 gets {0, 50}, {1, 51} and {2, 52}.
    for (int g = 0; g < 1 + q % 3; ++g) quest.qgd.push_back({g, q * 10 + g});
    s.qD.push_back(quest);
  }
  s.sD.currentWeek = 6;
  s.sD.wins = 4;
  s.sD.losses = 1;
  s.sD.pointsFor = 150;
  s.sD.passingYards = 1220;
  s.sD.puntYds = 310;
  s.AV = true;
  s.sT = "12/26/2026 9:41:07 AM";
  s.dW = 3;
  return s;
}

}  // namespace kx::test
