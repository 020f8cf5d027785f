/*
 * Builds match players for screen tests behind a private Impl, so callers need only a forward
 * declaration of StateManager. The players of one instance share one context, recording referee,
 * recording display and team, so Steer and SetInPlay act on state common to them.
 */
#include "screen_players.h"

#include "match_fixture.h"

namespace kx::test {

struct ScreenPlayers::Impl {
  Engine* engine;
  MatchContext ctx;
  RecordingReferee ref;
  RecordingDisplay display;
  Team team;
};

ScreenPlayers::ScreenPlayers(Engine& engine) : impl_(std::make_unique<Impl>()) {
  impl_->engine = &engine;
  impl_->ctx.referee = &impl_->ref;
  impl_->ctx.display = &impl_->display;
}

ScreenPlayers::~ScreenPlayers() = default;

// Position and team are in place before Init runs.
StateManager* ScreenPlayers::Add(GameObject* o, Vec2 at) {
  o->transform().localPosition = {at.x, at.y, 0};
  auto* sm = o->AddComponent<StateManager>(impl_->ctx);
  sm->team = &impl_->team;
  sm->Init();
  return sm;
}

void ScreenPlayers::Move(StateManager* p, Vec2 world) { p->SetWorldPosition(world); }

void ScreenPlayers::Steer(StateManager* p, bool inPlay) {
  impl_->ref.currentControlledDefender = p;
  impl_->ref.inPlay = inPlay;
}

void ScreenPlayers::SetInPlay(bool inPlay) { impl_->ref.inPlay = inPlay; }

// This refers to the live list, so later calls show up in it.
const std::vector<std::pair<StateManager*, bool>>& ScreenPlayers::OsiCalls() const { return impl_->display.calls; }

}  // namespace kx::test
