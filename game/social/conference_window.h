#pragma once
// The main menu's conference window: a create-or-join view and a conference view (name,
// member rows, applicant rows, a chat line list local to the window), with the rows' accept
// and remove buttons. The requests are the ConferenceManager's.
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/backend/social_links.h"

namespace kx {

class ConferenceUIManager : public Component, public ConferenceDisplay {
 public:
  Handle<GameObject> window;  ///< the whole window as shown, scaled and hidden
  Handle<GameObject> createOrJoinWindow, conferenceViewWindow;
  Handle<ui::Button> createConferenceBtn, joinConferenceBtn;
  Handle<ui::Text> conferenceNameText;
  Handle<GameObject> chatViewParent;
  ui::Template chatLineTemplate;  ///< children "Name" (drawn green) and "Message"
  Handle<GameObject> memberViewParent;
  ui::Template memberRowTemplate;  ///< a GroupMemberListObject row
  Handle<GameObject> applicationViewParent;
  ui::Template applicantRowTemplate;  ///< a GroupApplicantListObject row
  int32_t chatInputCharacterLimit = 120;
  std::string startColorTagUN = "<color=#00FF08><b>";
  std::string endColorTag = "</b></color>";
  std::vector<Handle<GameObject>> memberObjs, appObjs;

  /// Shows the window in the view that fits `BackEndLogin::isInConf`, popping in.
  void Init() override;
  /// Lists the player's conferences (so an accepted application shows), then Init.
  void Open();
  void EnableConferenceView();
  void EnableJoinCreate();
  void SetConferenceName(const std::string& val);
  void OnClickJoinConfBtn();
  void OnClickCreateConfBtn();
  /// Asks for confirmation, then leaves the conference.
  void OnClickLeaveGroup();
  void LeaveGroup();
  void ListGroupMembers();
  void ListGroupApplications();
  /// A chat line with the player's name above `val`; nothing is sent.
  void SubmitChatEntry(const std::string& val);
  /// The current profile's display name.
  std::string GetUsername() const;
  /// Pops the window out; it hides when the tween completes and its rows go.
  void CloseWindow() override;
  void OnCompleteTween();
  void Refresh() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ClearRows();
};

/// An applicant's row: the accept button shows for administrators.
class GroupApplicantListObject : public Component {
 public:
  Handle<ui::Text> memberNameTxt;
  std::string memberID;
  Handle<ui::Button> acceptMemberBtn;

  void SetUpBtn(const std::string& id, bool showAcceptBtn);
  void OnClickAcceptMember();
};

/// A member's row: the remove button shows for administrators, never on the player's own row.
class GroupMemberListObject : public Component {
 public:
  Handle<ui::Text> memberNameTxt, memberRoleTxt;
  std::string memberID;
  Handle<ui::Button> kickMemberBtn;

  void SetUpBtn(const std::string& role, const std::string& id, bool showKicBtn);
  void OnClickKickMember();
};

}  // namespace kx
