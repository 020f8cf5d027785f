/*
 * Builds and runs the roster list, the training window opened from its rows, and the recovery
 * window. BuildRosterWindows creates all three hidden; a tap on a row hands its PlayerManager to
 * TrainPlayerWindow::Initialize, which fills the window from that row's record. Training payments
 * pass through a question and then a Confirm step that reads price and balance again before
 * charging. The recovery window charges on the tap and needs Init before each showing, since Init
 * sets the price and binds the buttons. The profile, toasts and effects come from session-wide
 * links that may be null, so they are tested at each use.
 */
#include "game/shell/roster_windows.h"

#include <algorithm>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/backend/backend_login.h"
#include "game/career/team_manager.h"
#include "game/core/content_names.h"
#include "game/core/global_sprites.h"
#include "game/core/player_profile.h"
#include "game/core/registries.h"
#include "game/core/session_manager.h"
#include "game/core/ui_announcement.h"
#include "game/shell/dialogs.h"
#include "game/shell/shell_ui.h"

namespace kx {

namespace {

PlayerProfile* Profile() {
  // Null both when there is no session and when the session has no current profile, so callers
  // test one pointer for either case.
  SessionManager* hub = SessionManager::instance();
  return hub ? hub->currentPlayerProfile : nullptr;
}
void Toast(const std::string& m, AnnouncementColor c) {
  if (ToastLink* t = SessionLinks::Get().toasts) t->DisplayAnnouncement(m, c.r, c.g, c.b, c.a);
}
void Save() {
  if (SessionManager* hub = SessionManager::instance()) hub->SavePlayerProfile();
}
void SetText(const Handle<ui::Text>& t, const std::string& s) {
  if (ui::Text* x = t.Get()) x->text = s;
}
void Show(const Handle<GameObject>& o, bool on) { ShellShow(o.Get(), on); }
void ShowButton(const Handle<ui::Button>& b, bool on) {
  if (ui::Button* x = b.Get()) x->gameObject()->SetActive(on);
}

// A full-screen cover that takes the touches behind it, hidden.
GameObject* Cover(GameObject& layer, const char* name) {
  auto* dim = ui::AddNode<ui::Image>(&layer, name);
  dim->rectTransform()->Stretch();
  dim->color = {0, 0, 0, 0.55f};
  dim->gameObject()->SetActive(false);
  return dim->gameObject();
}

}  // namespace

void RegisterRosterWindowTypes(AssetDatabase& db) {
  db.Register<RosterWindowLayout>("RosterWindowLayout", [](AssetReader& r, RosterWindowLayout& a) {
    r.Field("renameCaption", a.renameCaption);
    r.Field("nameCharacterLimit", a.nameCharacterLimit);
    if (a.nameCharacterLimit < 1) r.Fail("nameCharacterLimit", "a name needs at least one character");
    // Fresh for each asset read, so a position may appear once in one layout and again in another.
    std::set<Position> seen;
    r.List("rows", a.rows, [&seen](AssetReader& e, RosterWindowLayout::Row& row) {
      e.Enum("position", row.position, 24);
      e.Field("upgradeDescription", row.upgradeDescription);
      // insert reports false in second when the position was already present, so of two rows for
      // one position it is the later one that fails.
      if (!seen.insert(row.position).second) e.Fail("position", "the position has a row already");
    });
  });
}

// ---- the roster list ----

void PlayerInfoWindowManager::Init() {
  // Handles whose row is gone resolve to null and are skipped.
  for (const Handle<PlayerManager>& row : allPlayers)
    if (PlayerManager* r = row.Get()) r->Init();
}

// ---- the training window ----

void TrainPlayerWindow::Awake() { TrainingManager::trainingWindow = this; }

// The static pointer is cleared only if it still names this window, so a newer window that
// registered itself in Awake keeps its place. The rename callback captures a raw this and would
// dangle after the object is gone, so it is dropped here too.
void TrainPlayerWindow::OnDestroy() {
  if (TrainingManager::trainingWindow == this) TrainingManager::trainingWindow = nullptr;
  if (textInput) textInput->editPlayerName = nullptr;
}

bool TrainPlayerWindow::IsOpen() const {
  const GameObject* w = window.Get();
  return w && w->activeSelf();
}

// Looked up through the row on each call rather than kept. Null means either that the row is gone
// or that it has no record, and callers treat both alike.
PlayerData* TrainPlayerWindow::ShownRecord() const {
  PlayerManager* row = activePlayerManager.Get();
  return row ? row->Record() : nullptr;
}

// Replaces the listener remembered in id instead of adding a second one, so opening the window for
// one row after another still runs the action once per tap. An id of 0 stands for nothing bound,
// which is the state CloseWindow restores.
void TrainPlayerWindow::Bind(const Handle<ui::Button>& b, ui::ListenerId& id, void (TrainPlayerWindow::*action)()) {
  ui::Button* button = b.Get();
  if (!button) return;
  if (id) button->onClick.RemoveListener(id);
  id = button->onClick.AddListener(this, [this, action] { (this->*action)(); });
}

// Fills the window for one row and opens it in one of three states: Finish Now with a diamond
// price if this position is in training, Train with a credit price if a new training can start, or
// the slots full text otherwise, which includes having no training manager. It may be called again
// while the window is open, since Bind swaps the listeners.
void TrainPlayerWindow::Initialize(PlayerManager& row) {
  activePlayerManager = &row;
  const PlayerData* pd = row.Record();
  // Without a record no text is changed and the window is not opened.
  if (!pd) {
    LogError("KX: Index out of range in train player window: " + row.fullPlayerPosition);
    return;
  }
  const int32_t level = pd->lvl;
  // With no cost database the price reads 0, but nothing can be trained for free: the same pointer
  // is part of the condition that makes the Train button pressable further down.
  const int32_t cost = upgradeCostDatabase ? upgradeCostDatabase->GetUpgradeCost(level) : 0;
  SetText(positionText, TeamManager::GetFullPlayerPositionName(static_cast<int32_t>(row.playerData.p)));
  SetText(playerNameText, pd->n);
  SetText(lvlValText, std::to_string(level));
  SetText(upgradeDescText, row.upgradeDescription);
  SetText(skinColorTxt, std::string(EnumName(pd->c)));
  const TrainingManager* training = TrainingManager::instance();
  const Position p = row.playerData.p;
  if (training && training->IsPlayerInTraining(p)) {
    // The Train button, the Finish Now button and the slots full text occupy the same spot on the
    // panel, so each path through these branches must leave exactly one of them visible.
    Show(trainingFullTxt, false);
    ShowButton(trainBtn, false);
    Bind(finishNowBtn, finishBinding_, &TrainPlayerWindow::OnFinishNowButtonClick);
    ShowButton(finishNowBtn, true);
    if (ui::Image* icon = currencyIcon.Get()) icon->sprite = diamondIcon;
    SetText(currencyText, std::to_string(training->GetFinishNowCost(p)));
    Show(trainingTimeRemainingObj, true);
    UpdateTrainingTimeText();
  } else {
    if (ui::Image* icon = currencyIcon.Get()) icon->sprite = creditIcon;
    SetText(currencyText, std::to_string(cost));
    ShowButton(finishNowBtn, false);
    Show(trainingTimeRemainingObj, false);
    if (training && training->CanTrainNewPlayer()) {
      Show(trainingFullTxt, false);
      Bind(trainBtn, trainBinding_, &TrainPlayerWindow::OnTrainButtonClick);
      ShowButton(trainBtn, true);
    } else {
      Show(trainingFullTxt, true);
      ShowButton(trainBtn, false);
    }
  }
  // At the top level Train may still be visible but cannot be pressed: a level equal to
  // GetMaxUpgradeLevel already fails the test.
  if (ui::Button* b = trainBtn.Get())
    b->interactable = upgradeCostDatabase && level < upgradeCostDatabase->GetMaxUpgradeLevel();
  if (textInput) textInput->editPlayerName = [this](const std::string& name) { EditPlayerName(name); };
  Show(window, true);
}

// Removing the listeners and zeroing the ids belong together. With an old id left behind, the next
// Bind would try to remove a listener that no longer exists. Nothing is saved here; callers that
// changed the profile do that themselves.
void TrainPlayerWindow::CloseWindow() {
  if (ui::Button* b = trainBtn.Get(); b && trainBinding_) b->onClick.RemoveListener(trainBinding_);
  if (ui::Button* b = finishNowBtn.Get(); b && finishBinding_) b->onClick.RemoveListener(finishBinding_);
  trainBinding_ = finishBinding_ = 0;
  Show(window, false);
}

void TrainPlayerWindow::UpdateTrainingTimeText() {
  if (const TrainingManager* training = TrainingManager::instance())
    SetText(timeRemainingInTraining, BackEndLogin::FormatTimespan(WholeSeconds(training->timeRemainingSpan)));
}

// Only asks; nothing is charged here. The balance test spares the player a question whose answer
// would be refused, and ConfirmStartTraining repeats it.
void TrainPlayerWindow::OnTrainButtonClick() {
  PlayerManager* row = activePlayerManager.Get();
  PlayerProfile* profile = Profile();
  if (!row || !profile) return;
  const int32_t cost = upgradeCostDatabase ? upgradeCostDatabase->GetUpgradeCost(row->GetCurrentLevel()) : 0;
  if (profile->GetCurrentCredits() < cost) {
    Toast("Not Enough Credits! Buy more in the shop!", AnnouncementColor::Red());
    return;
  }
  // With no confirmation handler the tap ends here and nothing is spent.
  if (confirmation)
    confirmation->Ask(fmt::format("Are you sure you want to spend {0} credits to start training this player?", cost),
                      [h = Handle<TrainPlayerWindow>(this)] {
                        // The question can outlast the window, so the callback holds a handle and
                        // does nothing once the window is gone.
                        if (TrainPlayerWindow* w = h.Get()) w->ConfirmStartTraining();
                      });
}

// Runs after a yes, in the order check, start, charge, save. The price is worked out again from
// the row's current level instead of being carried over from the question. At a price of 500, a
// balance of 499 stops before the start is tried, while a balance of exactly 500 goes on and
// passes -500 to IncrementCredits.
void TrainPlayerWindow::ConfirmStartTraining() {
  PlayerManager* row = activePlayerManager.Get();
  PlayerProfile* profile = Profile();
  TrainingManager* training = TrainingManager::instance();
  const PlayerData* pd = ShownRecord();
  if (!row || !profile || !training || !pd) return;
  const int32_t cost = upgradeCostDatabase ? upgradeCostDatabase->GetUpgradeCost(row->GetCurrentLevel()) : 0;
  // The balance may have changed while the question was open.
  if (profile->GetCurrentCredits() < cost) {
    Toast("Not Enough Credits! Buy more in the shop!", AnnouncementColor::Red());
    return;
  }
  // Charged only for a training that started.
  if (!training->StartTrainingPlayer(*pd)) {
    Toast("This player cannot start training now.", AnnouncementColor::Red());
    return;
  }
  profile->IncrementCredits(-cost);
  if (EffectsLink* fx = SessionLinks::Get().effects) fx->PlayCreditRewardEffect();
  // Written out at once, because the CloseWindow call below does not save; only the handler of the
  // Close button adds a save of its own.
  Save();
  row->SetNameColor(training->trainingColor);
  CloseWindow();
}

// The price comes from the training manager by position, not from the upgrade cost database, and
// is in diamonds. The figure quoted in the question is a snapshot; ConfirmFinishTraining asks for
// the price again and charges that.
void TrainPlayerWindow::OnFinishNowButtonClick() {
  PlayerManager* row = activePlayerManager.Get();
  PlayerProfile* profile = Profile();
  const TrainingManager* training = TrainingManager::instance();
  if (!row || !profile || !training) return;
  const int32_t cost = training->GetFinishNowCost(row->GetPosition());
  if (profile->GetCurrentDiamonds() < cost) {
    Toast("Not Enough Diamonds! Buy more in the shop!", AnnouncementColor::Red());
    return;
  }
  if (confirmation)
    confirmation->Ask(fmt::format("Are you sure you want to spend {0} diamonds to finish training this player?", cost),
                      [h = Handle<TrainPlayerWindow>(this)] {
                        if (TrainPlayerWindow* w = h.Get()) w->ConfirmFinishTraining();
                      });
}

void TrainPlayerWindow::ConfirmFinishTraining() {
  PlayerManager* row = activePlayerManager.Get();
  PlayerProfile* profile = Profile();
  TrainingManager* training = TrainingManager::instance();
  if (!row || !profile || !training) return;
  const Position p = row->GetPosition();
  // A stale question: the training may have ended meanwhile, and the price and the balance
  // are read again, so the diamonds never go below zero.
  if (!training->IsPlayerInTraining(p)) {
    CloseWindow();
    return;
  }
  const int32_t cost = training->GetFinishNowCost(p);
  if (profile->GetCurrentDiamonds() < cost) {
    Toast("Not Enough Diamonds! Buy more in the shop!", AnnouncementColor::Red());
    return;
  }
  profile->IncrementDiamonds(-cost);
  if (EffectsLink* fx = SessionLinks::Get().effects) fx->PlayDiamondRewardEffect();
  // The entry is built from the row's playerData and carries DateTime::MinValue() as its time
  // instead of a real one.
  training->CompleteTraining({row->playerData, DateTime::MinValue()});
  // With the training ended ahead of time, the scheduled training notification has nothing left to
  // announce.
  if (NotificationLink* n = SessionLinks::Get().notifications) n->CancelScheduledNotification(kTrainingNotificationID);
  CloseWindow();
}

// Receives the new name from the text input. The record is changed first, then the window and the
// row in the list behind it, so all three show the same name. Nothing is saved here; the Close
// button writes it out.
void TrainPlayerWindow::EditPlayerName(const std::string& name) {
  PlayerData* pd = ShownRecord();
  if (!pd) return;
  pd->n = name;
  SetText(playerNameText, name);
  if (PlayerManager* row = activePlayerManager.Get()) row->UpdatePlayerNameUI();
}

// The callback is installed before SetTVH hands over the holder, so it is already in place when a
// name comes back. Without a record there is nothing to rename, so the input is not opened at all.
void TrainPlayerWindow::OpenRename() {
  if (!textInput || !ShownRecord()) return;
  textInput->editPlayerName = [this](const std::string& name) { EditPlayerName(name); };
  textInput->SetTVH(nameHolder.Get());
}

// Switches between two values, and anything other than Light becomes Light. The record changes at
// once, and the Close button stores it.
void TrainPlayerWindow::ChangeSkinColor() {
  PlayerData* pd = ShownRecord();
  if (!pd) return;
  pd->c = pd->c == SkinColor::Light ? SkinColor::Dark : SkinColor::Light;
  SetText(skinColorTxt, std::string(EnumName(pd->c)));
}

// ---- the recovery window ----

int32_t RecoveryWindowManager::DiamondCostFor(TimeSpan remaining) {
  // The price is two diamonds per whole minute, so a rest of 90 minutes costs 180.
  const std::int64_t minutes = WholeMinutes(remaining);
  // The minutes are tested before doubling, so 2 * minutes cannot overflow 64 bits. A doubled
  // value may still exceed 32 bits, which the clamp below handles: 1,500,000,000 minutes double to
  // 3,000,000,000 and come out as 2,147,483,647.
  const std::int64_t cost = minutes > std::numeric_limits<std::int32_t>::max()
                                ? std::int64_t{std::numeric_limits<std::int32_t>::max()}
                                : 2 * minutes;
  // A rest already over costs nothing rather than paying diamonds out.
  return static_cast<int32_t>(std::clamp<std::int64_t>(cost, 0, std::numeric_limits<std::int32_t>::max()));
}

// Has to run before each showing, because OnCloseWindow removes the listeners and sets diamondCost
// to 0. It prepares the window without making it visible. Calling it twice in a row is fine: the
// old listeners are removed first, so a tap still pays once.
void RecoveryWindowManager::Init(TimeSpan timeRemaining) {
  // The sprites need assigning once, while the listeners, the time and the price are redone on
  // each call.
  if (!isInit) {
    if (ui::Image* i = juiceImg.Get()) i->sprite = juiceSprite;
    if (ui::Image* i = diamondImg.Get()) i->sprite = diamondSprite;
    isInit = true;
  }
  if (ui::Button* b = spendJuiceButton.Get()) {
    if (juiceBinding_) b->onClick.RemoveListener(juiceBinding_);
    juiceBinding_ = b->onClick.AddListener(this, [this] { OnJuiceSpendBtnClicked(); });
  }
  if (ui::Button* b = spendDiamondsButton.Get()) {
    if (diamondsBinding_) b->onClick.RemoveListener(diamondsBinding_);
    diamondsBinding_ = b->onClick.AddListener(this, [this] { OnDiamondsSpendBtnClicked(); });
  }
  SetText(recoveryTimeRemainingTxt, BackEndLogin::FormatTimespan(WholeSeconds(timeRemaining)));
  // The price is fixed here until the next Init or close. The button charges this stored figure
  // and not one recomputed at the tap, so the player pays what the text shows.
  diamondCost = DiamondCostFor(timeRemaining);
  SetText(diamondCostValueTxt, std::to_string(diamondCost));
}

// Charges on the tap with no question in between. A balance equal to the price is enough, as only
// a smaller one is refused.
void RecoveryWindowManager::OnDiamondsSpendBtnClicked() {
  PlayerProfile* profile = Profile();
  if (!profile) return;
  if (profile->GetCurrentDiamonds() < diamondCost) {
    Toast("Not enough diamonds! Buy more in the shop, or use juice!", AnnouncementColor::Red());
    return;
  }
  profile->IncrementDiamonds(-diamondCost);
  OnFinishRecovery();
}

// One juice ends the rest whatever time is left, which is why the panel can show its price as the
// fixed text 1.
void RecoveryWindowManager::OnJuiceSpendBtnClicked() {
  PlayerProfile* profile = Profile();
  if (!profile) return;
  if (profile->GetCurrentRecoveryJuices() <= 0) {
    Toast("Not enough juice! Buy more in the shop, or spend diamonds instead!", AnnouncementColor::Red());
    return;
  }
  profile->IncrementRecoveryJuiceCount(-1);
  OnFinishRecovery();
}

// The shared ending of both payments, entered after the charge has been made. lastPlayedGame is
// moved back to the earliest date before pressPlayButton runs, so that callback already finds the
// last match far in the past. Save comes after both and so covers the charge as well as the reset.
void RecoveryWindowManager::OnFinishRecovery() {
  Toast("Your team has recovered and is ready to play!", AnnouncementColor::Green());
  if (PlayerProfile* profile = Profile()) profile->lastPlayedGame = DateTime::MinValue().ToString();
  if (pressPlayButton) pressPlayButton();
  Save();
  OnCloseWindow();
}

void RecoveryWindowManager::OnCloseWindow() {
  if (ui::Button* b = spendJuiceButton.Get(); b && juiceBinding_) b->onClick.RemoveListener(juiceBinding_);
  if (ui::Button* b = spendDiamondsButton.Get(); b && diamondsBinding_) b->onClick.RemoveListener(diamondsBinding_);
  juiceBinding_ = diamondsBinding_ = 0;
  diamondCost = 0;
  Show(window, false);
}

// ---- building ----

RosterWindows BuildRosterWindows(const AssetDatabase& db, const ShellArt& art, GameObject& layer,
                                 ConfirmationInputHandler* confirmation, TextInputWindowManager* textInput) {
  RosterWindows out;
  SpritePtr credit, diamond, juice;
  // The icons are optional. If the set or one of its sprites is missing, the matching pointer
  // stays empty and the windows are built all the same.
  if (const GlobalSpriteSet* icons = db.Get<GlobalSpriteSet>(kGlobalSpritesName)) {
    if (icons->creditSingleHeads) credit = art(icons->creditSingleHeads->name());
    if (icons->diamonds) diamond = art(icons->diamonds->name());
    if (icons->recoveryJuice) juice = art(icons->recoveryJuice->name());
  }

  const RosterWindowLayout* layout = db.Get<RosterWindowLayout>(kRosterWindowLayoutAsset);
  if (!layout) LogError(std::string("KX: no \"") + kRosterWindowLayoutAsset + "\"; the roster window has no rows");
  // The roster list: a row per authored position, four columns.
  GameObject* roster = Cover(layer, "Roster");
  GameObject* rp = ShellPanel(art, roster, "Panel", {0, 0}, {1760, 1000})->gameObject();
  ShellLabel(rp, "Title", "Roster", {0, 440}, {1000, 80}, 56);
  auto* info = rp->AddComponent<PlayerInfoWindowManager>();
  GameObject* rows = ui::CreateNode(rp, "Rows")->gameObject();
  rows->GetComponent<ui::RectTransform>()->Stretch();
  out.playerInfo = info;
  out.roster = roster;

  // The training window, above the list.
  GameObject* train = Cover(layer, "Train Player");
  GameObject* tp = ShellPanel(art, train, "Panel", {0, 0}, {1200, 900})->gameObject();
  auto* tw = tp->AddComponent<TrainPlayerWindow>();
  // The component sits on the panel, but window names the cover around it, so closing takes away
  // the dimming and the touch block together with the panel.
  tw->window = train;
  tw->confirmation = confirmation;
  tw->textInput = textInput;
  tw->creditIcon = credit;
  tw->diamondIcon = diamond;
  tw->upgradeCostDatabase = db.Get<PlayerUpgradeCostDatabase>(kPlayerUpgradeCostsName);
  tw->positionText = ShellLabel(tp, "Position", "", {0, 380}, {1000, 80}, 52);
  tw->playerNameText = ShellLabel(tp, "Name", "", {-150, 270}, {700, 70}, 44);
  ui::Button* rename = ShellButton(art, tp, "Rename", "Rename", {380, 270}, {260, 84});
  // The holder describes the edit to the text input: which kind of value it is, which text shows
  // it, the caption and the length limit. Without a layout the last two keep their defaults.
  auto* holder = rename->gameObject()->AddComponent<TextValueHolder>();
  holder->infoToChange = TeamInfoType::PlayerName;
  holder->UI_textObject = tw->playerNameText;
  if (layout) {
    holder->inputWindowLabel = layout->renameCaption;
    holder->characterLimit = layout->nameCharacterLimit;
  }
  tw->nameHolder = holder;
  // The button belongs to the panel that carries tw, so a raw pointer is enough here.
  rename->onClick.AddPersistentListener([tw] { tw->OpenRename(); });
  ShellLabel(tp, "Level Caption", "Level", {-150, 170}, {300, 60}, 40);
  tw->lvlValText = ShellLabel(tp, "Level", "", {80, 170}, {200, 60}, 44);
  tw->upgradeDescText = ShellLabel(tp, "Description", "", {0, 60}, {1000, 120}, 32);
  ShellLabel(tp, "Skin Caption", "Skin tone", {-300, -60}, {300, 60}, 40);
  tw->skinColorTxt = ShellLabel(tp, "Skin Color", "", {-40, -60}, {220, 60}, 40);
  ui::Button* skin = ShellButton(art, tp, "Switch Skin", "Switch", {300, -60}, {240, 84});
  skin->onClick.AddPersistentListener([tw] { tw->ChangeSkinColor(); });
  ui::Image* icon = ShellPanel(art, tp, "Currency Icon", {-90, -170}, {72, 72}, shell_art::kStar);
  // The icon is only decoration and should not catch touches.
  icon->raycastTarget = false;
  tw->currencyIcon = icon;
  tw->currencyText = ShellLabel(tp, "Price", "", {40, -170}, {200, 70}, 48);
  tw->trainBtn = ShellButton(art, tp, "Train", "Train", {-250, -300}, {400, 100}, shell_art::kAccentButton);
  tw->finishNowBtn = ShellButton(art, tp, "Finish Now", "Finish Now", {-250, -300}, {400, 100}, shell_art::kAccentButton);
  tw->trainingFullTxt = ShellLabel(tp, "Slots Full", "Every training slot is busy.", {-250, -300}, {520, 100}, 34)->gameObject();
  // The caption and the time hang under one node, so Initialize can show or hide both through a
  // single object.
  GameObject* left = ui::CreateNode(tp, "Time Remaining")->gameObject();
  ShellPlace(left->GetComponent<ui::RectTransform>(), {0, -400}, {1000, 70});
  ShellLabel(left, "Caption", "Time left:", {-200, 0}, {300, 60}, 36);
  tw->timeRemainingInTraining = ShellLabel(left, "Text", "", {120, 0}, {500, 60}, 36);
  tw->trainingTimeRemainingObj = left;
  ui::Button* closeTrain = ShellButton(art, tp, "Close", "Close", {250, -300}, {400, 100});
  // Closing saves what the window changed (a rename, a skin tone), as the menu's save does.
  closeTrain->onClick.AddPersistentListener([tw] {
    tw->CloseWindow();
    Save();
  });
  out.training = tw;

  if (layout) {
    const int columns = 4;
    int i = 0;
    for (const RosterWindowLayout::Row& r : layout->rows) {
      const float x = -630.f + 420.f * static_cast<float>(i % columns);
      const float y = 320.f - 122.f * static_cast<float>(i / columns);
      const std::string positionName(EnumName(r.position));
      ui::Button* b = ShellButton(art, rows, positionName, "", {x, y}, {400, 110});
      // The button's own label is hidden because separate position, name and level texts take its
      // place. The lookup must come before those are added, so that the text it finds is the
      // button's.
      if (ui::Text* label = b->gameObject()->GetComponentInChildren<ui::Text>()) label->gameObject()->SetActive(false);
      GameObject* go = b->gameObject();
      ShellLabel(go, "Position", positionName, {-150, 0}, {90, 60}, 34);
      auto* row = go->AddComponent<PlayerManager>();
      // The position is the row's key: Initialize uses it to ask whether this player is in
      // training and what finishing costs.
      row->playerData.p = r.position;
      row->fullPlayerPosition = TeamManager::GetFullPlayerPositionName(static_cast<int32_t>(r.position));
      row->upgradeDescription = r.upgradeDescription;
      row->playerNameValTxt = ShellLabel(go, "Name", "", {20, 0}, {250, 60}, 30);
      row->playerLevelValTxt = ShellLabel(go, "Level", "", {165, 0}, {60, 60}, 34);
      // The row is held by handle and resolved at the tap, so a row that has gone opens nothing.
      b->onClick.AddPersistentListener([tw, h = Handle<PlayerManager>(row)] {
        if (PlayerManager* pm = h.Get()) tw->Initialize(*pm);
      });
      info->allPlayers.push_back(row);
      ++i;
    }
  }
  ui::Button* closeRoster = ShellButton(art, rp, "Close", "Close", {0, -440}, {320, 90});
  closeRoster->onClick.AddPersistentListener([h = Handle<GameObject>(roster)] {
    if (GameObject* g = h.Get()) g->SetActive(false);
    Save();
  });

  // The recovery window.
  GameObject* rec = Cover(layer, "Recovery");
  GameObject* cp = ShellPanel(art, rec, "Panel", {0, 0}, {1100, 760})->gameObject();
  auto* rw = cp->AddComponent<RecoveryWindowManager>();
  rw->window = rec;
  rw->juiceSprite = juice;
  rw->diamondSprite = diamond;
  ShellLabel(cp, "Title", "Team Recovery", {0, 300}, {1000, 80}, 56);
  ShellLabel(cp, "Caption", "Your team rests after an online match:", {0, 200}, {1000, 60}, 36);
  rw->recoveryTimeRemainingTxt = ShellLabel(cp, "Time Remaining", "", {0, 120}, {800, 70}, 48);
  ui::Image* juiceImg = ShellPanel(art, cp, "Juice Image", {-260, 0}, {110, 110}, shell_art::kStar);
  juiceImg->raycastTarget = false;
  rw->juiceImg = juiceImg;
  ShellLabel(cp, "Juice Price", "1", {-260, -90}, {200, 60}, 40);
  rw->spendJuiceButton = ShellButton(art, cp, "Spend Juice", "Use Juice", {-260, -190}, {400, 100}, shell_art::kAccentButton);
  ui::Image* diamondImg = ShellPanel(art, cp, "Diamond Image", {260, 0}, {110, 110}, shell_art::kStar);
  diamondImg->raycastTarget = false;
  rw->diamondImg = diamondImg;
  rw->diamondCostValueTxt = ShellLabel(cp, "Diamond Cost", "", {260, -90}, {200, 60}, 40);
  rw->spendDiamondsButton = ShellButton(art, cp, "Spend Diamonds", "Use Diamonds", {260, -190}, {400, 100},
                                        shell_art::kAccentButton);
  ui::Button* closeRec = ShellButton(art, cp, "Close", "Close", {0, -310}, {320, 90});
  // No save here, unlike the other two Close buttons, since closing this window changes nothing in
  // the profile.
  closeRec->onClick.AddPersistentListener([rw] { rw->OnCloseWindow(); });
  out.recovery = rw;
  return out;
}

}  // namespace kx
