/*
 * Gives each live object a slot in one shared table, so that a handle can tell whether its object
 * still exists. Construction takes a freed slot or adds one; marking an object destroyed empties
 * the slot and raises its generation, so a reused slot no longer matches older handles.
 */
#include "engine/core/handle.h"

#include <vector>

namespace kx {
namespace detail {
HandleTable g_handles;
}  // namespace detail

namespace {
using detail::HandleSlot;
// Slot 0 is never handed out; its generation stays 1, so a zero handle (generation 0) is
// always empty.
std::vector<HandleSlot>& Slots() {
  static std::vector<HandleSlot> slots(1);
  return slots;
}
void Publish(std::vector<HandleSlot>& slots) {
  detail::g_handles.slots = slots.data();
  detail::g_handles.size = static_cast<std::uint32_t>(slots.size());
}
std::vector<std::uint32_t>& FreeSlots() {
  static std::vector<std::uint32_t> free;
  return free;
}
std::size_t g_live = 0;
}  // namespace

Object::Object() {
  auto& slots = Slots();
  auto& free = FreeSlots();
  if (!free.empty()) {
    index_ = free.back();
    free.pop_back();
  } else {
    index_ = static_cast<std::uint32_t>(slots.size());
    slots.push_back({});
    // Growing may move the vector's storage, which would leave the published pointer dangling.
    Publish(slots);
  }
  slots[index_].object = this;
  generation_ = slots[index_].generation;
  ++g_live;
}

Object::~Object() { MarkDestroyed(); }

void Object::MarkDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  HandleSlot& s = Slots()[index_];
  s.object = nullptr;
  // Skips 0 on wrap-around, as that generation means an empty handle.
  if (++s.generation == 0) s.generation = 1;
  FreeSlots().push_back(index_);
  --g_live;
}

namespace detail {
std::size_t LiveHandleCount() { return g_live; }
}  // namespace detail

}  // namespace kx
