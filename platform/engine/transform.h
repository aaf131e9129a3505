// Placement of a game object: local position, rotation and scale relative to
// its parent, composed through the parent chain into world values (full
// translate-rotate-scale composition for points). Children keep their order;
// the sibling index is the position among the parent's children (or among the
// scene's root objects for a root).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/component.h"

namespace platform::engine {

enum class Space { World, Self };

class Transform;
class TransformWatcher;

// Watchers put aside at a change instead of being called (see
// TransformWatcher::ListOnChange), each once until its owner takes them all:
// whoever keeps many watchers (the physics world) goes through those that
// changed when it needs to, and a move costs no call.
class WatcherList {
 public:
  size_t size() const { return count_; }
  TransformWatcher* operator[](size_t i) const { return items_[i]; }
  // Puts it on the list, once until taken off (Take or Remove).
  inline void Add(TransformWatcher& watcher);
  // The same when the list has room for it without growing; whether it did.
  inline bool AddWithinRoom(TransformWatcher& watcher);
  // Calls f with each one on the list, in the order they came, and empties
  // it; each may be put on it again from then on (f must not do so).
  template <class F>
  void Take(F&& f);
  // Takes it off the list, if it is on it.
  void Remove(TransformWatcher& watcher);

 private:
  void Grow(TransformWatcher& watcher);
  // The first count_ are on the list (it keeps its room, so an addition
  // mostly writes one entry); room_ is items_.size(), kept apart so that
  // an addition reads one number for it.
  std::vector<TransformWatcher*> items_;
  size_t count_ = 0;
  size_t room_ = 0;
};

// Told when the world placement of the transform it watches may have changed
// (see Transform::Watch). Kept by whoever caches values derived from it and
// wants to hear of a change instead of comparing versions on every use.
class TransformWatcher {
 public:
  TransformWatcher() = default;
  TransformWatcher(const TransformWatcher&) = delete;
  TransformWatcher& operator=(const TransformWatcher&) = delete;
  // The transform watched, null when none (or it is gone).
  Transform* watched() const { return watched_; }
  // Whether it waits on a list (see ListOnChange).
  bool listed() const { return listed_; }

 protected:
  ~TransformWatcher();
  // Called at most once between two reads of the transform's WorldVersion:
  // the first change after a read tells, later ones find it unread. It must
  // not watch or unwatch a transform. Not called while it has a list.
  virtual void WorldMoved() = 0;
  // From now on a change puts it on `list` (once until taken off) instead
  // of calling WorldMoved; null to be called again. The list must outlive
  // the watcher's time on it.
  void ListOnChange(WatcherList* list) { list_ = list; }
  WatcherList* changeList() const { return list_; }
  // Puts it on its list now, as a change would (nothing without one).
  void PutOnList() {
    if (list_ && !listed_) list_->Add(*this);
  }

 private:
  friend class Transform;
  friend class WatcherList;
  Transform* watched_ = nullptr;
  TransformWatcher* nextWatcher_ = nullptr;
  WatcherList* list_ = nullptr;
  bool listed_ = false;
};

inline void WatcherList::Add(TransformWatcher& watcher) {
  watcher.listed_ = true;
  if (count_ < room_) [[likely]]
    items_[count_++] = &watcher;
  else
    Grow(watcher);
}

inline bool WatcherList::AddWithinRoom(TransformWatcher& watcher) {
  if (count_ == room_) return false;
  watcher.listed_ = true;
  items_[count_++] = &watcher;
  return true;
}

template <class F>
void WatcherList::Take(F&& f) {
  for (size_t i = 0; i < count_; ++i) {
    TransformWatcher& w = *items_[i];
    w.listed_ = false;
    f(w);
  }
  count_ = 0;
}

class Transform final : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform& root();
  // Moves this object under `parent` (null: to the root of its scene) as its
  // last child. With `worldPositionStays` the world position, rotation and
  // (as far as it can be expressed) scale are kept; otherwise the local values
  // are kept. Parenting to itself or to one of its own descendants is refused
  // (logged). The object takes its new parent's scene and active state.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Child at `index` (0-based), null when out of range.
  Transform* GetChild(int index) const;
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  int GetSiblingIndex() const;
  // Clamped to [0, sibling count - 1].
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Local values (relative to the parent).
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    WorldChanged();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    ++basisVersion_;
    WorldChanged();
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    ++basisVersion_;
    WorldChanged();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  // World values.
  Vector3 position() const;
  void SetPosition(Vector3 worldPosition);
  Quaternion rotation() const;
  void SetRotation(Quaternion worldRotation);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  void SetPositionAndRotation(Vector3 worldPosition, Quaternion worldRotation);
  // World scale, exact while no parent rotation mixes non-uniform scales.
  Vector3 lossyScale() const;

  // World axes of this object.
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  // Conversions between this object's local space and world space.
  Vector3 TransformPoint(Vector3 localPoint) const;
  Vector3 InverseTransformPoint(Vector3 worldPoint) const;
  Vector3 TransformDirection(Vector3 localDirection) const { return rotation() * localDirection; }
  Vector3 InverseTransformDirection(Vector3 worldDirection) const {
    return Quaternion::Inverse(rotation()) * worldDirection;
  }

  // Movement and rotation.
  void Translate(Vector3 translation, Space relativeTo = Space::Self);
  // Euler angles in degrees, applied about the local (Self) or world axes.
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  // Rotates about a world axis through a world point, moving the position too.
  void RotateAround(Vector3 worldPoint, Vector3 axis, float degrees);
  // Turns the forward axis towards a world point, the up axis as close to
  // `worldUp` as possible. Looking at its own position changes nothing.
  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

  // A number that changes whenever this object's world placement may have
  // changed since the last read (its local values, its parent or any
  // ancestor's). Whoever keeps values derived from the world placement (a
  // collider's world shape) keeps the number with them and recomputes when it
  // differs, instead of walking the parent chain on every use.
  uint64_t WorldVersion() const {
    for (const Transform* t = this; !t->worldSeen_;) {
      t->worldSeen_ = true;
      const Transform* p = t->parent_;
      if (p == nullptr) break;
      p->seenBelow_ = true;
      t = p;
    }
    return worldVersion_;
  }

  // The same for a root object (no parent), which has no chain to mark.
  uint64_t RootWorldVersion() const {
    worldSeen_ = true;
    return worldVersion_;
  }

  // A number that changes whenever its local rotation, its local scale or
  // its parent is set (not its local position): while it stays the same on
  // a root object, the object's world rotation and scale are as they were,
  // however it moved.
  uint32_t BasisVersion() const { return basisVersion_; }

  // Starts telling `watcher` of changes to this object's world placement
  // (leaving the transform it watched before). A watcher hears of a change
  // only once it or anyone has read WorldVersion since the last one, so it
  // reads the version whenever it derives its values.
  void Watch(TransformWatcher& watcher);
  // Stops telling it; nothing when it watches another transform or none.
  void Unwatch(TransformWatcher& watcher);

 private:
  friend class GameObject;
  friend class Runtime;
  friend class Object;
  // The list this object sits in: its parent's children or its scene's roots.
  std::vector<Transform*>& Siblings() const;
  void SetSceneHandle(int handle);

  // Called after anything that can move this object in the world: its own
  // local values or its parent. Cheap when nobody looked since the last one.
  void WorldChanged() {
    if (worldSeen_) WorldChangedBelow();
  }
  void WorldChangedBelow();
  // The rest of it, from the watcher `from` on: those to be called or whose
  // list has to grow, then the children.
  void TellOthers(TransformWatcher* from);

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // Whether WorldVersion was read since the last change. A seen object has
  // only seen ancestors, so a change stops going down at the first unseen
  // descendant: its subtree was already told.
  mutable bool worldSeen_ = false;
  // Whether a child was marked seen since the last change went down from
  // here: only then may one of them be seen, so a change of an object whose
  // children nobody read (an enemy's model) walks none of them.
  mutable bool seenBelow_ = false;
  uint32_t basisVersion_ = 0;
  uint64_t worldVersion_ = 0;
  TransformWatcher* watchers_ = nullptr;  // a list through nextWatcher_
};

}  // namespace platform::engine
