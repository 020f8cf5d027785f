#pragma once
// The Animator component: runs an animator controller once per frame (after every other
// component's Update) and shows the current frame on its object's sprite renderer.
#include <string>
#include <string_view>

#include "engine/anim/animator_runtime.h"
#include "engine/core/object.h"

namespace kx {

class Animator : public Component {
 public:
  float speed = 1.f;  ///< playback rate multiplier (0 pauses)

  /// Uses `controller` (not owned; null: none); parameters reset, the default state starts.
  void SetController(const AnimatorController* controller);
  const AnimatorController* controller() const { return runtime_.Controller(); }

  void SetBool(std::string_view name, bool value) { runtime_.SetBool(name, value); }
  bool GetBool(std::string_view name) const { return runtime_.GetBool(name); }
  void SetFloat(std::string_view name, float value) { runtime_.SetFloat(name, value); }
  float GetFloat(std::string_view name) const { return runtime_.GetFloat(name); }
  void SetInteger(std::string_view name, int value) { runtime_.SetInteger(name, value); }
  int GetInteger(std::string_view name) const { return runtime_.GetInteger(name); }
  void SetTrigger(std::string_view name) { runtime_.SetTrigger(name); }
  void ResetTrigger(std::string_view name) { runtime_.ResetTrigger(name); }

  /// Jumps to the named state now (its first frame shows at once); false when there is none.
  bool Play(std::string_view state, float normalizedTime = 0.f);
  const std::string& CurrentState() const { return runtime_.CurrentState(); }
  /// The state the last successful Play asked for.
  const std::string& LastPlayed() const { return runtime_.LastPlayed(); }
  const AnimatorRuntime& runtime() const { return runtime_; }

  /// After every other component's Update, before LateUpdate.
  int ExecutionOrder() const override { return 10000; }

 protected:
  void Update() override;

 private:
  void ShowFrame();
  AnimatorRuntime runtime_;
};

}  // namespace kx
