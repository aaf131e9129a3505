#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine/detail/runtime_impl.h"

namespace platform::engine {

namespace {
Vector3 DivideScale(Vector3 v, Vector3 s) {
  auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}
// Turns by q after the local rotation (Self) or before the world one (World).
void RotateBy(Transform& t, Quaternion q, Space relativeTo) {
  if (relativeTo == Space::Self)
    t.SetLocalRotation((t.localRotation() * q).normalized());
  else
    t.SetRotation(q * t.rotation());
}
}  // namespace

std::vector<Transform*>& Transform::Siblings() const {
  if (parent_) return parent_->children_;
  return runtime().impl_->roots[gameObject().sceneHandle_];
}

void Transform::SetSceneHandle(int handle) {
  gameObject().sceneHandle_ = handle;
  for (Transform* c : children_) c->SetSceneHandle(handle);
}

// Not written into itself: a call per seen child (few are) keeps the common
// walk (an object with one watcher and unseen children) short. The watchers
// are told here, without a call of their own: a seen transform mostly has
// one (a collider reading its version), which mostly has a list with room
// to be put on, so the common move calls nothing and saves no register;
// the rest, in the same order, is TellOthers.
[[gnu::noinline]] void Transform::WorldChangedBelow() {
  worldSeen_ = false;
  ++worldVersion_;
  TransformWatcher* w = watchers_;
  for (; w; w = w->nextWatcher_) {
    WatcherList* list = w->list_;
    if (list == nullptr) [[unlikely]]
      break;
    if (!w->listed_ && !list->AddWithinRoom(*w)) [[unlikely]]
      break;
  }
  if (w != nullptr || seenBelow_) [[unlikely]]
    TellOthers(w);
}

[[gnu::noinline]] void Transform::TellOthers(TransformWatcher* from) {
  for (TransformWatcher* w = from; w; w = w->nextWatcher_) {
    if (WatcherList* list = w->list_) {
      if (!w->listed_) list->Add(*w);
    } else {
      w->WorldMoved();
    }
  }
  // Cleared first: a watcher called below may read a child again.
  if (!seenBelow_) return;
  seenBelow_ = false;
  for (Transform* c : children_) c->WorldChanged();
}

// The list's growth, out of the way of the additions that only write.
[[gnu::noinline]] void WatcherList::Grow(TransformWatcher& watcher) {
  items_.resize(std::max<size_t>(16, items_.size() * 2));
  room_ = items_.size();
  items_[count_++] = &watcher;
}

void WatcherList::Remove(TransformWatcher& watcher) {
  if (!watcher.listed_) return;
  auto end = items_.begin() + static_cast<std::ptrdiff_t>(count_);
  count_ = static_cast<size_t>(std::remove(items_.begin(), end, &watcher) - items_.begin());
  watcher.listed_ = false;
}

TransformWatcher::~TransformWatcher() {
  if (watched_) watched_->Unwatch(*this);
}

Transform::~Transform() {
  for (TransformWatcher* w = watchers_; w; w = w->nextWatcher_) w->watched_ = nullptr;
}

void Transform::Watch(TransformWatcher& watcher) {
  if (watcher.watched_ == this) return;
  if (watcher.watched_) watcher.watched_->Unwatch(watcher);
  watcher.watched_ = this;
  watcher.nextWatcher_ = watchers_;
  watchers_ = &watcher;
}

void Transform::Unwatch(TransformWatcher& watcher) {
  if (watcher.watched_ != this) return;
  for (TransformWatcher** at = &watchers_; *at; at = &(*at)->nextWatcher_)
    if (*at == &watcher) {
      *at = watcher.nextWatcher_;
      break;
    }
  watcher.watched_ = nullptr;
  watcher.nextWatcher_ = nullptr;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  auto& s = Siblings();
  auto it = std::find(s.begin(), s.end(), this);
  return it == s.end() ? 0 : static_cast<int>(it - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& s = Siblings();
  auto it = std::find(s.begin(), s.end(), this);
  if (it == s.end()) return;
  s.erase(it);
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(Siblings().size())); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (!alive()) return;
  if (parent == parent_) return;
  if (parent && (!parent->alive() || parent->IsChildOf(*this))) {
    platform::log::Error("engine: cannot parent \"{}\" under \"{}\" (itself, a descendant or destroyed)",
                         name(), parent->name());
    return;
  }
  if (parent && &parent->runtime() != &runtime()) {
    platform::log::Error("engine: cannot parent \"{}\" under an object of another Runtime", name());
    return;
  }
  Vector3 worldPosition = position();
  Quaternion worldRotation = rotation();
  Vector3 worldScale = lossyScale();

  // A transform sits once in its list; the search starts at the end, where
  // the objects made or moved last (most of those parented again) are, and
  // the scene's root list is long.
  auto& old = Siblings();
  if (auto at = std::find(old.rbegin(), old.rend(), this); at != old.rend()) old.erase(std::next(at).base());
  parent_ = parent;
  ++basisVersion_;
  if (parent) {
    parent->children_.push_back(this);
    if (gameObject().sceneHandle_ != parent->gameObject().sceneHandle_)
      SetSceneHandle(parent->gameObject().sceneHandle_);
  } else {
    runtime().impl_->roots[gameObject().sceneHandle_].push_back(this);
  }

  WorldChanged();
  if (worldPositionStays) {
    SetRotation(worldRotation);
    SetLocalScale(parent ? DivideScale(worldScale, parent->lossyScale()) : worldScale);
    SetPosition(worldPosition);
  }

  GameObject& go = gameObject();
  bool active = go.activeSelf() && (!parent || parent->gameObject().activeInHierarchy());
  runtime().impl_->SetHierarchyActive(go, active);
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  Vector3 local = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
  return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 w) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(w) : w;
  return DivideScale(Quaternion::Inverse(localRotation_) * (p - localPosition_), localScale_);
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quaternion q) {
  SetLocalRotation((parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized());
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::Translate(Vector3 t, Space relativeTo) {
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(t) : t));
}

void Transform::Rotate(Vector3 euler, Space relativeTo) { RotateBy(*this, Quaternion::Euler(euler), relativeTo); }

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
  RotateBy(*this, Quaternion::AngleAxis(degrees, axis), relativeTo);
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 dir = worldPoint - position();
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

}  // namespace platform::engine
