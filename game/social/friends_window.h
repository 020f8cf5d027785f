#pragma once
// The friends window's rows: `FriendsManager` owns the row area and lists the friends again
// when asked; each `FriendListObject` row removes or challenges its friend by display name.
#include <string>

#include "engine/core/handle.h"
#include "engine/ui/build.h"
#include "engine/ui/graphics.h"
#include "game/backend/social_links.h"

namespace kx {

class FriendsManager : public Component, public FriendsDisplay, public FriendRows {
 public:
  /// The live manager (the first copy; a later copy removes its own component).
  static FriendsManager* instance() { return instance_.Get(); }

  ui::Template friendRowTemplate;  ///< has a child text "FriendName" and the row's buttons
  Handle<GameObject> friendsContentParent;

  /// Destroys every row under the parent, then one friends-list request.
  void Initialize() override;
  FriendRows& Rows() override { return *this; }
  void AddFriendRow(const backend::FriendInfo& friendInfo) override;

 protected:
  bool BeforeAwake() override;
  void OnDestroy() override;

 private:
  static inline Handle<FriendsManager> instance_;
};

/// One friend's row.
class FriendListObject : public Component {
 public:
  Handle<ui::Text> friendNameTextObject;

  /// Removes every friend of the shown name (nothing for an empty name).
  void DeleteFriend();
  /// Challenges the friend of the shown name (nothing for an empty name).
  void ChallengeFriend();

 private:
  std::string Name() const;
};

}  // namespace kx
