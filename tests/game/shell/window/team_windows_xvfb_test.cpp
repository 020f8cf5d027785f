// The team window and the playbook editor in a real SDL window on a private Xvfb display,
// opened from the main menu's "Team" button as a person would: the team's jersey samples and
// logo drawn, a jersey set picked, and a defensive play put into a playbook slot from the
// choice panel. Screenshots are checked by their pixels. Skipped only when Xvfb is missing.
#include <fstream>

#include "engine/platform/app_loop.h"
#include "engine/platform/window.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "game/career/playbook_manager.h"
#include "game/career/team_manager.h"
#include "game/core/player_profile.h"
#include "game/shell/team_info_window.h"
#include "shell_world.h"
#include "window_world.h"

namespace kx {
namespace {

using testing::At;
using testing::Describe;
using testing::kH;
using testing::kW;
using testing::Navy;

// The tiles' light card colour.
bool Card(Color32 c) { return c.r > 170 && c.g > 165 && c.b > 140; }
// How many pixels of the canvas box differ from the card and navy colours (a drawn picture).
int Drawn(const Texture& t, float x0, float y0, float x1, float y1) {
  int n = 0;
  for (float y = y0; y <= y1; y += 3)
    for (float x = x0; x <= x1; x += 3) {
      const Color32 c = At(t, x, y);
      if (!Navy(c) && !Card(c)) ++n;
    }
  return n;
}

TEST(XvfbTeamWindows, TheTeamWindowAndThePlaybookEditorAsAPersonUsesThem) {
  testing::RealWindow real("kx team windows");
  if (real.skipped) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(real.window) << real.error;
  Window* window = real.window.get();
  std::string error;

  testing::WindowedMenu m(*window, {TeamInfoWindow()}, "kx_team_windows_");
  m.SignIn();
  m.Leave();
  m.Build();
  PlayerProfile& p = *m.hub->currentPlayerProfile;
  p.AddNewJerseySetBundle("j1");
  auto shot = [&](const std::string& name) { return m.Shot(name); };

  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Team"));
  const std::string team = "Windows/Team/Panel/";
  EXPECT_EQ(m.Text(team + "School City/Value"), p.playerTeam->CitySchool);
  {
    const Texture s = shot("team");
    EXPECT_TRUE(Navy(At(s, 960 - 440, 540 + 320))) << "team text row " << Describe(At(s, 520, 860));
    EXPECT_GT(Drawn(s, 960 + 170, 540 + 80, 960 + 390, 540 + 320), 50) << "the home sample is drawn";
    EXPECT_GT(Drawn(s, 960 + 660, 540 + 120, 960 + 860, 540 + 320), 50) << "the logo is drawn";
  }
  // Picking the other jersey set changes the team and the samples.
  GameObject* picker = m.driver->Find("Main Menu Canvas/" + team + "Jersey Picker");
  ASSERT_NE(picker, nullptr);
  ASSERT_GE(picker->transform().childCount(), 2u);
  JerseySet* was = p.playerTeam->jerseySet.get();
  std::string other;
  for (std::size_t i = 0; i < picker->transform().childCount(); ++i) {
    const std::string n = picker->transform().GetChild(i)->gameObject().name();
    if (!was || n != was->name()) other = n;
  }
  ASSERT_FALSE(other.empty());
  ASSERT_TRUE(m.Click(team + "Jersey Picker/" + other));
  ASSERT_NE(p.playerTeam->jerseySet.get(), nullptr);
  EXPECT_EQ(p.playerTeam->jerseySet->name(), other);
  shot("team_picked");

  // The playbook editor: a defensive slot, the choice panel, a free play chosen.
  ASSERT_TRUE(m.Click(team + "Playbook"));
  {
    const Texture s = shot("playbook");
    // The first offensive slot (canvas 130..320 x 750..890): its play diagram on the field
    // green above the card strip with the play's name.
    int green = 0, card = 0;
    for (float y = 755; y <= 885; y += 3)
      for (float x = 140; x <= 310; x += 3) {
        const Color32 c = At(s, x, y);
        if (c.g > c.r + 30 && c.g > c.b + 20) ++green;
        if (y < 775 && Card(c)) ++card;
      }
    EXPECT_GT(green, 600) << "the diagram's field";
    EXPECT_GT(card, 30) << "the name strip";
  }
  Playbook& book = *p.playerTeam->playbook;
  ASSERT_TRUE(m.Click("Windows/Playbook/Panel/Defense/Slot 3"));
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Playbook/Play Select/Panel/Defense Plays"));
  Play* pick = nullptr;
  for (const AssetRef<Play>& r : m.hub->p_rm->GetAllItems()) {
    if (r->sideOfBall != SideOfBall::Defense) continue;
    bool in = false;
    for (const AssetRef<Play>& d : book.defensivePlays) in = in || d.get() == r.get();
    if (!in) pick = r.get();
  }
  ASSERT_NE(pick, nullptr);
  shot("play_select");
  ASSERT_TRUE(m.Click("Windows/Playbook/Play Select/Panel/Defense Plays/" + pick->name()));
  EXPECT_EQ(book.defensivePlays[3].get(), pick);
  EXPECT_EQ(m.Text("Windows/Playbook/Panel/Defense/Slot 3/Name"), pick->playName);
  shot("playbook_after");
  ASSERT_TRUE(m.Click("Windows/Playbook/Panel/Close"));
  ASSERT_TRUE(m.Click(team + "Close"));
}

}  // namespace
}  // namespace kx
