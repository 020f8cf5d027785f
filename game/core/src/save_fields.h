#pragma once
// The one list of every save record's fields, in declaration order, shared by the JSON and
// the device-file codecs. `v(name, field)` is called once per field.
#include <type_traits>

#include "game/core/save_record.h"

namespace kx::save_fields {

template <class R, class T>
concept RecordOf = std::is_same_v<std::remove_const_t<R>, T>;

template <RecordOf<GameSave> R, class V>
void Visit(R& r, V&& v) {
  v("cJS", r.cJS);
  v("cL", r.cL);
  v("cs", r.cs);
  v("m", r.m);
  v("aOJS", r.aOJS);
  v("aOL", r.aOL);
  v("aOP", r.aOP);
  v("offP", r.offP);
  v("defP", r.defP);
  v("lPG", r.lPG);
  v("rJC", r.rJC);
  v("cA", r.cA);
  v("cSC", r.cSC);
  v("cSR", r.cSR);
  v("fA", r.fA);
  v("fSR", r.fSR);
  v("dcC", r.dcC);
  v("ts", r.ts);
  v("exp", r.exp);
  v("sExp", r.sExp);
  v("lvl", r.lvl);
  v("c", r.c);
  v("d", r.d);
  v("t", r.t);
  v("l", r.l);
  v("lGP", r.lGP);
  v("lGW", r.lGW);
  v("oGP", r.oGP);
  v("oGW", r.oGW);
  v("cW", r.cW);
  v("pF", r.pF);
  v("pA", r.pA);
  v("tS", r.tS);
  v("fGM", r.fGM);
  v("fGA", r.fGA);
  v("iG", r.iG);
  v("iT", r.iT);
  v("lFG", r.lFG);
  v("mPY", r.mPY);
  v("mRY", r.mRY);
  v("mP", r.mP);
  v("sI", r.sI);
  v("sM", r.sM);
  v("pDS", r.pDS);
  v("qD", r.qD);
  v("sD", r.sD);
  v("sMWI", r.sMWI);
  v("AV", r.AV);
  v("sT", r.sT);
  v("dW", r.dW);
}

template <RecordOf<PlayerData> R, class V>
void Visit(R& r, V&& v) {
  v("p", r.p);
  v("lvl", r.lvl);
  v("n", r.n);
  v("c", r.c);
  v("tts", r.tts);
}

template <RecordOf<SeasonData::Stats> R, class V>
void Visit(R& r, V&& v) {
  v("isOver", r.isOver);
  v("madePlayoffs", r.madePlayoffs);
  v("currentWeek", r.currentWeek);
  v("wins", r.wins);
  v("losses", r.losses);
  v("pointsFor", r.pointsFor);
  v("pointsAllowed", r.pointsAllowed);
  v("rushingAttempts", r.rushingAttempts);
  v("rushingYards", r.rushingYards);
  v("passingAttempts", r.passingAttempts);
  v("passesCompleted", r.passesCompleted);
  v("passingYards", r.passingYards);
  v("interceptions", r.interceptions);
  v("extraAttempted", r.extraAttempted);
  v("extraPointsMade", r.extraPointsMade);
  v("fieldGoalsAttempted", r.fieldGoalsAttempted);
  v("fieldGoalsMade", r.fieldGoalsMade);
  v("longFG", r.longFG);
  v("punts", r.punts);
  v("puntYds", r.puntYds);
}

template <RecordOf<QuestData> R, class V>
void Visit(R& r, V&& v) {
  v("n", r.n);
  v("qgd", r.qgd);
}

template <RecordOf<QuestGoalData> R, class V>
void Visit(R& r, V&& v) {
  v("id", r.id);
  v("v", r.v);
}

template <RecordOf<LocalSaveData> R, class V>
void Visit(R& r, V&& v) {
  v("teamLocation", r.teamLocation);
  v("headCoachName", r.headCoachName);
  v("showWelcomeKX", r.showWelcomeKX);
}

/// True for the record types above (nested records are written as objects).
template <class T>
concept Record = requires(T& r) {
  Visit(r, [](const char*, auto&) {});
};

/// The largest number of entries a reader accepts in a list of T.
template <class T>
constexpr std::size_t MaxListEntries() {
  if constexpr (std::is_same_v<T, PlayerData>) return SaveLimits::kMaxRosterEntries;
  else if constexpr (std::is_same_v<T, QuestData>) return SaveLimits::kMaxQuestEntries;
  else return SaveLimits::kMaxGoalEntries;
}

/// True when `s` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view s);
/// `s` with every byte that is not part of a well-formed sequence replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view s);

}  // namespace kx::save_fields
