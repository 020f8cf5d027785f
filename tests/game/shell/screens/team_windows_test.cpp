// The main menu's team window and the playbook editor it opens, driven through the interface:
// the team's texts edited through the shared dialog, one picker button per owned jersey set
// and logo (goods granted during the visit get theirs), picking changes the team at once and
// the window's close saves it; the editor's slots, its choices and the slot a play goes into.
#include <algorithm>

#include "game/career/playbook_manager.h"
#include "game/career/team_manager.h"
#include "game/core/player_profile.h"
#include "game/core/save_record.h"
#include "game/shell/team_info_window.h"
#include "shell_world.h"

namespace kx {
namespace {

// The plays of a playbook list, by asset.
std::vector<const Play*> Plays(const std::vector<AssetRef<Play>>& list) {
  std::vector<const Play*> out;
  for (const AssetRef<Play>& r : list) out.push_back(r.get());
  return out;
}

// The main menu with the team window (the shell world's root holds the team manager).
struct TeamMenu : testing::Menu {
  TeamMenu() : testing::Menu(false, {TeamInfoWindow()}) {
    SignIn();
    engine->Destroy(menu->gameObject());
    engine->Destroy(engine->Find("Main Menu Canvas"));
    Step();
    Build();
  }
  PlayerProfile& profile() { return *hub->currentPlayerProfile; }
  Team& team() { return *profile().playerTeam; }
  std::vector<std::string> Children(const std::string& path) {
    std::vector<std::string> out;
    if (GameObject* g = driver->Find("Main Menu Canvas/" + path))
      for (std::size_t i = 0; i < g->transform().childCount(); ++i)
        out.push_back(g->transform().GetChild(i)->gameObject().name());
    return out;
  }
};

constexpr const char* kTeam = "Windows/Team/Panel/";

TEST(TeamWindow, ShowsTheTeamAndOneButtonPerOwnedGoodAtEveryOpening) {
  TeamMenu m;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Team"));
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Team"));
  EXPECT_EQ(m.Text(std::string(kTeam) + "School City/Value"), m.team().CitySchool);
  EXPECT_EQ(m.Text(std::string(kTeam) + "Mascot/Value"), m.team().teamMascot);
  EXPECT_EQ(m.Text(std::string(kTeam) + "Head Coach/Value"), m.team().headCoachName);
  const auto& owned = m.profile().GetAllOwnedJerseySets();
  ASSERT_FALSE(owned.empty());
  auto* home = ui::FindChild<ui::Image>(m.driver->Find("Main Menu Canvas/Windows/Team"), "Home Sample");
  ASSERT_NE(home, nullptr);
  EXPECT_NE(home->sprite, nullptr) << "the current set's home sample shows";
  std::vector<std::string> names;
  for (JerseySet* s : owned) names.push_back(s->name());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  auto jerseys = m.Children(std::string(kTeam) + "Jersey Picker");
  std::sort(jerseys.begin(), jerseys.end());
  EXPECT_EQ(jerseys, names);
  const std::size_t logos = m.Children(std::string(kTeam) + "Logo Picker").size();
  EXPECT_GT(logos, 0u);
  // A second opening adds nothing; a missing entry in the owned lists makes no button.
  ASSERT_TRUE(m.Click(std::string(kTeam) + "Close"));
  m.profile().allOwnedJerseySets.push_back(nullptr);
  m.profile().allOwnedLogos.push_back(nullptr);
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Team"));
  EXPECT_EQ(m.Children(std::string(kTeam) + "Jersey Picker").size(), names.size());
  EXPECT_EQ(m.Children(std::string(kTeam) + "Logo Picker").size(), logos);
}

TEST(TeamWindow, AJerseySetGrantedDuringTheVisitGetsItsButtonAndPickingChangesTheTeam) {
  TeamMenu m;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Team"));
  const std::size_t before = m.Children(std::string(kTeam) + "Jersey Picker").size();
  JerseySet* was = m.team().jerseySet.get();
  // A bundle the shop would grant: its sets not owned yet get buttons at once.
  std::vector<JerseySet*> fresh;
  for (const char* bundle : {"j1", "j2", "j3", "j4"}) {
    const std::size_t owned = m.profile().allOwnedJerseySets.size();
    m.profile().AddNewJerseySetBundle(bundle);
    for (std::size_t i = owned; i < m.profile().allOwnedJerseySets.size(); ++i)
      fresh.push_back(m.profile().allOwnedJerseySets[i]);
    if (!fresh.empty()) break;
  }
  ASSERT_FALSE(fresh.empty()) << "no bundle grants a set the new player lacks";
  EXPECT_EQ(m.Children(std::string(kTeam) + "Jersey Picker").size(), before + fresh.size());
  ASSERT_TRUE(m.Click(std::string(kTeam) + "Jersey Picker/" + fresh[0]->name()));
  EXPECT_EQ(m.team().jerseySet.get(), fresh[0]);
  EXPECT_NE(fresh[0], was);
  // Reopening keeps one button per set.
  ASSERT_TRUE(m.Click(std::string(kTeam) + "Close"));
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Team"));
  EXPECT_EQ(m.Children(std::string(kTeam) + "Jersey Picker").size(), before + fresh.size());
  // A logo picked likewise.
  const auto logos = m.Children(std::string(kTeam) + "Logo Picker");
  ASSERT_FALSE(logos.empty());
  ASSERT_TRUE(m.Click(std::string(kTeam) + "Logo Picker/" + logos.back()));
  ASSERT_NE(m.team().teamLogoSprite.get(), nullptr);
  EXPECT_EQ(m.team().teamLogoSprite->name(), logos.back());
  // Closing the window saves the team.
  ASSERT_TRUE(m.Click(std::string(kTeam) + "Close"));
  ASSERT_TRUE(GameSave::current);
  EXPECT_EQ(GameSave::current->cJS, fresh[0]->name());
  EXPECT_EQ(GameSave::current->cL, logos.back());
}

TEST(TeamWindow, TextsAreEditedThroughTheSharedDialog) {
  TeamMenu m;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Team"));
  ASSERT_TRUE(m.Click(std::string(kTeam) + "School City Edit"));
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Dialogs/Text Input Window"));
  EXPECT_EQ(m.Text("Dialogs/Text Input Window/Panel/Caption"), "Enter City or School Name");
  ASSERT_TRUE(m.driver->Type("Main Menu Canvas/Dialogs/Text Input Window/Panel/Input", "Rivertown")) << m.driver->error();
  ASSERT_TRUE(m.Click("Dialogs/Text Input Window/Panel/Save"));
  EXPECT_EQ(m.team().CitySchool, "Rivertown");
  EXPECT_EQ(m.Text(std::string(kTeam) + "School City/Value"), "Rivertown");
  // A blank entry is refused and keeps the dialog open.
  ASSERT_TRUE(m.Click(std::string(kTeam) + "Head Coach Edit"));
  ASSERT_TRUE(m.Click("Dialogs/Text Input Window/Panel/Save"));
  EXPECT_TRUE(m.driver->Visible("Main Menu Canvas/Dialogs/Text Input Window"));
  EXPECT_EQ(m.toasts.Last(), "Text entry cannot be blank!");
  ASSERT_TRUE(m.Click("Dialogs/Text Input Window/Panel/Cancel"));
  ASSERT_TRUE(m.Click(std::string(kTeam) + "Close"));
  EXPECT_EQ(GameSave::current->cs, "Rivertown");
}

constexpr const char* kEditor = "Windows/Playbook/";

TEST(PlaybookEditor, ADefensivePlayGoesIntoTheChosenDefensiveSlotOnly) {
  TeamMenu m;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Team"));
  ASSERT_TRUE(m.Click(std::string(kTeam) + "Playbook"));
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Playbook"));
  Playbook& book = *m.team().playbook;
  ASSERT_EQ(book.offensivePlays.size(), 8u);
  ASSERT_EQ(book.defensivePlays.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m.Text(std::string(kEditor) + "Panel/Offense/Slot " + std::to_string(i) + "/Name"),
              book.offensivePlays[i]->playName);
    EXPECT_EQ(m.Text(std::string(kEditor) + "Panel/Defense/Slot " + std::to_string(i) + "/Name"),
              book.defensivePlays[i]->playName);
  }
  const std::vector<const Play*> offense = Plays(book.offensivePlays);
  ASSERT_TRUE(m.Click(std::string(kEditor) + "Panel/Defense/Slot 3"));
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Playbook/Play Select"));
  EXPECT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Playbook/Play Select/Panel/Defense Plays"));
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Playbook/Play Select/Panel/Offense Plays"));
  // Every non-special play of the registry is offered on its side; those in the playbook
  // cannot be chosen.
  const std::string choices = "Main Menu Canvas/Windows/Playbook/Play Select/Panel/";
  Play* pick = nullptr;
  for (const AssetRef<Play>& ref : m.hub->p_rm->GetAllItems()) {
    Play* p = ref.get();
    const std::string offensePath = choices + "Offense Plays/" + p->name(),
                      defensePath = choices + "Defense Plays/" + p->name();
    if (p->sideOfBall == SideOfBall::Special) {
      EXPECT_EQ(m.driver->Find(offensePath), nullptr) << p->name();
      EXPECT_EQ(m.driver->Find(defensePath), nullptr) << p->name();
      continue;
    }
    const bool inBook =
        std::any_of(book.offensivePlays.begin(), book.offensivePlays.end(), [p](auto& r) { return r.get() == p; }) ||
        std::any_of(book.defensivePlays.begin(), book.defensivePlays.end(), [p](auto& r) { return r.get() == p; });
    const std::string path = p->sideOfBall == SideOfBall::Offense ? offensePath : defensePath;
    ASSERT_NE(m.driver->Find(path), nullptr) << p->name();
    if (p->sideOfBall == SideOfBall::Defense) {
      EXPECT_EQ(m.driver->Interactable(path), !inBook) << p->name();
      if (!inBook && !pick) pick = p;
    }
  }
  ASSERT_NE(pick, nullptr) << "the registry has a defensive play outside the playbook";
  // A play already in the playbook cannot be clicked.
  EXPECT_FALSE(m.driver->Click(choices + "Defense Plays/" + book.defensivePlays[0]->name()));
  ASSERT_TRUE(m.driver->Click(choices + "Defense Plays/" + pick->name())) << m.driver->error();
  EXPECT_EQ(book.defensivePlays[3].get(), pick);
  EXPECT_EQ(Plays(book.offensivePlays), offense);
  EXPECT_EQ(m.Text(std::string(kEditor) + "Panel/Defense/Slot 3/Name"), pick->playName);
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Playbook/Play Select"));
  // The editor does not save; the profile's next save carries the slot.
  ASSERT_TRUE(m.Click(std::string(kEditor) + "Panel/Close"));
  EXPECT_TRUE(PlaybookManager::instance()->allPlaySelectBtns.empty());
  m.hub->SavePlayerProfile();
  ASSERT_TRUE(GameSave::current->defP);
  EXPECT_EQ((*GameSave::current->defP)[3], pick->name());
}

TEST(PlaybookEditor, MissingSlotAndChoiceComponentsAreReportedAndChangeNothing) {
  TeamMenu m;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Team"));
  ASSERT_TRUE(m.Click(std::string(kTeam) + "Playbook"));
  PlaybookManager* editor = PlaybookManager::instance();
  ASSERT_NE(editor, nullptr);
  editor->OpenPlaySelectPanel(nullptr);
  EXPECT_EQ(m.toasts.Last(), "Oops! Missing Play Data...");
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Playbook/Play Select"));
  // A choice button that lost its component.
  GameObject* stray = ui::CreateNode(editor->defensePlaySelectParent.Get(), "Stray")->gameObject();
  editor->allPlaySelectBtns.emplace_back(stray);
  editor->OpenPlaySelectPanel(editor->defensePlaySelectButtons[0].Get());
  EXPECT_EQ(m.toasts.Last(), "Error Handling Playbook Manager...");
  EXPECT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Playbook/Play Select"));
  // Without an active slot of the play's side nothing is written.
  const std::vector<const Play*> before = Plays(m.team().playbook->offensivePlays);
  Play* offensive = nullptr;
  for (const AssetRef<Play>& r : m.hub->p_rm->GetAllItems())
    if (r->sideOfBall == SideOfBall::Offense) offensive = r.get();
  ASSERT_NE(offensive, nullptr);
  editor->SetSelectedPlay(*offensive);  // the active slot is a defensive one
  EXPECT_EQ(Plays(m.team().playbook->offensivePlays), before);
}

}  // namespace
}  // namespace kx
