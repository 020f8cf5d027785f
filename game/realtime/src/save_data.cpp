#include "game/realtime/save_data.h"

#include <nlohmann/json.hpp>

#include "game/core/save_json.h"

namespace kx::realtime::Data {

std::string SaveDataToJson(const SaveData& d) {
  // The copy's fields are a subset of the save record's, so the record's own writer gives
  // every value (nested quest and season records included) its stored form.
  GameSave s;
  s.cJS = d.cJS, s.cL = d.cL, s.cs = d.cs, s.m = d.m;
  s.aOJS = d.aOJS, s.aOL = d.aOL, s.aOP = d.aOP, s.offP = d.offP, s.defP = d.defP;
  s.lPG = d.lPG, s.rJC = d.rJC;
  s.cA = d.cA, s.cSC = d.cSC, s.cSR = d.cSR, s.fA = d.fA, s.fSR = d.fSR, s.dcC = d.dcC;
  s.ts = d.ts, s.sExp = d.sExp, s.lGP = d.lGP, s.lGW = d.lGW, s.oGP = d.oGP, s.oGW = d.oGW, s.cW = d.cW;
  s.pF = d.pF, s.pA = d.pA, s.tS = d.tS, s.fGM = d.fGM, s.fGA = d.fGA, s.iG = d.iG, s.iT = d.iT;
  s.lFG = d.lFG, s.mPY = d.mPY, s.mRY = d.mRY, s.mP = d.mP, s.sI = d.sI, s.sM = d.sM;
  s.qD = d.qD, s.sD = d.sD, s.sMWI = d.sMWI, s.dW = d.dW;
  const auto full = nlohmann::ordered_json::parse(GameSaveToJson(s));
  static constexpr const char* kKeys[] = {
      "cJS", "cL",  "cs",  "m",   "aOJS", "aOL", "aOP", "offP", "defP", "lPG", "rJC", "cA",   "cSC", "cSR",
      "fA",  "fSR", "dcC", "ts",  "sExp", "lGP", "lGW", "oGP",  "oGW",  "cW",  "pF",  "pA",   "tS",  "fGM",
      "fGA", "iG",  "iT",  "lFG", "mPY",  "mRY", "mP",  "sI",   "sM",   "qD",  "sD",  "sMWI", "dW"};
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const char* key : kKeys) out[key] = full.at(key);
  return out.dump();
}

}  // namespace kx::realtime::Data
