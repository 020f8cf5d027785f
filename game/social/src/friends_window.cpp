/*
 * Fills the friends list and passes the rows' actions on to BackEndLogin. Initialize empties the
 * row area and starts a request, and AddFriendRow then adds one row per call. A row keeps no id:
 * its shown name is what a removal or challenge is sent with.
 */
#include "game/social/friends_window.h"

#include "engine/core/log.h"
#include "engine/ui/controls.h"
#include "game/backend/backend_login.h"

namespace kx {

bool FriendsManager::BeforeAwake() {
  // The first copy stays. A later one returns before touching `instance_` or the link, so both
  // keep pointing at the first.
  if (FriendsManager* current = instance_.Get(); current && current != this) {
    Destroy(this);  // the component only: the object keeps its other parts
    return false;
  }
  instance_ = this;
  SocialLinks::Get().friends = this;
  return true;
}

void FriendsManager::OnDestroy() {
  if (instance_.Refers(this)) instance_.reset();
  if (SocialLinks::Get().friends == this) SocialLinks::Get().friends = nullptr;
}

void FriendsManager::Initialize() {
  if (GameObject* parent = friendsContentParent.Get()) {
    Transform& t = parent->transform();
    // Walks from the last child to the first, so the indices still to visit stay valid even if a
    // destroyed child leaves the parent at once.
    for (int i = static_cast<int>(t.childCount()) - 1; i >= 0; --i) Destroy(&t.GetChild(i)->gameObject());
  }
  if (BackEndLogin* backend = BackEndLogin::instance()) backend->StartFriendsListCycle();
}

void FriendsManager::AddFriendRow(const backend::FriendInfo& friendInfo) {
  GameObject* row = ui::Instantiate(friendRowTemplate, friendsContentParent.Get());
  if (!row) return;
  if (auto* t = ui::FindChild<ui::Text>(row, "FriendName")) t->text = friendInfo.titleDisplayName;
}

std::string FriendListObject::Name() const {
  const ui::Text* t = friendNameTextObject.Get();
  return t ? t->text : std::string();
}

void FriendListObject::DeleteFriend() {
  const std::string name = Name();
  if (name.empty()) return;
  if (BackEndLogin* backend = BackEndLogin::instance()) backend->SubmitFriendRemovalRequest(name);
}

void FriendListObject::ChallengeFriend() {
  const std::string name = Name();
  if (name.empty()) return;
  if (BackEndLogin* backend = BackEndLogin::instance()) backend->InitFriendDataFileRequest(name);
}

}  // namespace kx
