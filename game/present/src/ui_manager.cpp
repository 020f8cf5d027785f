/*
 * Writes match state into the interface: play buttons, clocks, scores, team names and logos, and
 * the game-over box score. Callers push values in, and the widgets are reached through handles
 * that are tested before use, so a layout may lack some of them. Team-coloured names get a light
 * plate behind them when their colour reads better on it than on the dark ribbon. The play
 * buttons' image flips are mirrored into flags on the referee, so picture and play must change
 * together.
 */
#include "game/present/ui_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/text_raster.h"
#include "game/core/player_profile.h"
#include "game/core/session_links.h"
#include "game/core/session_manager.h"
#include "game/match/match_host.h"
#include "game/match/state_manager.h"
#include "game/present/play_diagram.h"

namespace kx {
namespace {

// An empty handle drops the text silently, so callers need not test for a label.
void SetText(const Handle<ui::Text>& t, std::string text) {
  if (ui::Text* p = t.Get()) p->text = std::move(text);
}
void SetText(const Handle<ui::Text>& t, std::string text, const ColorRGBA& c) {
  if (ui::Text* p = t.Get()) {
    p->text = std::move(text);
    p->color = {c[0], c[1], c[2], c[3]};
  }
}

// White stands in when the team has no jersey set.
ColorRGBA TextColor(const Team& team) { return team.jerseySet ? team.jerseySet->textColor : ColorRGBA{1, 1, 1, 1}; }

// The picture of an image asset as a whole-texture sprite; null when it cannot be read.
SpritePtr SpriteOf(const ImageAsset* image) {
  // Image paths are relative to the current database's root, so without a database no picture can
  // be found.
  const AssetDatabase* db = AssetDatabase::Current();
  if (!image || !db) return nullptr;
  std::string error;
  TexturePtr t = LoadSharedTexture(db->root() / image->file_path, &error);
  if (!t) {
    LogWarning("KX: picture '" + image->name() + "' could not be read: " + error);
    return nullptr;
  }
  return Sprite::Create({.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = 100.f});
}

// A null sprite is assigned too, so a logo that failed to load replaces the earlier one.
void SetLogo(const Handle<ui::Image>& image, const SpritePtr& sprite) {
  if (ui::Image* i = image.Get()) i->sprite = sprite;
}

// Pairs buttons and plays by index. With 6 buttons and 4 plays, the last two buttons keep what
// they had and one warning is logged, not two.
void FillButtons(const std::vector<Handle<PlaySelectButton>>& buttons, const std::vector<AssetRef<Play>>& plays,
                 const char* shortMessage) {
  bool reported = false;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    PlaySelectButton* b = buttons[i].Get();
    // An empty slot still uses up its index, so the play at that position is skipped and later
    // ones don't shift.
    if (!b) continue;
    if (i < plays.size() && plays[i]) {
      b->SetUpPlay(*plays[i]);
    } else if (!reported) {
      LogWarning(shortMessage);
      reported = true;
    }
  }
}

}  // namespace

// Points at p without copying it, so the play must outlive its use by the button.
void PlaySelectButton::SetUpPlay(const Play& p) {
  play = &p;
  SetText(playName, p.playName);
  // The diagram is drawn from the play's own formation and routes, so it always shows what
  // runs; the authored picture stands in for a play without a formation.
  if (ui::Image* image = playImage.Get()) {
    if (p.formation) {
      TexturePtr t = DrawPlayDiagram(p);
      image->sprite = Sprite::Create({.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = 100.f});
    } else {
      image->sprite = SpriteOf(p.uiImage.get());
    }
  }
}

// Does nothing until a play has been set up and a selection callback assigned.
void PlaySelectButton::SetPlay() {
  if (play && onSelect) onSelect(*play, isDefense);
}

void UI_PlaySelectPanelManager::SetupPlaySelectButtons(const Playbook& playbook) {
  FillButtons(offensePlaySelectButtons, playbook.offensivePlays, "KX: Not enough offensive plays in playbook");
  FillButtons(defensePlaySelectButtons, playbook.defensivePlays, "KX: Not enough defensive plays in playbook");
}

std::string OpponentDisplayName(GameType type, std::string_view networkPlayerDisplayName) {
  if (type == GameType::FriendlyChallenge || type == GameType::Multiplayer)
    return std::string(networkPlayerDisplayName);
  return "AI";
}

// Tries the host's profile, then the session's, then the database's stored one, and falls back to
// "Player". A host without a profile moves on to the next source as well.
std::string LocalDisplayName(MatchHost* host, const AssetDatabase* db) {
  const PlayerProfile* profile = host ? host->Profile() : nullptr;
  if (!profile)
    if (const SessionManager* session = SessionManager::instance()) profile = session->currentPlayerProfile;
  if (!profile && db) profile = db->Get<PlayerProfile>(kCurrentPlayerProfileName);
  return profile ? profile->userDisplayName : "Player";
}

std::string NetworkPlayerDisplayName() {
  const BackendLink* backend = SessionLinks::Get().backend;
  return backend ? backend->networkPlayerDisplayName() : std::string();
}

namespace {
// The ribbon's middle colour and the plate's, for the name contrast.
constexpr ColorRGBA kRibbonColour{28 / 255.f, 36 / 255.f, 72 / 255.f, 1};
constexpr ColorRGBA kPlateColour{0.93f, 0.93f, 0.9f, 1};

// Relative luminance: undoes the sRGB curve per channel, then weights by the eye's sensitivity.
// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored.
float Luminance(const ColorRGBA& c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c[0]) + 0.7152f * lin(c[1]) + 0.0722f * lin(c[2]);
}
}  // namespace

// The order of the arguments doesn't matter. Results run from 1 for equal luminance to 21 for
// black on white (1.05 / 0.05); the 0.05 also keeps the divisor above zero.
float ContrastRatio(const ColorRGBA& a, const ColorRGBA& b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Black text scores about 17.9 on the plate and 1.4 on the ribbon, so it needs the plate; white
// scores about 1.2 and 15, so it does not. A tie means no plate.
bool NeedsNamePlate(const ColorRGBA& text) {
  return ContrastRatio(text, kPlateColour) > ContrastRatio(text, kRibbonColour);
}

namespace {
// Shows `plate` behind `text` when the text's colour (`colour`) needs it, sized to the text as drawn.
void FitNamePlate(const Handle<ui::Image>& plate, const Handle<ui::Text>& text, const ColorRGBA& colour) {
  ui::Image* p = plate.Get();
  ui::Text* t = text.Get();
  if (!p || !t) return;
  // Empty text gets no plate, which would otherwise show as a bare block of padding.
  const bool needed = NeedsNamePlate(colour) && !t->text.empty();
  p->gameObject()->SetActive(needed);
  if (!needed) return;
  // Measures the current string, so the text must be set before this is called.
  const TextSize size = TextRasterizer::Main().Measure(t->text, t->fontSize);
  // Pads the text: a measured width of 100 at font size 20 gives a plate of 124 x 36.
  if (auto* rect = p->gameObject()->GetComponent<ui::RectTransform>())
    rect->sizeDelta = {static_cast<float>(size.width + 24), static_cast<float>(t->fontSize + 16)};
}
}  // namespace

// The order is a contract: SetGameOverScreen puts entry i into row i of the box score, so
// inserting or moving an entry shifts the values against the rows.
std::vector<std::string> BoxScoreTexts(const GameStatsContainer& s) {
  auto of = [](int a, int b) { return fmt::format("{} / {}", a, b); };
  return {std::to_string(s.totalOffensiveYardsGained),
          of(s.passesCompleted, s.passAttempts),
          std::to_string(s.passingYards),
          std::to_string(s.rushingAttempts),
          std::to_string(s.rushingYards),
          of(s.xpMade, s.xpAttempt),
          of(s.fgMade, s.fgAttempt),
          std::to_string(s.longFG),
          std::to_string(s.firstDowns),
          std::to_string(s.punts),
          std::to_string(s.puntYards),
          std::to_string(s.turnovers),
          fmt::format("{}-{}", s.penalties, s.penaltyYards),
          std::to_string(s.tacklesForLoss),
          std::to_string(s.interceptions),
          std::to_string(s.qbSacks)};
}

void UIManager::Show(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}

void UIManager::UpdateGameClock(float t) {
  // Drops fractions and stops at zero: 125.9 shows 2:05, while 0.5 and negative times show 0:00.
  const int s = t > 0 ? static_cast<int>(t) : 0;
  const int m = s / 60, r = s % 60;
  SetText(gameClockText, fmt::format("{}:{:02}", m, r));
  SetText(timeMinsSB, std::to_string(m));
  SetText(timeSecsSB, fmt::format("{:02}", r));
}

void UIManager::UpdatePlayClock(int t) {
  // Pads to two digits by hand: 9 becomes ":09" and 15 becomes ":15".
  SetText(playClockText, t >= 10 ? ":" + std::to_string(t) : ":0" + std::to_string(t));
}

void UIManager::UpdatePlaySelectionTimer(int t) { SetText(playSelectionTimerText, "..." + std::to_string(t)); }

void UIManager::UpdateWeather(int windSpeed, int windDirection) {
  SetText(windSpeedTxt, std::to_string(windSpeed) + " mph");
  // Direction 1 leaves the arrow as authored; any other value mirrors it.
  if (GameObject* arrow = windDirectionIndicator.Get())
    arrow->transform().localScale.x = windDirection == 1 ? 1.f : -1.f;
}

void UIManager::UpdateTeams(const Team& home, const Team& away, std::string_view localName, std::string_view otherName) {
  // Names follow who controls the team, not which side is home, so the local player's name can
  // land on either side.
  auto nameOf = [&](const Team& t) { return std::string(t.controller == Controller::Player1 ? localName : otherName); };
  SetText(homeTeamSchoolCityTxt, home.CitySchool);
  SetText(homeTeamMascotTxt, home.teamMascot);
  // Loaded once and shared by both of the side's logo images.
  const SpritePtr homeLogo = SpriteOf(home.teamLogoSprite.get());
  SetLogo(homeHelmetSprite, homeLogo);
  SetLogo(homeHelmet, homeLogo);
  SetText(homeUsernameTxt, nameOf(home));
  SetText(goTeamTxt, "go \n" + home.teamMascot);
  SetText(awayTeamSchoolCityTxt, away.CitySchool);
  SetText(awayTeamMascotTxt, away.teamMascot);
  const SpritePtr awayLogo = SpriteOf(away.teamLogoSprite.get());
  SetLogo(awayHelmetSprite, awayLogo);
  SetLogo(awayHelmet, awayLogo);
  SetText(awayUsernameTxt, nameOf(away));
  // A name shorter than three characters is used whole.
  SetText(homeTeamNameText, home.CitySchool.substr(0, 3), TextColor(home));
  SetText(awayTeamNameText, away.CitySchool.substr(0, 3), TextColor(away));
  // These plates are just switched on or off; unlike the game-over ones they are not resized to
  // the text.
  if (ui::Image* plate = homeTeamNamePlate.Get()) plate->gameObject()->SetActive(NeedsNamePlate(TextColor(home)));
  if (ui::Image* plate = awayTeamNamePlate.Get()) plate->gameObject()->SetActive(NeedsNamePlate(TextColor(away)));
  SetText(homeEZTxt, home.CitySchool, TextColor(home));
  SetText(awayEZTxt, away.CitySchool, TextColor(away));
}

void UIManager::UpdateCurrentDown(int n) { SetText(currentDownText, std::to_string(n)); }
void UIManager::UpdateQuarter(std::string_view text) { SetText(quarterValText, std::string(text)); }

void UIManager::UpdatePosessionIndicator(bool isHome) {
  Show(homePosI, isHome);
  Show(awayPosI, !isHome);
}

void UIManager::UpdateScores(int home, int away) {
  SetText(homeTeamScoreText, std::to_string(home));
  SetText(homeScoreSB, std::to_string(home));
  SetText(awayTeamScoreText, std::to_string(away));
  SetText(awayScoreSB, std::to_string(away));
}

void UIManager::SetPlaySelectTimer(bool b) {
  if (ui::Text* t = playSelectionTimerText.Get()) t->gameObject()->SetActive(b);
}
void UIManager::SetCoinTossText(bool b) {
  if (ui::Text* t = coinTossTxt.Get()) t->gameObject()->SetActive(b);
}
// The text is replaced even when show is false, so it is ready for a later call that only shows
// it.
void UIManager::SetCoinTossText(const std::string& text, bool show) {
  if (ui::Text* t = coinTossTxt.Get()) t->text = text;
  SetCoinTossText(show);
}
// Sets no timer: the message stays up until something hides it, as SetGameOverScreen does.
void UIManager::SetAnnouncement(std::string_view message) {
  if (ui::Text* t = announcement.Get()) {
    t->text = std::string(message);
    t->gameObject()->SetActive(true);
  }
}

// The needle's source turns only while the meter is shown, so both are switched together.
void UIManager::SetKickDirectionMeter(bool b) {
  Show(kickDirectionMeter, b);
  if (GameObject* o = kickDirectionMeter.Get())
    if (auto* view = o->GetComponent<KickDirectionMeterView>(); view && view->source) view->source->shouldRotate = b;
}

void UIManager::SetOSI(StateManager* player, bool show) {
  if (OffScreenIndicator* marker = osi.Get()) marker->Show(player, show);
}

void UIManager::SetMobileControls(bool b) {
  // Reset on showing and on hiding, so a direction held at the switch doesn't carry over.
  if (joystick) joystick->ResetInput();
  if (OnScreenControlsView* view = mobileControlsView.Get()) {
    // The view gets the request and Follow applies it at once; without a view the object is
    // toggled directly.
    view->wanted = b;
    view->Follow();
  } else {
    Show(mobileControls, b);
  }
}

// Writes the whole scale, which also wipes out any y flip made by YFlip. The defense flag picks
// which of the referee's two flags is cleared.
void UIManager::XFlip(const std::vector<Handle<PlaySelectButton>>& buttons, bool facingLeft, bool defense) {
  for (const auto& h : buttons)
    if (PlaySelectButton* b = h.Get())
      if (ui::Image* image = b->playImage.Get())
        image->gameObject()->transform().localScale = {facingLeft ? -1.f : 1.f, 1.f, 1.f};
  // The images lost their y flip, so the plays must too.
  if (referee) (defense ? referee->defPlayFlippedY : referee->offPlayFlippedY) = false;
}

void UIManager::YFlip(const std::vector<Handle<PlaySelectButton>>& buttons, bool defense) {
  for (const auto& h : buttons) {
    PlaySelectButton* b = h.Get();
    ui::Image* image = b ? b->playImage.Get() : nullptr;
    if (!image) continue;
    float& y = image->gameObject()->transform().localScale.y;
    // Must read y before it is negated: 1 means this call flips the image, so the flag becomes
    // true; -1 means it flips back, so false. This relies on the scale being exactly 1 or -1, and
    // with no images the flag stays as it was.
    if (referee) (defense ? referee->defPlayFlippedY : referee->offPlayFlippedY) = y == 1.f;
    y = -y;
  }
}

void UIManager::SetupPlaySelectButtons(const Playbook& playbook) {
  FillButtons(offensePlaySelectButtons, playbook.offensivePlays, "KX: Not enough offensive plays in playbook");
  FillButtons(defensePlaySelectButtons, playbook.defensivePlays, "KX: Not enough defensive plays in playbook");
}

void UIManager::SetGameOverScreen(const Team& home, int homeScore, const Team& away, int awayScore) {
  const Team& winner = homeScore > awayScore ? home : away;
  SetText(winnerText, winner.CitySchool + " Wins!", TextColor(winner));
  SetText(homeNameBS, home.CitySchool, TextColor(home));
  SetLogo(homeLogoBS, SpriteOf(home.teamLogoSprite.get()));
  SetText(homeScoreBS, std::to_string(homeScore));
  SetText(awayNameBS, away.CitySchool, TextColor(away));
  SetLogo(awayLogoBS, SpriteOf(away.teamLogoSprite.get()));
  SetText(awayScoreBS, std::to_string(awayScore));
  // The plates come after the three names are set, since they are sized from those texts.
  FitNamePlate(winnerPlateBS, winnerText, TextColor(winner));
  FitNamePlate(homeNamePlateBS, homeNameBS, TextColor(home));
  FitNamePlate(awayNamePlateBS, awayNameBS, TextColor(away));
  const Team* teams[2] = {&home, &away};
  for (int side = 0; side < 2; ++side) {
    const GameStatsContainer* stats = teams[side]->gameStatsContainer.get();
    // A team without stats leaves its rows' text unchanged.
    if (!stats) continue;
    const std::vector<std::string> rows = BoxScoreTexts(*stats);
    // Stops at the shorter of the two lists, so a layout with fewer rows shows the first entries.
    for (std::size_t i = 0; i < rows.size() && i < boxScoreRows[side].size(); ++i)
      SetText(boxScoreRows[side][i], rows[i]);
  }
  // The last announcement ("End of Quarter 4") is over; the box score takes the screen.
  if (ui::Text* t = announcement.Get()) t->gameObject()->SetActive(false);
  // Shown last, once the texts, logos and rows are filled in.
  Show(gameOverObj, true);
}

}  // namespace kx
