/*
 * Shows or hides one shared busy indicator and steps its picture through a list of sprites while
 * it is open. The static calls act on the current instance and do nothing without one.
 */
#include "game/shell/loading_spinner.h"

#include "engine/core/engine.h"

namespace kx {

void Loading::Open() {
  Loading* self = instance();
  if (!self) return;
  self->_index = 0;
  self->active = true;
  Transform& t = self->transform();
  if (t.parent()) t.SetSiblingIndex(static_cast<int>(t.parent()->childCount()) - 1);
  if (self->_elements) self->_elements->SetActive(true);
}

void Loading::Close() {
  Loading* self = instance();
  if (!self) return;
  self->active = false;
  if (self->_elements) self->_elements->SetActive(false);
}

bool Loading::isActive() {
  Loading* self = instance();
  return self && self->active;
}

void Loading::Update() {
  if (!active || !_image) return;
  // Time is added only on frames that do not step, so a step comes on the update after _timer
  // reaches _speed, and any excess is dropped.
  if (_timer >= _speed) {
    _timer = 0;
    if (_sprites.empty()) return;  // nothing to step through
    _index = (_index + 1) % static_cast<int>(_sprites.size());
    _image->sprite = _sprites[static_cast<std::size_t>(_index)];
  } else {
    _timer += engine().time().deltaTime;
  }
}

}  // namespace kx
