#include "engine/core/handle.h"

#include <vector>

namespace kx {
namespace {
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
// Slot 0 is never handed out, so a zero handle is always empty.
std::vector<Slot>& Slots() {
  static std::vector<Slot> slots(1);
  return slots;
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
  }
  slots[index_].object = this;
  generation_ = slots[index_].generation;
  ++g_live;
}

Object::~Object() { MarkDestroyed(); }

void Object::MarkDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  Slot& s = Slots()[index_];
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;
  FreeSlots().push_back(index_);
  --g_live;
}

namespace detail {
Object* LookupHandle(std::uint32_t index, std::uint32_t generation) {
  if (index == 0) return nullptr;
  const auto& slots = Slots();
  if (index >= slots.size()) return nullptr;
  const Slot& s = slots[index];
  return s.generation == generation ? s.object : nullptr;
}
std::size_t LiveHandleCount() { return g_live; }
}  // namespace detail

}  // namespace kx
