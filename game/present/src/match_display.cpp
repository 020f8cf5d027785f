/*
 * Forwards the match's presentation calls to the display, cameras, audio and effects that are
 * connected, and drops a call when its receiver is missing. The play clock and selection timer
 * arrive as text and are turned into whole seconds on the way, because the display takes numbers
 * there. ConnectAudio supplies the audio and effects managers, so it has to run before sounds or
 * weather are wanted. Music and referee clips share one source, chosen by MusicSource, while
 * generic clips play on the audio manager's generic source.
 */
#include "game/present/match_display.h"

#include <cctype>

#include "engine/core/log.h"
#include "game/match/match_scene.h"

namespace kx {

// Joins the digits of the text into one decimal number and skips every other character, so ":07"
// gives 7. The text must hold plain seconds, since "1:30" would read as 130. Returns -1 when there
// is no digit at all, which keeps that case apart from a real 0.
int ClockTextSeconds(std::string_view text) {
  int value = -1;
  for (char c : text) {
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    if (!std::isdigit(static_cast<unsigned char>(c))) continue;
    // While value is still -1 the first digit starts from 0, so "25" runs -1, 2, 25.
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    if (value > 100000) return value;  // no clock runs that long; stop before overflow
  }
  return value;
}

void LiveMatchPresentation::SetAnnouncement(const std::string& text) {
  if (display) display->SetAnnouncement(text);
}
// The words are set before the flag goes on, and the flag is still passed when the display has no
// coin toss text.
void LiveMatchPresentation::SetCoinTossText(const std::string& text, bool show) {
  if (!display) return;
  if (ui::Text* t = display->coinTossTxt.Get()) t->text = text;
  display->SetCoinTossText(show);
}
void LiveMatchPresentation::SetScoreboardPanel(bool on) {
  if (display) display->SetScoreboardPanel(on);
}
void LiveMatchPresentation::UpdateScores(int home, int away) {
  if (display) display->UpdateScores(home, away);
}
void LiveMatchPresentation::UpdateQuarter(const std::string& label) {
  if (display) display->UpdateQuarter(label);
}
void LiveMatchPresentation::UpdateGameClock(float seconds) {
  if (display) display->UpdateGameClock(seconds);
}
// A text without digits parses to -1, which is raised to 0 here.
void LiveMatchPresentation::UpdatePlayClock(const std::string& text) {
  if (display) display->UpdatePlayClock(std::max(0, ClockTextSeconds(text)));
}
void LiveMatchPresentation::UpdateCurrentDown(int down) {
  if (display) display->UpdateCurrentDown(down);
}
void LiveMatchPresentation::UpdatePlaySelectionTimer(const std::string& text) {
  if (display) display->UpdatePlaySelectionTimer(std::max(0, ClockTextSeconds(text)));
}
void LiveMatchPresentation::SetPlaySelectTimer(bool on) {
  if (display) display->SetPlaySelectTimer(on);
}
void LiveMatchPresentation::SetOffensePlaySelectPanel(bool on) {
  if (display) display->SetOffensePlaySelectPanel(on);
}
void LiveMatchPresentation::SetDefensePlaySelectPanel(bool on) {
  if (display) display->SetDefensePlaySelectPanel(on);
}
void LiveMatchPresentation::UpdatePosessionIndicator(bool homeHasBall) {
  if (display) display->UpdatePosessionIndicator(homeHasBall);
}
void LiveMatchPresentation::SetKickPowerBar(bool on) {
  if (display) display->SetKickPowerBar(on);
}
void LiveMatchPresentation::SetKickDirectionMeter(bool on) {
  if (display) display->SetKickDirectionMeter(on);
}
void LiveMatchPresentation::SetMobileControls(bool on) {
  if (display) display->SetMobileControls(on);
}
void LiveMatchPresentation::SetOSI(bool on) {
  if (display) display->SetOSI(nullptr, on);
}
void LiveMatchPresentation::SetVSScreenPanel(bool on) {
  if (display) display->SetVSScreenPanel(on);
}
// The display takes the teams by reference, so the call is dropped unless both pointers are set.
void LiveMatchPresentation::SetGameOverScreen(const Team* home, int homeScore, const Team* away, int awayScore) {
  if (display && home && away) display->SetGameOverScreen(*home, homeScore, *away, awayScore);
}
void LiveMatchPresentation::UpdateWeather(int windSpeed, int windDirection) {
  if (display) display->UpdateWeather(windSpeed, windDirection);
}
void LiveMatchPresentation::X_FlipOffensePlaySelectImages(bool flip) {
  if (display) display->X_FlipOffensePlaySelectImages(flip);
}
void LiveMatchPresentation::X_FlipDefensePlaySelectImages(bool flip) {
  if (display) display->X_FlipDefensePlaySelectImages(flip);
}
// The base version runs even when no cameras are connected.
void LiveMatchPresentation::ShowAnimCam(bool on) {
  MatchPresentation::ShowAnimCam(on);
  if (cameras) cameras->ShowAnimCam(on);
}
void LiveMatchPresentation::SetKickCam() {
  if (cameras) cameras->SetKickCam();
}
// The name is resolved through the findTarget callback; with no callback, or a name it does not
// find, the camera keeps its present target.
void LiveMatchPresentation::SetBallCam(std::string_view target) {
  if (cameras && findTarget)
    if (GameObject* o = findTarget(target)) cameras->SetBallCam(o);
}
void LiveMatchPresentation::ConnectAudio(MatchScene& scene, AudioManager* audioManager, FXManager* effectsManager) {
  audio = audioManager;
  effects = effectsManager;
  scene.context().audio = audioManager;
  scene.context().effects = effectsManager;
  if (!audioManager || !scene.referee) return;
  GameObject* referee = scene.referee->gameObject();
  // A source already on the referee's object is reused, so connecting again does not add a second
  // one.
  AudioSource* source = referee->GetComponent<AudioSource>();
  if (!source) source = referee->AddComponent<AudioSource>();
  source->output = audioManager->Group("Music");
  musicSource = source;
}
AudioSource* LiveMatchPresentation::MusicSource() const {
  if (AudioSource* source = musicSource.Get()) return source;
  return audio ? audio->gameMusicAudioSource.Get() : nullptr;  // no referee source wired
}
void LiveMatchPresentation::PlayMusic(std::string_view clip) {
  if (AudioSource* source = MusicSource(); source && audio) audio->PlayMusic(*source, clip);
}
void LiveMatchPresentation::StopMusic() {
  if (AudioSource* source = MusicSource()) source->Stop();
}
// Returns the address of the clip field, not the clip, so the field itself may still be empty.
// Null means no audio, without a warning, or an unknown name, with one.
AudioClipPtr* LiveMatchPresentation::Clip(std::string_view clip) const {
  if (!audio) return nullptr;
  AudioClipPtr* c = audio->ClipField(clip);
  if (!c) LogWarning("KX: no clip field \"" + std::string(clip) + "\"");
  return c;
}
void LiveMatchPresentation::PlayClip(std::string_view clip) {
  // A non-null result also proves that audio is set, so it is not tested again.
  if (AudioClipPtr* c = Clip(clip)) audio->PlayOnce(*c);
}
void LiveMatchPresentation::StopGenericAudio() {
  if (AudioSource* source = audio ? audio->genericAudioSource.Get() : nullptr) source->Stop();
}
void LiveMatchPresentation::PlayGenericClip(std::string_view clip) {
  AudioClipPtr* c = Clip(clip);
  AudioSource* source = audio ? audio->genericAudioSource.Get() : nullptr;
  // Everything is checked before the source is touched, so a missing clip leaves its current sound
  // alone.
  if (!c || !*c || !source) return;
  source->clip = *c;
  source->loop = false;
  source->Play();
}
void LiveMatchPresentation::PlayRefereeClip(std::string_view clip) {
  AudioClipPtr* c = Clip(clip);
  if (AudioSource* source = MusicSource(); source && c) source->PlayOneShot(*c);
}
bool LiveMatchPresentation::StartWeatherEffect(int index) {
  if (!effects) return false;
  return effects->StartWeatherEffect(index);
}
void LiveMatchPresentation::StopWeatherEffect(int index) {
  if (effects) effects->StopWeatherEffect(index);
}

}  // namespace kx
