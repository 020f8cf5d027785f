/*
 * Puts two kinds of animator behind the one PlayerAnimator interface, so callers drive either with
 * the same calls. Each wrapper only forwards and does not own its animator.
 */
#include "game/match/animator_adapter.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_runtime.h"

namespace kx {

namespace {
class RuntimeAnimator final : public PlayerAnimator {
 public:
  explicit RuntimeAnimator(AnimatorRuntime& r) : r_(&r) {}
  void SetFloat(std::string_view name, float v) override { r_->SetFloat(name, v); }
  void SetBool(std::string_view name, bool v) override { r_->SetBool(name, v); }
  void Play(std::string_view state) override { r_->Play(state); }

 private:
  // A plain pointer, so the runtime must outlive this wrapper.
  AnimatorRuntime* r_;
};

class ComponentAnimator final : public PlayerAnimator {
 public:
  explicit ComponentAnimator(Animator& a) : a_(&a) {}
  void SetFloat(std::string_view name, float v) override {
    if (a_) a_->SetFloat(name, v);
  }
  void SetBool(std::string_view name, bool v) override {
    if (a_) a_->SetBool(name, v);
  }
  void Play(std::string_view state) override {
    if (a_) a_->Play(state);
  }

 private:
  // Tested before each call, so a call does nothing once the handle is empty.
  Handle<Animator> a_;
};
}  // namespace

std::unique_ptr<PlayerAnimator> MakeRuntimeAnimator(AnimatorRuntime& runtime) {
  return std::make_unique<RuntimeAnimator>(runtime);
}

std::unique_ptr<PlayerAnimator> FindObjectAnimator(GameObject& object) {
  Animator* a = object.GetComponent<Animator>();
  // No Animator gives a null result, which the caller must test for.
  if (!a) return nullptr;
  return std::make_unique<ComponentAnimator>(*a);
}

}  // namespace kx
