#pragma once
// The chat window: the global chat and the player's clan chat ("Conference"). While open it
// asks the server for new messages every chat period, keeps the newest rows of each tab and
// sends the player's messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/tween.h"
#include "game/core/date_time.h"
#include "game/realtime/records.h"

namespace kx::realtime {

/// One message row.
class UI_ChatItem : public Component {
 public:
  Handle<ui::Text> _nameText, _messageText, _timeText;
  Data::CharMessage _data;
  std::int64_t id() const { return _data.id; }

  /// Shows the message; a time text that is not a date-time shows `serverNow` instead.
  void Inirialize(const Data::CharMessage& message, DateTime serverNow);
};

/// The message's time text as a date-time (the game's form, the XML-schema form, or
/// "yyyy-mm-dd hh:mm:ss"), or nothing.
std::optional<DateTime> ReadChatTime(std::string_view text);

class UI_Chat : public Singleton<UI_Chat, SingletonPolicy::TakeNewest> {
 public:
  /// Periods a poll or a send may wait for its answer before the window stops waiting.
  static constexpr float kAnswerTimeoutPeriods = 3;

  Handle<GameObject> _elements, _panel;
  Handle<ui::Button> _buttonClose, _buttonSend, _buttonClan, _buttonGlobal;
  Handle<ui::InputField> _inputMessage;
  ui::Template messageRowTemplate;
  Handle<GameObject> _chatGridClan, _clanParent, _chatGridGlobal, _globalParent;
  Handle<ui::Text> _chatLabelText;

  std::vector<Handle<UI_ChatItem>> clanChats, globalChats;  ///< oldest first
  bool updating = false;                                    ///< a poll waits for its answer
  float timer = 0;                                          ///< seconds since the last poll
  Data::ChatType type = Data::ChatType::global;
  bool sending = false;  ///< a send waits for its answer

  bool isActive() const { return _active; }

  /// Shows the window on the clan tab (a player in a clan) or the global tab, and polls.
  void Open();
  void Close();
  void Clan();
  void Global();
  void Send();
  /// `GETCHATS` answer: messages each go to the tab of their own type; a message at or below
  /// the newest id already shown in its tab is dropped.
  void ChatSynced(const std::vector<Data::CharMessage>& messages);
  /// `SENDCHAT` answer (any result).
  void ChatSendResponse(std::int32_t result);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Poll();
  void ShowTab(Data::ChatType tab);
  void UnlockInput(bool clearText);
  bool _active = false;
  float pollWaited_ = 0, sendWaited_ = 0;
};

}  // namespace kx::realtime
