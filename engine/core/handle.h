#pragma once
// Engine objects and generation-checked weak handles to them. A handle to a destroyed object
// reads as empty from the moment Destroy is called, never as a dangling pointer.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kx {

class Engine;

/// Base of every engine object (game objects and components). Not copyable.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// True once Destroy was called on this object (it is deleted at the end of the frame).
  bool destroyed() const { return destroyed_; }
  std::uint32_t handleIndex() const { return index_; }
  std::uint32_t handleGeneration() const { return generation_; }

 protected:
  friend class Engine;
  /// Marks the object gone: every handle to it reads empty from now on.
  void MarkDestroyed();

 private:
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
  bool destroyed_ = false;
};

namespace detail {
/// One entry of the handle table: the object in it now and the generation handles must match.
struct HandleSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
/// The handle table as it stands (it moves when it grows); read inline by every handle.
struct HandleTable {
  HandleSlot* slots = nullptr;
  std::uint32_t size = 0;
};
extern HandleTable g_handles;
/// The live object in slot `index` when its generation still matches, else null.
inline Object* LookupHandle(std::uint32_t index, std::uint32_t generation) {
  // Slot 0 is never handed out and keeps generation 0 unused, so a zero handle finds nothing.
  if (index >= g_handles.size) return nullptr;
  const HandleSlot& s = g_handles.slots[index];
  return s.generation == generation ? s.object : nullptr;
}
/// Number of live handle slots (for leak tests).
std::size_t LiveHandleCount();
}  // namespace detail

/// Weak reference to an Object (or to an interface implemented by one). Copyable, cheap.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) { Assign(p); }
  template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Handle(const Handle<U>& o) : index_(o.index_), generation_(o.generation_) {}

  /// The object, or null when it was destroyed or never set.
  T* Get() const {
    Object* o = detail::LookupHandle(index_, generation_);
    if (!o) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(o);
    else return dynamic_cast<T*>(o);
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void reset() { index_ = generation_ = 0; }
  /// True when this handle was taken from `p` (even if `p` is destroyed by now).
  bool Refers(const T* p) const {
    if (!p) return index_ == 0 && generation_ == 0;
    const Object* o = AsObject(p);
    return o && o->handleIndex() == index_ && o->handleGeneration() == generation_;
  }
  friend bool operator==(const Handle& a, const Handle& b) {
    return a.index_ == b.index_ && a.generation_ == b.generation_;
  }

 private:
  template <class U>
  friend class Handle;
  static const Object* AsObject(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>) return p;
    else return dynamic_cast<const Object*>(p);
  }
  void Assign(T* p) {
    const Object* o = p ? AsObject(p) : nullptr;
    if (!o) {
      index_ = generation_ = 0;
      return;
    }
    index_ = o->handleIndex();
    generation_ = o->handleGeneration();
  }
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace kx
