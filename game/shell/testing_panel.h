#pragma once
// Makers' tools, built only into developer builds (CMake option KX_DEVELOPER_TOOLS, off in
// the release preset): the test panel of the main menu, whose buttons raise match events,
// change the profile's counters and currencies and drive the season and recovery clocks, and
// the screenshot key (T), which writes the drawn screen as a picture into the data folder.
// Every panel action checks again that the signed-in account is a tester.
#include <filesystem>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/enums.h"

namespace kx {

class Input;
class MainMenuUIManager;
class ShellArt;

/// The test panel's actions; each does nothing (logged) unless the account is a tester.
class Testing : public Component {
 public:
  void ScoreTD();
  void GameOverEventFire();
  void ScoreFG();
  void GainInterception();
  void WinGame();
  void WinChampionshipGame();
  void AddDelayedWinEvent();
  void AddDelayedTDEvent();
  void FireDelayedEvents();
  void ResetChallengePass();
  void ClearChallengeData();
  void AddTrainingSlot();
  /// The team is rested: the last online match becomes the minimum date.
  void ResetRecoveryTime();
  /// Asks the backend for the server time.
  void GetTime();
  void Add100Trophies();
  /// 1,000 diamonds (the button's name says 100).
  void Add100Diamonds();
  void Add1000Credits();
  /// Season matches get quarters of a quarter minute.
  void SeasonModeTimer();
  /// A season match's result: 0 a loss, anything else a win.
  void AddSeasonModeGameResult(int value);
  /// A local notification now ("Test Now Title", "Test Now Text").
  void SendTestNotificiation();
  /// A local notification at the device's time now + 2 minutes ("Test Later Title", "Test Later Text").
  void SendDelayedTestNotification();

  /// The tester flag of the signed-in account, read now.
  static bool AllowedNow();
};

/// Writes the screen to <data folder>/<filepath>/<filename>.png (or .jpg) when T goes down,
/// at the end of that frame; the key is ignored while a text input has focus.
class ScreenShotter : public Component {
 public:
  std::string filepath;  ///< folder below the data folder; empty: the data folder itself
  ImageType imageType = ImageType::PNG;
  std::string filename = "KX_Screenshot";
  std::filesystem::path dataFolder;
  Input* input = nullptr;  ///< the keys read; the main input when null

  /// The file a screenshot is written to.
  std::filesystem::path TargetPath() const;
  /// Reads the drawn frame and writes it now; false (logged) when there is no frame or the
  /// file cannot be written.
  bool TakeScreenshot();

 protected:
  void Update() override;

 private:
  Routine CaptureAtEndOfFrame();
};

/// The test panel (hidden) under `layer`, opened by the menu's test button.
GameObject* BuildTestingPanel(const ShellArt& art, GameObject& layer, MainMenuUIManager& menu);

}  // namespace kx
