#pragma once
// The clan window: the list of clans, a clan's profile with its members and join requests, and
// the form that creates or edits a clan. It sends the clan requests and gets their answers from
// the session's answer router.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/realtime/records.h"

namespace kx::realtime {

/// One clan in the list; selecting it opens the clan's profile.
class UI_ClanItem : public Component {
 public:
  Handle<ui::Text> _nameText, _trophiesText, _rankText;
  Handle<ui::Image> _background, _icon;
  Handle<ui::Button> _button;
  Data::Clan _clan;

  /// Shows the clan (its badge checked against `patterns`) and binds the row's button.
  void Initialize(const Data::Clan& clan, const std::vector<SpritePtr>& patterns);
};

/// One member in the clan profile.
class UI_ClanMember : public Component {
 public:
  Handle<ui::Button> _kickButton;
  Handle<ui::Text> _nameText, _trophiesText, _levelText, _rankText;
  Data::ClanMember _data;
  std::int64_t id() const { return _data.id; }

  /// Shows the member; the kick button shows when `viewerMayKick` and the member's rank value
  /// is below `viewerRank`, usable only while the member is in no war.
  void Initialize(const Data::ClanMember& member, bool viewerMayKick, std::int32_t viewerRank);
  /// The kick answer: 1 removes the row, anything else makes the button usable again.
  void KickResponse(std::int32_t result);
};

/// One join request in the clan profile's request panel.
class UI_ClanJoinRequest : public Component {
 public:
  Handle<ui::Button> _acceptButton, _rejectButton;
  Handle<ui::Text> _name, _trophies, _level;
  Data::JoinRequest _data;
  std::int64_t id() const { return _data.id; }
  /// The row whose answer is awaited.
  static inline Handle<UI_ClanJoinRequest> active;

  /// Shows the request; accept and reject are usable only when `viewerMayAnswer`.
  void Initialize(const Data::JoinRequest& request, bool viewerMayAnswer);
  /// The answer: 1 removes the row, anything else makes both buttons usable again.
  void Response(std::int32_t result);

 private:
  void Answer(bool accept);
};

/// The join rule's text ("Anyone Can Join", "Request Only", "Closed").
std::string JoinTypeText(Data::ClanJoinType type);
/// A member rank's text, or nothing for a value outside 0 to 2.
std::optional<std::string> RankText(std::int32_t rank);

class UI_Clan : public Singleton<UI_Clan, SingletonPolicy::TakeNewest> {
 public:
  // window
  Handle<GameObject> _elements, _profilePanel, _listPanel, _createPanel;
  Handle<ui::Button> _closeButton;
  // clan list
  ui::Template clanRowTemplate;
  Handle<GameObject> _clansParent;
  Handle<ui::Button> _createButton, _nextButton, _lastButton, _prevButton, _firstButton;
  Handle<ui::Text> _pageText;
  // create form
  Handle<ui::Button> _createConfirm, _createCancel;
  Handle<ui::Image> _createBackground, _createIcon;
  Handle<ui::InputField> _createName;
  Handle<ui::Text> _createJoinText, _createTrophiesText;
  Handle<ui::Button> _createJoinNext, _createJoinPrev, _createTrophiesNext, _createTrophiesPrev, _createPatternNext,
      _createPatternPrev;
  std::vector<Color> _backgroundColors, _patternColors;
  // clan profile
  Handle<ui::Button> _profileJoin, _profileLeave, _profileClans, _profileEdit, _profileJoinRequests, _profileRequestsClose;
  Handle<GameObject> _profileRequestsPanel;
  ui::Template requestRowTemplate;
  Handle<GameObject> _profileRequestGrid;
  Handle<ui::Text> _profileName;
  Handle<ui::Image> _profileBackground, _profileIcon;
  ui::Template memberRowTemplate;
  Handle<GameObject> _profileMembersGrid;
  std::vector<SpritePtr> patterns;

  // state
  std::vector<Handle<UI_ClanItem>> clanItems;
  bool editingProfile = false;
  std::optional<Data::Clan> profileClan;
  Data::Clan clanToSave;
  std::vector<Handle<UI_ClanJoinRequest>> requestItems;
  std::int32_t bgColorIndex = -1, patternColorIndex = -1;
  std::vector<Handle<UI_ClanMember>> clanMembers;

  bool isActive() const { return _active; }

  /// Shows the window and asks for the player's clan, or for the clan list without one.
  void Open();
  /// Hides the window and removes every row.
  void Close();
  /// `OPENCLAN` answer carrying a clan: the profile.
  void ClanOpen(Data::Clan clan);
  /// `GETCLANS` answer: the list.
  void ClansListOpen(const Data::ClansList& list);
  /// `CREATECLAN` answer: a toast; 1 also closes the window and brings the sync forward.
  void CreateResponse(std::int32_t result);
  /// `JOINREQUESTS` answer: the request panel, rows in the server's order.
  void OpenRequestsList(const std::vector<Data::JoinRequest>& requests);
  /// `KICKMEMBER` answer for the first row of that member.
  void kickResponse(std::int64_t memberID, std::int32_t result);

  void RequestsOpen();
  void CloseRequestsList();
  void Clans();
  void Join();
  void Leave();
  void Edit() { CreateOpen(true); }
  /// The form: a new clan, or (`edit`) the clan shown last.
  void CreateOpen(bool edit = false);
  void CreateConfirm();
  void CreateCancel() { Open(); }
  void CreateJoinNext();
  void CreateJoinPrev();
  void CreateTrophiesNext();
  void CreateTrophiesPrev();
  void CreatePatternNext();
  void CreatePatternPrev();
  void UpdateBGColor(bool increase);
  void UpdatePatternColor(bool increase);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ShowForm();
  void ClearRows();
  void ClearMembers();
  void ClearRequests();
  bool _active = false;
};

}  // namespace kx::realtime
