#include "game/match/animator_adapter.h"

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
  AnimatorRuntime* r_;
};
}  // namespace

std::unique_ptr<PlayerAnimator> MakeRuntimeAnimator(AnimatorRuntime& runtime) {
  return std::make_unique<RuntimeAnimator>(runtime);
}

}  // namespace kx
