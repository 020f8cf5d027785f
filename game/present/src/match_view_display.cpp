#include "game/present/src/match_view_display.h"

#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "game/present/match_view.h"

namespace kx {
namespace {

constexpr int kButtonsPerSide = 8;

ui::Text* AddText(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, int fontSize, Vec2 anchor) {
  auto* t = ui::AddNode<ui::Text>(parent, name);
  ui::RectTransform* rt = t->rectTransform();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = at;
  rt->sizeDelta = size;
  t->fontSize = fontSize;
  return t;
}

ui::Image* AddPanel(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, Color c, Vec2 anchor) {
  auto* i = ui::AddNode<ui::Image>(parent, name);
  ui::RectTransform* rt = i->rectTransform();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = at;
  rt->sizeDelta = size;
  i->color = c;
  return i;
}

}  // namespace

UIManager* BuildMatchDisplay(Engine& engine, GameManager* referee, const AssetDatabase& db) {
  (void)db;
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Match UI", {kMatchWidth, kMatchHeight});
  GameObject* root = canvas->gameObject();
  UIManager* ui = root->AddComponent<UIManager>();
  ui->referee = referee;
  const Vec2 top{0.5f, 1.f}, centre{0.5f, 0.5f};
  ui::Image* ribbon = AddPanel(root, "Ribbon", {0, -55}, {1200, 90}, {0.04f, 0.04f, 0.08f, 0.9f}, top);
  ui->ribbonGO = ribbon->gameObject();
  GameObject* r = ribbon->gameObject();
  ui->homeTeamNameText = AddText(r, "Home Name", {-500, 0}, {160, 70}, 48, centre);
  ui->homeTeamScoreText = AddText(r, "Home Score", {-360, 0}, {110, 70}, 52, centre);
  ui->awayTeamNameText = AddText(r, "Away Name", {-220, 0}, {160, 70}, 48, centre);
  ui->awayTeamScoreText = AddText(r, "Away Score", {-80, 0}, {110, 70}, 52, centre);
  ui->gameClockText = AddText(r, "Game Clock", {90, 0}, {170, 70}, 48, centre);
  ui->playClockText = AddText(r, "Play Clock", {240, 0}, {110, 70}, 40, centre);
  ui->quarterValText = AddText(r, "Quarter", {370, 0}, {120, 70}, 40, centre);
  ui->currentDownText = AddText(r, "Down", {490, 0}, {100, 70}, 40, centre);
  ui->homePosI = AddPanel(r, "Home Ball", {-500, -38}, {60, 8}, {1, 0.85f, 0.2f, 1}, centre)->gameObject();
  ui->awayPosI = AddPanel(r, "Away Ball", {-220, -38}, {60, 8}, {1, 0.85f, 0.2f, 1}, centre)->gameObject();
  ui->announcement = AddText(root, "Announcement", {0, 260}, {1400, 90}, 56, centre);
  ui->coinTossTxt = AddText(root, "Coin Toss", {0, 160}, {1400, 80}, 44, centre);
  ui->playSelectionTimerText = AddText(root, "Selection Timer", {0, 380}, {300, 60}, 40, centre);
  ui->windSpeedTxt = AddText(root, "Wind", {-860, 500}, {180, 50}, 32, centre);
  ui->announcement->gameObject()->SetActive(false);

  // Play-select panels: eight buttons a side, filled from the local team's playbook.
  for (int side = 0; side < 2; ++side) {
    const bool defense = side == 1;
    ui::Image* panel = AddPanel(root, defense ? "Defense Play Select" : "Offense Play Select", {0, -300}, {1700, 300},
                                {0.05f, 0.05f, 0.1f, 0.85f}, centre);
    (defense ? ui->defensePlaySelectOverlay : ui->offensePlaySelectOverlay) = panel->gameObject();
    for (int i = 0; i < kButtonsPerSide; ++i) {
      ui::Image* face = AddPanel(panel->gameObject(), "Play " + std::to_string(i), {-735.f + i * 210.f, 0}, {190, 250},
                                 {0.9f, 0.9f, 0.85f, 1}, centre);
      auto* button = face->gameObject()->AddComponent<ui::Button>();
      auto* play = face->gameObject()->AddComponent<PlaySelectButton>();
      play->isDefense = defense;
      play->slotNumber = i;
      play->playName = AddText(face->gameObject(), "Name", {0, -100}, {180, 40}, 24, centre);
      play->playName->color = Color::Black();
      play->playImage = AddPanel(face->gameObject(), "Picture", {0, 20}, {170, 170}, Color::White(), centre);
      GameManager* ref = referee;
      play->onSelect = [ref](const Play& p, bool def) { ref->SetPlaySelection(&p, def); };
      button->onClick.AddListener(play, [play] { play->SetPlay(); });
      (defense ? ui->defensePlaySelectButtons : ui->offensePlaySelectButtons).push_back(play);
    }
    panel->gameObject()->SetActive(false);
  }

  // Box score.
  ui::Image* box = AddPanel(root, "Box Score", {0, 0}, {1100, 900}, {0.03f, 0.03f, 0.06f, 0.95f}, centre);
  ui->gameOverObj = box->gameObject();
  ui->winnerText = AddText(box->gameObject(), "Winner", {0, 390}, {1000, 70}, 52, centre);
  ui->homeNameBS = AddText(box->gameObject(), "Home", {-250, 320}, {400, 50}, 36, centre);
  ui->homeScoreBS = AddText(box->gameObject(), "Home Score", {-250, 270}, {200, 50}, 40, centre);
  ui->awayNameBS = AddText(box->gameObject(), "Away", {250, 320}, {400, 50}, 36, centre);
  ui->awayScoreBS = AddText(box->gameObject(), "Away Score", {250, 270}, {200, 50}, 40, centre);
  for (std::size_t i = 0; i < std::size(kBoxScoreRows); ++i) {
    const float y = 210.f - static_cast<float>(i) * 36.f;
    AddText(box->gameObject(), std::string(kBoxScoreRows[i]), {0, y}, {300, 34}, 26, centre)->text = std::string(kBoxScoreRows[i]);
    for (int side = 0; side < 2; ++side)
      ui->boxScoreRows[side].push_back(
          AddText(box->gameObject(), (side == 0 ? "h_" : "a_") + std::string(kBoxScoreRows[i]), {side == 0 ? -300.f : 300.f, y}, {260, 34}, 26, centre));
  }
  box->gameObject()->SetActive(false);

  return ui;
}

}  // namespace kx
