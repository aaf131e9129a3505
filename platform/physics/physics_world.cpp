#include "platform/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace platform::physics {

// ---- colliders ----

Collider::~Collider() { Leave(); }

bool Collider::IsLive() const { return world_ != nullptr && isActiveAndEnabled(); }

int Collider::layer() const { return gameObject().layer; }

uint32_t Collider::layerBit() const {
  int l = layer();
  return l >= 0 && l < 32 ? (1u << l) : 0u;
}

void Collider::Awake() { PhysicsWorld::Join(*this); }

void Collider::OnEnable() {
  if (world_) world_->Enabled(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Disabled(*this);
}

void Collider::OnDestroy() { Leave(); }

void Collider::Leave() {
  if (world_) world_->Remove(*this);
}

namespace {
// By their bits: the kept shape stands for exactly what would be computed
// now (0 and -0 differ, a NaN is the same NaN).
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool Same(const Vector3& a, const Vector3& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }
}  // namespace

// The check is kept apart from the recomputation so that it inlines into
// the fixed step's loop over every collider; the recomputation is the rare
// case (most colliders never move).
const Sphere& SphereCollider::WorldSphere() const {
  if (transform().WorldVersion() == worldVersion_ && Same(centre, worldCentre_) && Same(radius, worldRadius_))
    return world_;
  return RecomputeWorldSphere();
}

[[gnu::noinline]] const Sphere& SphereCollider::RecomputeWorldSphere() const {
  const engine::Transform& t = transform();
  const uint64_t version = t.WorldVersion();
  Vector3 s = t.lossyScale();
  float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  world_ = {t.TransformPoint(centre), std::fabs(radius) * k};
  worldVersion_ = version;
  worldCentre_ = centre;
  worldRadius_ = radius;
  return world_;
}

const Box& BoxCollider::WorldBox() const {
  if (transform().WorldVersion() == worldVersion_ && Same(centre, worldCentre_) && Same(size, worldSize_))
    return world_;
  return RecomputeWorldBox();
}

[[gnu::noinline]] const Box& BoxCollider::RecomputeWorldBox() const {
  const engine::Transform& t = transform();
  const uint64_t version = t.WorldVersion();
  Vector3 s = t.lossyScale();
  Vector3 half{std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
  world_ = {t.TransformPoint(centre), half, t.rotation()};
  worldReach_ = half.magnitude();
  worldVersion_ = version;
  worldCentre_ = centre;
  worldSize_ = size;
  return world_;
}

// ---- world life ----

PhysicsWorld::PhysicsWorld(engine::Runtime& runtime) : runtime_(runtime) {
  hookId_ = runtime_.AddFrameHook(engine::FramePhase::FixedStep, [this] { FixedStep(); });
}

PhysicsWorld::~PhysicsWorld() {
  runtime_.RemoveFrameHook(hookId_);
  if (runtime_.GetSlot<PhysicsWorld>() == this) runtime_.SetSlot<PhysicsWorld>(nullptr);
  for (Collider* c : colliders_) c->world_ = nullptr;
}

// The world lives in a slot of its Runtime: one per Runtime, found without a lock.
PhysicsWorld* PhysicsWorld::Find(engine::Runtime& runtime) { return runtime.GetSlot<PhysicsWorld>(); }

PhysicsWorld& PhysicsWorld::Join(Collider& collider) {
  engine::Runtime& runtime = collider.runtime();
  PhysicsWorld* w = Find(runtime);
  if (w == nullptr) {
    w = new PhysicsWorld(runtime);
    runtime.SetSlot<PhysicsWorld>(w);
  }
  collider.world_ = w;
  collider.sequence_ = w->nextSequence_++;
  w->colliders_.push_back(&collider);
  return *w;
}

namespace {
bool EarlierJoined(const Collider* a, const Collider* b) { return a->sequence() < b->sequence(); }
}  // namespace

void PhysicsWorld::Enabled(Collider& collider) {
  auto at = std::lower_bound(enabled_.begin(), enabled_.end(), &collider, EarlierJoined);
  if (at == enabled_.end() || *at != &collider) enabled_.insert(at, &collider);
}

void PhysicsWorld::Disabled(Collider& collider) {
  auto at = std::lower_bound(enabled_.begin(), enabled_.end(), &collider, EarlierJoined);
  if (at != enabled_.end() && *at == &collider) enabled_.erase(at);
  for (const Pair& p : pairs_)
    if (p.a == &collider || p.b == &collider) pendingExits_.push_back(p);
  std::erase_if(pairs_, [&](const Pair& p) { return p.a == &collider || p.b == &collider; });
}

void PhysicsWorld::Remove(Collider& collider) {
  // The exits of a collider that goes are delivered now, while both sides
  // still exist; listeners may change other colliders meanwhile, so the pairs
  // are taken out of the lists first.
  std::vector<Pair> exits;
  auto involves = [&](const Pair& p) { return p.a == &collider || p.b == &collider; };
  for (const Pair& p : pendingExits_)
    if (involves(p)) exits.push_back(p);
  for (const Pair& p : pairs_)
    if (involves(p)) exits.push_back(p);
  std::erase_if(pendingExits_, involves);
  std::erase_if(pairs_, involves);
  std::erase(colliders_, &collider);
  std::erase(enabled_, &collider);
  std::erase(sweepOrder_, &collider);
  collider.world_ = nullptr;
  for (const Pair& p : exits) Deliver(EventKind::Exit, p, false);
  if (colliders_.empty()) delete this;
}

// ---- queries ----

namespace {
bool Matches(const Collider& c, int layerMask) {
  return (static_cast<uint32_t>(layerMask) & c.layerBit()) != 0 && c.IsLive();
}
}  // namespace

template <class Test>
int PhysicsWorld::Overlap(int layerMask, std::span<Collider*> results, Test&& test) const {
  // Every live collider is among the enabled ones, in the same order.
  size_t n = 0;
  for (Collider* c : enabled_) {
    if (n == results.size()) break;
    if (!Matches(*c, layerMask)) continue;
    bool hit = c->shape() == ColliderShape::Sphere ? test(static_cast<SphereCollider*>(c)->WorldSphere())
                                                   : test(static_cast<BoxCollider*>(c)->WorldBox());
    if (hit) results[n++] = c;
  }
  return static_cast<int>(n);
}

int PhysicsWorld::OverlapSphere(Vector3 centre, float radius, int layerMask, std::span<Collider*> results) const {
  Sphere q{centre, std::fabs(radius)};
  return Overlap(layerMask, results, [&](const auto& shape) { return Overlaps(q, shape); });
}

int PhysicsWorld::OverlapBox(Vector3 centre, Vector3 halfExtents, Quaternion rotation, int layerMask,
                             std::span<Collider*> results) const {
  Box q{centre, {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)}, rotation};
  return Overlap(layerMask, results, [&](const auto& shape) { return Overlaps(q, shape); });
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                int layerMask) const {
  float len = direction.magnitude();
  if (!(len > 1e-12f) || !(maxDistance >= 0)) return std::nullopt;
  Vector3 dir = direction / len;
  std::optional<RaycastHit> best;
  for (Collider* c : enabled_) {
    if (!Matches(*c, layerMask)) continue;
    float limit = best ? best->distance : maxDistance;
    std::optional<float> d = c->shape() == ColliderShape::Sphere
                                 ? RayDistance(origin, dir, limit, static_cast<SphereCollider*>(c)->WorldSphere())
                                 : RayDistance(origin, dir, limit, static_cast<BoxCollider*>(c)->WorldBox());
    if (d && (!best || *d < best->distance)) best = RaycastHit{c, origin + dir * *d, *d};
  }
  return best;
}

// ---- triggers ----

void PhysicsWorld::Call(ITriggerListener& l, engine::Behaviour* b, Collider& other, EventKind kind) {
  if (b != nullptr && (!b->alive() || !b->isActiveAndEnabled())) return;
  switch (kind) {
    case EventKind::Enter: l.OnTriggerEnter(other); break;
    case EventKind::Stay: l.OnTriggerStay(other); break;
    case EventKind::Exit: l.OnTriggerExit(other); break;
  }
}

const std::vector<std::pair<ITriggerListener*, engine::Behaviour*>>& PhysicsWorld::ListenersOf(Collider& c) {
  // The casts are costly and the answer only changes with the object's
  // components, so it is kept on the collider until they change.
  const engine::GameObject& go = c.gameObject();
  if (c.listenersVersion_ != go.componentsVersion()) {
    c.listeners_.clear();
    for (ITriggerListener* l : go.GetComponents<ITriggerListener>())
      c.listeners_.emplace_back(l, dynamic_cast<engine::Behaviour*>(l));
    c.listenersVersion_ = go.componentsVersion();
  }
  return c.listeners_;
}

void PhysicsWorld::Notify(Collider& self, Collider& other, EventKind kind) {
  engine::GameObject& go = self.gameObject();
  if (!go.alive() || go.destroyPending()) return;
  if (self.liveIndex_ < 0) {
    // Copied: a listener may change the object's components.
    const auto found = ListenersOf(self);
    for (auto [l, b] : found) Call(*l, b, other, kind);
    return;
  }
  // Within a step the listener list of an object is looked up once: nothing
  // is freed before the step ends, and a listener added meanwhile hears from
  // the next step on.
  Live& live = live_[self.liveIndex_];
  if (live.listenerCount < 0) {
    const auto& found = ListenersOf(self);
    live.firstListener = static_cast<int>(listeners_.size());
    listeners_.insert(listeners_.end(), found.begin(), found.end());
    live.listenerCount = static_cast<int>(found.size());
  }
  for (int i = 0; i < live.listenerCount; ++i) {
    auto [l, b] = listeners_[live.firstListener + i];
    Call(*l, b, other, kind);
  }
}

void PhysicsWorld::Deliver(EventKind kind, const Pair& pair, bool requireLive) {
  if (requireLive && !(pair.a->IsLive() && pair.b->IsLive())) return;
  Notify(*pair.a, *pair.b, kind);
  if (requireLive && !(pair.a->IsLive() && pair.b->IsLive())) return;
  Notify(*pair.b, *pair.a, kind);
}

void PhysicsWorld::SortSweep() {
  // Colliders move little between steps, so last step's order is nearly
  // right: the entries start in it (the newly live ones after them) and an
  // insertion sort mends it in about one pass. The order being total, the
  // result is the list a full sort of the live order gives.
  bool unordered = false;
  sweep_.resize(live_.size());
  SweepEntry* out = sweep_.data();
  Live* const live = live_.data();
  auto entry = [&](uint32_t i) {
    Live& l = live[i];
    l.inSweep = true;
    const float minX = l.centre.x - l.reach;
    unordered |= std::isnan(minX);
    *out++ = {minX, l.centre.x + l.reach, i, l.collider->isTrigger};
  };
  for (Collider* c : sweepOrder_)
    if (c->liveIndex_ >= 0) entry(static_cast<uint32_t>(c->liveIndex_));
  for (size_t i = 0; i < live_.size(); ++i)
    if (!live[i].inSweep) entry(static_cast<uint32_t>(i));
  if (unordered) {
    // No total order: sorted from the live order, as it always was.
    std::sort(sweep_.begin(), sweep_.end(), [](const SweepEntry& a, const SweepEntry& b) { return a.live < b.live; });
    std::sort(sweep_.begin(), sweep_.end(), SweepBefore);
  } else {
    SweepEntry* e = sweep_.data();
    const size_t n = sweep_.size();
    for (size_t i = 1; i < n; ++i) {
      if (!SweepBefore(e[i], e[i - 1])) continue;
      const SweepEntry moving = e[i];
      size_t j = i;
      do {
        e[j] = e[j - 1];
        --j;
      } while (j > 0 && SweepBefore(moving, e[j - 1]));
      e[j] = moving;
    }
  }
  sweepOrder_.resize(sweep_.size());
  for (size_t i = 0; i < sweep_.size(); ++i) sweepOrder_[i] = live[sweep_[i].live].collider;
}

void PhysicsWorld::FixedStep() {
  exitsNow_.clear();
  exitsNow_.swap(pendingExits_);
  for (const Pair& p : exitsNow_) Deliver(EventKind::Exit, p, false);

  listeners_.clear();
  // Sized once and written in place: the lists keep their room from step to
  // step, and the loop does no capacity checks.
  live_.resize(enabled_.size());
  triggers_.resize(enabled_.size());
  size_t liveCount = 0, liveTriggers = 0;
  for (Collider* c : enabled_) {
    c->liveIndex_ = -1;
    if (!c->IsLive()) continue;
    c->liveIndex_ = static_cast<int>(liveCount);
    if (c->isTrigger) triggers_[liveTriggers++] = liveCount;
    Live& l = live_[liveCount++];
    l.collider = c;
    l.firstListener = 0;
    l.listenerCount = -1;
    l.inSweep = false;
    l.isSphere = c->shape() == ColliderShape::Sphere;
    if (l.isSphere) {
      l.sphere = &static_cast<SphereCollider*>(c)->WorldSphere();
      l.box = nullptr;
      l.centre = l.sphere->centre;
      l.reach = l.sphere->radius;
    } else {
      auto* box = static_cast<BoxCollider*>(c);
      l.sphere = nullptr;
      l.box = &box->WorldBox();
      l.centre = l.box->centre;
      l.reach = box->WorldReach();
    }
  }
  live_.resize(liveCount);
  triggers_.resize(liveTriggers);

  // Sweep along x: only shapes whose bounding spheres overlap on x are
  // tested, so a crowd of enemies costs far less than every pair. Each pair
  // is met once; the pairs are sorted below, so the result does not depend
  // on the sweep order. The sweep reads compact entries, and a collider that
  // is no trigger looks only at the triggers after it: two such colliders
  // never make a pair, and the unit bodies are most of the world.
  sweep_.clear();
  if (!triggers_.empty()) SortSweep();
  sweepTriggers_.resize(triggers_.size());
  for (size_t si = 0, k = 0; si < sweep_.size(); ++si)
    if (sweep_[si].trigger) sweepTriggers_[k++] = static_cast<uint32_t>(si);
  found_.clear();
  auto test = [this](const SweepEntry& first, const SweepEntry& second) {
    const Live& t = live_[first.live];
    const Live& o = live_[second.live];
    float reach = t.reach + o.reach;
    if ((t.centre - o.centre).sqrMagnitude() > reach * reach) return;
    if (&o.collider->gameObject() == &t.collider->gameObject()) return;
    bool hit = t.isSphere ? (o.isSphere ? Overlaps(*t.sphere, *o.sphere) : Overlaps(*t.sphere, *o.box))
                          : (o.isSphere ? Overlaps(*t.box, *o.sphere) : Overlaps(*t.box, *o.box));
    if (!hit) return;
    Collider* a = t.collider;
    Collider* b = o.collider;
    if (b->sequence() < a->sequence()) std::swap(a, b);
    found_.push_back({a, b, a->sequence(), b->sequence()});
  };
  // Plain pointers and counts: found_ grows inside the loops, and the
  // compiler would otherwise reread these lists' bounds on every turn.
  const SweepEntry* entries = sweep_.data();
  const size_t entryCount = sweep_.size();
  const uint32_t* triggerAt = sweepTriggers_.data();
  const size_t triggerCount = sweepTriggers_.size();
  size_t nextTrigger = 0;  // the first of triggerAt after si
  for (size_t si = 0; si < entryCount; ++si) {
    const SweepEntry& t = entries[si];
    while (nextTrigger < triggerCount && triggerAt[nextTrigger] <= si) ++nextTrigger;
    if (t.trigger) {
      for (size_t sj = si + 1; sj < entryCount; ++sj) {
        const SweepEntry& o = entries[sj];
        if (o.minX > t.maxX) break;
        test(t, o);
      }
    } else {
      for (size_t k = nextTrigger; k < triggerCount; ++k) {
        const SweepEntry& o = entries[triggerAt[k]];
        if (o.minX > t.maxX) break;
        test(t, o);
      }
    }
  }
  std::sort(found_.begin(), found_.end());

  events_.clear();
  for (const Pair& p : pairs_)
    if (!std::binary_search(found_.begin(), found_.end(), p)) events_.push_back({EventKind::Exit, p});
  for (const Pair& p : found_) {
    bool was = std::binary_search(pairs_.begin(), pairs_.end(), p);
    events_.push_back({was ? EventKind::Stay : EventKind::Enter, p});
  }
  pairs_.swap(found_);

  for (const Event& e : events_) Deliver(e.kind, e.pair, e.kind != EventKind::Exit);
  for (const Live& l : live_) l.collider->liveIndex_ = -1;
}

// ---- current Runtime ----

namespace {
PhysicsWorld* CurrentWorld() {
  engine::Runtime* r = engine::Runtime::Current();
  return r ? PhysicsWorld::Find(*r) : nullptr;
}
}  // namespace

int OverlapSphere(Vector3 centre, float radius, int layerMask, std::span<Collider*> results) {
  PhysicsWorld* w = CurrentWorld();
  return w ? w->OverlapSphere(centre, radius, layerMask, results) : 0;
}

int OverlapBox(Vector3 centre, Vector3 halfExtents, Quaternion rotation, int layerMask, std::span<Collider*> results) {
  PhysicsWorld* w = CurrentWorld();
  return w ? w->OverlapBox(centre, halfExtents, rotation, layerMask, results) : 0;
}

std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
  PhysicsWorld* w = CurrentWorld();
  return w ? w->Raycast(origin, direction, maxDistance, layerMask) : std::nullopt;
}

}  // namespace platform::physics
