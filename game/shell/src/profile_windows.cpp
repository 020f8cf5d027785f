/*
 * Provides three windows that only display data: career statistics, inventory and the results of a
 * finished season. Each manager component holds handles to its texts and writes them when asked.
 * The first two are returned as a button name with a builder; the builder creates the rows and
 * returns an opener that refills the texts before showing the window. The season window is opened
 * by the menu's season-ended event, which brings its own numbers.
 */
#include "game/shell/profile_windows.h"

#include <fmt/format.h>

#include "engine/ui/build.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/shell/shell_ui.h"

namespace kx {

namespace {

// A handle that is unset or no longer resolves is skipped, so a manager works even if a layout
// leaves some of its texts out.
void SetText(const Handle<ui::Text>& t, const std::string& s) {
  if (ui::Text* x = t.Get()) x->text = s;
}
void SetNumber(const Handle<ui::Text>& t, int32_t v) { SetText(t, std::to_string(v)); }

// Null without a session hub and also while the hub has no profile, so every caller checks.
PlayerProfile* CurrentProfile() {
  SessionManager* hub = SessionManager::instance();
  return hub ? hub->currentPlayerProfile : nullptr;
}

/// Shows the window `cover` in front of its siblings.
std::function<void()> Shower(GameObject* cover, std::function<void()> fill) {
  // The window is checked first, so `fill` does not run when it is gone. Filling comes before
  // activation, so the window appears with current numbers. Moving it to the last sibling, index 4
  // of 5 children, brings it to the front.
  return [h = Handle<GameObject>(cover), fill = std::move(fill)] {
    GameObject* g = h.Get();
    if (!g) return;
    if (fill) fill();
    g->SetActive(true);
    if (Transform* p = g->transform().parent()) g->transform().SetSiblingIndex(static_cast<int>(p->childCount()) - 1);
  };
}

// ShellWindow hands back the inner panel, but the object to show is its parent. Only pass panels
// that have one, because the parent is used unchecked.
GameObject* CoverOf(GameObject* panel) { return &panel->transform().parent()->gameObject(); }

}  // namespace

// Copies the current profile into the texts. Without a profile it leaves them as they were;
// without a backend the ID is empty and the account counts as not verified.
void UI_ProfileStatsManager::Initialize() {
  PlayerProfile* p = CurrentProfile();
  if (!p) return;
  BackendLink* backend = SessionLinks::Get().backend;
  SetText(fourDigitID, backend ? backend->player4digitID() : std::string());
  SetText(displayNameVal, p->userDisplayName);
  SetNumber(expEarnedVal, p->experiencePoints);
  SetNumber(laurelsEarnedVal, p->currentLaurels);
  SetNumber(localGamesPlayedVal, p->localGamesPlayed);
  // The second number is games played minus games won: 10 played and 7 won reads "7 - 3". Any game
  // that was not won counts there, a tie included.
  SetText(lifetimeRecordVal, fmt::format("{0} - {1}", p->localGamesWon, p->localGamesPlayed - p->localGamesWon));
  SetNumber(pointsForVal, p->pointsFor);
  SetNumber(pointsAllowedVal, p->pointsAllowed);
  SetNumber(touchdownsVal, p->touchdownsScored);
  SetText(fieldGoalsVal, fmt::format("{0} / {1}", p->fieldGoalsMade, p->fieldGoalsAttempted));
  SetNumber(intsGainedVal, p->interceptionsGained);
  SetNumber(intsThrownVal, p->interceptionsThrown);
  SetNumber(eccWinsVal, p->ECCsWon);
  SetNumber(longestFG, p->longestFiedlGoal);
  SetNumber(mostPassYds, p->mostPassingYardsInGame);
  SetNumber(mostRushYds, p->mostRushingYardsInGame);
  const bool verified = backend && backend->userIsVerified();
  // The two labels share one place, so they are always switched in opposite directions.
  if (GameObject* g = accountVerifiedGO.Get()) g->SetActive(verified);
  if (GameObject* g = accountNotVerifiedGO.Get()) g->SetActive(!verified);
}

// Works only from the record passed in and not from the live profile, so the window shows the
// season that the event reported.
void SeasonResultsWindowManager::Init(const SeasonData::Stats& s) {
  SetText(recordTxt, fmt::format("{0}/{1}", s.wins, s.losses));
  SetNumber(pointsforTxt, s.pointsFor);
  SetNumber(pointsAllowedTxt, s.pointsAllowed);
  SetText(passingTxt, fmt::format("{0}/{1} - {2} yds", s.passingAttempts, s.passesCompleted, s.passingYards));
  SetText(rushingTxt, fmt::format("{0} - {1} yds", s.rushingAttempts, s.rushingYards));
  SetText(turnoversTxt, "");  // the season record keeps no turnover count
  SetNumber(interceptTxt, s.interceptions);
  SetText(xPTxt, fmt::format("{0}/{1}", s.extraPointsMade, s.extraAttempted));
  // Made, attempted, then the longFG value in brackets: 3, 4 and 47 read "3/4 (47)".
  SetText(fGTxt, fmt::format("{0}/{1} ({2})", s.fieldGoalsMade, s.fieldGoalsAttempted, s.longFG));
  SetText(puntTxt, fmt::format("{0} - {1}", s.punts, s.puntYds));
}

void InventoryWindowManager::Init() {
  // The profile is looked up only while pp is empty, so one assigned beforehand is used as it is.
  // If there is still none, the texts stay unchanged.
  if (!pp) pp = CurrentProfile();
  if (!pp) return;
  SetNumber(recoveryJuiceValTxt, pp->recoveryJuiceCount);
  SetNumber(trainingSlotValTxt, pp->trainingSlots);
}

// "Profile" must equal the label of a main-menu button, since the scene builder finds the button
// by it. The lambda runs once while the menu is built, and the function it returns becomes the
// click handler.
MainMenuWindow ProfileStatsWindow() {
  return {"Profile", [](MainMenuWindowContext& c) {
            GameObject* panel = ShellWindow(c.art, &c.windowLayer, "Profile", "Career Statistics", {1500, 980});
            auto* stats = panel->AddComponent<UI_ProfileStatsManager>();
            stats->displayNameVal = ShellLabel(panel, "Display Name", "", {-200, 330}, {900, 70}, 48);
            stats->fourDigitID = ShellLabel(panel, "Player ID", "", {420, 330}, {300, 70}, 40);
            stats->accountVerifiedGO = ShellLabel(panel, "Verified", "Verified account", {0, 265}, {700, 50}, 34)->gameObject();
            ui::Text* notVerified = ShellLabel(panel, "Not Verified", "Account not verified", {0, 265}, {700, 50}, 34);
            notVerified->color = {1, 0.6f, 0.5f, 1};
            stats->accountNotVerifiedGO = notVerified->gameObject();
            struct Row {
              const char* name;
              const char* label;
              // A pointer to a member says which text field a row fills, so a single loop can
              // create and assign all of them.
              Handle<ui::Text> UI_ProfileStatsManager::*text;
            };
            const Row rows[] = {
                {"Experience", "Experience earned", &UI_ProfileStatsManager::expEarnedVal},
                {"Laurels", "Laurels earned", &UI_ProfileStatsManager::laurelsEarnedVal},
                {"Games Played", "Quick-play games", &UI_ProfileStatsManager::localGamesPlayedVal},
                {"Record", "Lifetime record", &UI_ProfileStatsManager::lifetimeRecordVal},
                {"Points For", "Points for", &UI_ProfileStatsManager::pointsForVal},
                {"Points Allowed", "Points allowed", &UI_ProfileStatsManager::pointsAllowedVal},
                {"Touchdowns", "Touchdowns", &UI_ProfileStatsManager::touchdownsVal},
                {"Field Goals", "Field goals", &UI_ProfileStatsManager::fieldGoalsVal},
                {"Interceptions Gained", "Interceptions gained", &UI_ProfileStatsManager::intsGainedVal},
                {"Interceptions Thrown", "Interceptions thrown", &UI_ProfileStatsManager::intsThrownVal},
                {"Championships", "Championships won", &UI_ProfileStatsManager::eccWinsVal},
                {"Longest Field Goal", "Longest field goal", &UI_ProfileStatsManager::longestFG},
                {"Most Passing Yards", "Most passing yards", &UI_ProfileStatsManager::mostPassYds},
                {"Most Rushing Yards", "Most rushing yards", &UI_ProfileStatsManager::mostRushYds},
            };
            // Two columns of seven rows.
            for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
              // Rows 0 to 6 fill the left column from y = 180 down to -360; row 7 starts the right
              // column at {360, 180}. A fifteenth row would get i % 7 = 0 and cover row 7, so more
              // rows need a new layout.
              const Vec2 at{i < 7 ? -360.f : 360.f, 180.f - 90.f * static_cast<float>(i % 7)};
              // The dot binds tighter than ->*, so this reads as stats->*(rows[i].text) and needs
              // no brackets.
              stats->*rows[i].text = ShellValueRow(c.art, panel, rows[i].name, rows[i].label, at, {680, 76});
            }
            // The refill runs on each opening, so numbers that changed since the last time are
            // picked up.
            return Shower(CoverOf(panel), [h = Handle<UI_ProfileStatsManager>(stats)] {
              if (UI_ProfileStatsManager* m = h.Get()) m->Initialize();
            });
          }};
}

// Follows the pattern of the profile window, with two rows; the name again has to match a menu
// button.
MainMenuWindow InventoryWindow() {
  return {"Inventory", [](MainMenuWindowContext& c) {
            GameObject* panel = ShellWindow(c.art, &c.windowLayer, "Inventory", "Inventory", {1000, 560});
            auto* inventory = panel->AddComponent<InventoryWindowManager>();
            inventory->recoveryJuiceValTxt = ShellValueRow(c.art, panel, "Recovery Juice", "Recovery juice", {0, 60},
                                                           {800, 90});
            inventory->trainingSlotValTxt = ShellValueRow(c.art, panel, "Training Slots", "Training slots", {0, -60},
                                                          {800, 90});
            return Shower(CoverOf(panel), [h = Handle<InventoryWindowManager>(inventory)] {
              if (InventoryWindowManager* m = h.Get()) m->Init();
            });
          }};
}

// Builds the window and installs the handler that opens it, replacing any handler already in
// menu.onSeasonEnded. The caller may ignore the returned manager.
SeasonResultsWindowManager* BuildSeasonResultsWindow(const ShellArt& art, GameObject& layer, MainMenuUIManager& menu) {
  GameObject* panel = ShellWindow(art, &layer, "Season Results", "Season Results", {1100, 960});
  auto* results = panel->AddComponent<SeasonResultsWindowManager>();
  struct Row {
    const char* name;
    const char* label;
    Handle<ui::Text> SeasonResultsWindowManager::*text;
  };
  const Row rows[] = {
      {"Record", "Record", &SeasonResultsWindowManager::recordTxt},
      {"Points For", "Points for", &SeasonResultsWindowManager::pointsforTxt},
      {"Points Allowed", "Points allowed", &SeasonResultsWindowManager::pointsAllowedTxt},
      {"Passing", "Passing", &SeasonResultsWindowManager::passingTxt},
      {"Rushing", "Rushing", &SeasonResultsWindowManager::rushingTxt},
      {"Turnovers", "Turnovers", &SeasonResultsWindowManager::turnoversTxt},
      {"Interceptions", "Interceptions", &SeasonResultsWindowManager::interceptTxt},
      {"Extra Points", "Extra points", &SeasonResultsWindowManager::xPTxt},
      {"Field Goals", "Field goals", &SeasonResultsWindowManager::fGTxt},
      {"Punts", "Punts", &SeasonResultsWindowManager::puntTxt},
  };
  // Ten rows in one column, 72 apart: the first is at y = 300 and the last at 300 - 72 * 9 = -348.
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i)
    results->*rows[i].text = ShellValueRow(art, panel, rows[i].name, rows[i].label,
                                           {0, 300.f - 72.f * static_cast<float>(i)}, {900, 64});
  // No fill function here, because the numbers arrive with the event and not from a source that
  // could be read on opening.
  std::function<void()> show = Shower(CoverOf(panel), nullptr);
  // The texts are filled before the window is shown. `show` is copied into the handler because the
  // local one ends with this function.
  menu.onSeasonEnded = [h = Handle<SeasonResultsWindowManager>(results), show](const SeasonEndedEvent& e) {
    SeasonResultsWindowManager* m = h.Get();
    if (!m) return;
    m->Init(e.stats);
    show();
  };
  return results;
}

}  // namespace kx
