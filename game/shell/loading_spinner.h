#pragma once
// The spinner overlay shown while something loads: a panel with an image that steps through
// a list of pictures. Reached through the static Open/Close; the newest spinner to wake is the
// one they drive.
#include <vector>

#include "engine/core/singleton.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphics.h"

namespace kx {

class Loading : public Singleton<Loading, SingletonPolicy::TakeNewest> {
 public:
  GameObject* _elements = nullptr;  ///< the panel shown while active
  ui::Image* _image = nullptr;      ///< shows the current picture
  float _speed = 0.01f;             ///< seconds per picture
  std::vector<SpritePtr> _sprites;  ///< the pictures, in order
  bool active = false;
  float _timer = 0;
  int _index = 0;

  /// Shows the spinner in front of its sibling objects, from the first picture.
  static void Open();
  static void Close();
  /// The spinner's `active`; false when there is none.
  static bool isActive();

 protected:
  void Update() override;
};

/// Marks the loading overlay in scenes; no behaviour of its own.
class UI_Loading : public Component {};

}  // namespace kx
