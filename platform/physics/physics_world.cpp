#include "platform/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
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

// Puts it once on its world's list of changed colliders, while it has a slot
// (then it has that list, see PhysicsWorld::Enabled): the world takes its
// shape again before its next step. A move of its object puts it there
// without a call (Transform::WorldChangedBelow).
void Collider::MarkChanged() { PutOnList(); }

// Without a slot a move changes nothing the world keeps.
void Collider::WorldMoved() {}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  if (world_ && slot_ >= 0) world_->TriggerChanged(*this);
}

void Collider::SetCentre(Vector3 centre) {
  centre_ = centre;
  offsetKept_ = false;
  MarkChanged();
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  offsetKept_ = false;
  MarkChanged();
}

void BoxCollider::SetSize(Vector3 size) {
  size_ = size;
  MarkChanged();
}

namespace {
// By their bits: the kept shape stands for exactly what would be computed
// now (0 and -0 differ, a NaN is the same NaN).
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool Same(const Vector3& a, const Vector3& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }
}  // namespace

// The check is kept apart from the recomputation so that it inlines where
// the shape is read; the recomputation is the rare case (most colliders
// never move). Reading the version also makes the transform tell this
// collider of its next change.
const Sphere& SphereCollider::WorldSphere() const {
  if (transform().WorldVersion() == worldVersion_ && Same(centre_, worldCentre_) && Same(radius_, worldRadius_))
    return world_;
  return RecomputeWorldSphere();
}

[[gnu::always_inline]] inline const Sphere& SphereCollider::ComputeWorldSphere() const {
  const engine::Transform& t = transform();
  // A root object (most moving colliders) is its own world placement: the
  // same operations as lossyScale and TransformPoint, without the calls.
  Vector3 centre;
  Vector3 s;
  uint64_t version;
  if (t.parent() == nullptr) {
    version = t.RootWorldVersion();
    const Vector3 p = t.localPosition();
    // Only moved since the offset was taken (its rotation and scale as they
    // were, the same centre and radius): the centre is the position plus
    // the same offset, by the same addition, and the radius stays.
    if (offsetKept_ && t.BasisVersion() == offsetBasis_) [[likely]] {
      world_.centre = p + offset_;
      worldVersion_ = version;
      return world_;
    }
    s = t.localScale();
    offset_ = t.localRotation() * Vector3::Scale(s, centre_);
    offsetKept_ = true;
    offsetBasis_ = t.BasisVersion();
    centre = p + offset_;
  } else {
    version = t.WorldVersion();
    offsetKept_ = false;
    s = t.lossyScale();
    centre = t.TransformPoint(centre_);
  }
  float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  world_ = {centre, std::fabs(radius_) * k};
  worldVersion_ = version;
  worldCentre_ = centre_;
  worldRadius_ = radius_;
  return world_;
}

[[gnu::noinline]] const Sphere& SphereCollider::RecomputeWorldSphere() const { return ComputeWorldSphere(); }

const Box& BoxCollider::WorldBox() const {
  if (transform().WorldVersion() == worldVersion_ && Same(centre_, worldCentre_) && Same(size_, worldSize_))
    return world_;
  return RecomputeWorldBox();
}

[[gnu::noinline]] const Box& BoxCollider::RecomputeWorldBox() const {
  const engine::Transform& t = transform();
  const uint64_t version = t.WorldVersion();
  Vector3 s = t.lossyScale();
  Vector3 half{std::fabs(size_.x * s.x) * 0.5f, std::fabs(size_.y * s.y) * 0.5f, std::fabs(size_.z * s.z) * 0.5f};
  world_ = {t.TransformPoint(centre_), half, t.rotation()};
  worldAxes_ = AxesOf(world_.rotation);
  worldReach_ = half.magnitude();
  worldVersion_ = version;
  worldCentre_ = centre_;
  worldSize_ = size_;
  return world_;
}

// ---- world life ----

PhysicsWorld::PhysicsWorld(engine::Runtime& runtime) : runtime_(runtime) {
  hookId_ = runtime_.AddFrameHook(engine::FramePhase::FixedStep, [this] { FixedStep(); });
}

PhysicsWorld::~PhysicsWorld() {
  runtime_.RemoveFrameHook(hookId_);
  if (runtime_.GetSlot<PhysicsWorld>() == this) runtime_.SetSlot<PhysicsWorld>(nullptr);
  for (Collider* c : colliders_) {
    c->world_ = nullptr;
    c->slot_ = -1;
    c->inSweep_ = false;
    if (c->listed()) changed_.Remove(*c);
    c->ListOnChange(nullptr);
    if (engine::Transform* t = c->watched()) t->Unwatch(*c);
  }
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
  collider.sequence_ = runtime.TakeOrder();
  w->colliders_.push_back(&collider);
  collider.transform().Watch(collider);
  return *w;
}

namespace {
// Room for one more in a list of the colliders: a quarter more than it
// holds where a push would double it (the lists grow as the pools fill and
// keep their room for the match).
template <class V>
void RoomForOne(V& v) {
  if (v.size() == v.capacity()) v.reserve(v.size() + v.size() / 4 + 16);
}
bool EarlierJoined(const Collider* a, const Collider* b) { return a->sequence() < b->sequence(); }
}  // namespace

void PhysicsWorld::Enabled(Collider& collider) {
  auto at = std::lower_bound(enabled_.begin(), enabled_.end(), &collider, EarlierJoined);
  if (at == enabled_.end() || *at != &collider) {
    if (enabled_.size() == enabled_.capacity()) {
      const auto place = at - enabled_.begin();
      RoomForOne(enabled_);
      at = enabled_.begin() + place;
    }
    enabled_.insert(at, &collider);
  }
  if (collider.slot_ >= 0) return;
  RoomForOne(slots_);
  // Placed at the end with no bounds yet: the next step takes its shape and
  // sorts it in.
  collider.slot_ = static_cast<int>(slots_.size());
  collider.ListOnChange(&changed_);
  // (See LookAtListeners.)
  collider.gameObject().WatchComponents();
  const bool sphere = collider.shape() == ColliderShape::Sphere;
  const void* shape = sphere ? static_cast<const void*>(&static_cast<SphereCollider&>(collider).world_)
                             : static_cast<const void*>(&static_cast<BoxCollider&>(collider).world_);
  const BoxAxes* axes = sphere ? nullptr : &static_cast<BoxCollider&>(collider).worldAxes_;
  slots_.push_back({0, 0, {}, 0, collider.sequence_, &collider, &collider.gameObject(), shape, axes, sphere,
                    collider.isTrigger_, false, true, false, false, false, ~uint64_t{0}});
  membershipChanged_ = slotsAdded_ = true;
  if (!collider.isTrigger_) bodiesChanged_ = true;
  collider.MarkChanged();
}

void PhysicsWorld::Disabled(Collider& collider) {
  auto at = std::lower_bound(enabled_.begin(), enabled_.end(), &collider, EarlierJoined);
  if (at != enabled_.end() && *at == &collider) enabled_.erase(at);
  bool found = false;  // its pairs are found again (see pairsComplete_)
  if (collider.slot_ >= 0) {
    // The slot stays as it was swept until the next sweep drops it: until
    // then it tells the pairs of the last sweep.
    Slot& slot = slots_[static_cast<size_t>(collider.slot_)];
    if (!pairsComplete_ && !slot.fresh) {
      // The pairs nobody listened to were left out: its pairs are found
      // again, all of them, as they were kept before it went.
      PairsOf(slot, pendingExits_);
      found = true;
    }
    slot.dead = true;
    collider.slot_ = -1;
    // (It stays on the list if it is there: the sweep passes it over.)
    collider.ListOnChange(nullptr);
    membershipChanged_ = true;
    if (!slot.trigger) bodiesChanged_ = true;
  }
  if (!found)
    for (const Pair& p : pairs_)
      if (p.a == &collider || p.b == &collider) pendingExits_.push_back(p);
  std::erase_if(pairs_, [&](const Pair& p) { return p.a == &collider || p.b == &collider; });
}

void PhysicsWorld::TriggerChanged(Collider& collider) {
  // The slot takes the flag at the next sweep.
  (void)collider;
  membershipChanged_ = bodiesChanged_ = true;
}

void PhysicsWorld::Remove(Collider& collider) {
  // The exits of a collider that goes are delivered now, while both sides
  // still exist; listeners may change other colliders meanwhile, so the pairs
  // are taken out of the lists first.
  if (collider.slot_ >= 0) Disabled(collider);
  for (Slot& slot : slots_)
    if (slot.collider == &collider) slot.gone = goneSlots_ = true;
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
  changed_.Remove(collider);
  if (engine::Transform* t = collider.watched()) t->Unwatch(collider);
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
  if (b != nullptr && !b->isActiveAndEnabled()) return;  // (which asks whether it is alive)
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
    if (inStep_ && c.listenersStep_ == stepNumber_ && c.listenersOwn_) {
      // The step's list is the one about to change: the step keeps a copy.
      c.firstListener_ = static_cast<int>(listeners_.size());
      listeners_.insert(listeners_.end(), c.listeners_.begin(), c.listeners_.begin() + c.listenerCount_);
      c.listenersOwn_ = false;
    }
    c.listeners_.clear();
    for (ITriggerListener* l : go.GetComponents<ITriggerListener>())
      c.listeners_.emplace_back(l, dynamic_cast<engine::Behaviour*>(l));
    c.listenersVersion_ = go.componentsVersion();
  }
  return c.listeners_;
}

[[gnu::always_inline]] inline bool PhysicsWorld::Notify(Collider& self, Collider& other, EventKind kind) {
  if (inStep_ && self.inSweep_) {
    // Most objects have no listener (the enemies crowding each other): they
    // are told of nothing, and what the lookup in Tell would note for the
    // step is noted at once, without a call. An object that is gone or on
    // its way out would hear nothing either.
    if (self.listenersStep_ == stepNumber_) {
      if (self.listenerCount_ == 0) return false;
    } else if (self.listeners_.empty() && self.listenersVersion_ == self.gameObject().componentsVersion()) {
      self.firstListener_ = static_cast<int>(listeners_.size());
      self.listenerCount_ = 0;
      self.listenersStep_ = stepNumber_;
      return false;
    }
  }
  return Tell(self, other, kind);
}

bool PhysicsWorld::Tell(Collider& self, Collider& other, EventKind kind) {
  engine::GameObject& go = self.gameObject();
  if (!go.alive() || go.destroyPending()) return false;
  if (!inStep_ || !self.inSweep_) {
    // Not live when this step began (or no step is running).
    // Copied: a listener may change the object's components.
    const auto found = ListenersOf(self);
    for (auto [l, b] : found) Call(*l, b, other, kind);
    return !found.empty();
  }
  // Within a step the listener list of an object is looked up once: nothing
  // is freed before the step ends, and a listener added meanwhile hears from
  // the next step on. The step reads the collider's own list until a later
  // lookup changes it (see ListenersOf), and is read by index each time, as
  // a listener called may change either list.
  if (self.listenersStep_ != stepNumber_) {
    self.listenerCount_ = static_cast<int>(ListenersOf(self).size());
    self.listenersOwn_ = true;
    self.listenersStep_ = stepNumber_;
  }
  for (int i = 0; i < self.listenerCount_; ++i) {
    auto [l, b] = self.listenersOwn_ ? self.listeners_[static_cast<size_t>(i)]
                                     : listeners_[static_cast<size_t>(self.firstListener_ + i)];
    Call(*l, b, other, kind);
  }
  return self.listenerCount_ > 0;
}

// Whether the object's trigger listeners were looked up since its components
// last changed and it has none: then Notify calls nobody, in a step or not.
[[gnu::always_inline]] inline bool PhysicsWorld::Unheard(const Collider& c) {
  return c.listeners_.empty() && c.listenersVersion_ == c.gameObject().componentsVersion();
}

[[gnu::always_inline]] inline bool PhysicsWorld::Deliver(EventKind kind, const Pair& pair, bool requireLive) {
  if (requireLive && !(pair.a->IsLive() && pair.b->IsLive())) return false;
  // Only a listener can have changed either side meanwhile.
  const bool heard = Notify(*pair.a, *pair.b, kind);
  if (requireLive && heard && !(pair.a->IsLive() && pair.b->IsLive())) return true;
  return Notify(*pair.b, *pair.a, kind) || heard;
}

namespace {
// Whether a kept shape, by its bounding sphere (and a box's rotation), holds
// a NaN, or its bound along x is one (an infinite centre with an infinite
// reach): then it touches nothing (the shape tests say so of a NaN too), and
// a bound that is NaN would leave the sweeps' order without a meaning.
[[gnu::always_inline]] inline bool HoldsNaN(Vector3 centre, float reach, const Quaternion* rotation) {
  // (A NaN in the centre's x or in the reach makes the bound NaN.)
  if (std::isunordered(centre.y, centre.z) || std::isunordered(centre.x - reach, centre.x + reach)) return true;
  return rotation != nullptr && (std::isunordered(rotation->x, rotation->y) || std::isunordered(rotation->z, rotation->w));
}
}  // namespace

// The collider said it changed, so its kept shape is computed again at once
// (the check in WorldSphere and WorldBox would mostly find it out of date;
// when not, the computation gives the kept shape again, bit for bit).
[[gnu::always_inline]] inline void PhysicsWorld::TakeShape(Slot& slot, uint64_t sweep) {
  Collider* c = slot.collider;
  // What the last sweep took, in case the step has to find its pairs again
  // (see TellAllPairs). The slot's centre and reach lie as a sphere's
  // centre and radius do, so each is copied as one block.
  static_assert(offsetof(Slot, reach) == offsetof(Slot, centre) + sizeof(Vector3) &&
                offsetof(Sphere, radius) == sizeof(Vector3) && sizeof(Sphere) == sizeof(Vector3) + sizeof(float));
  std::memcpy(static_cast<void*>(&c->lastBound_), static_cast<const void*>(&slot.centre), sizeof(Sphere));
  c->takenIn_ = sweep;
  if (slot.isSphere) {
    // Mostly a root object that only moved (see ComputeWorldSphere): the
    // same addition, written once into the collider and the slot, with the
    // radius the collider keeps (a query may have taken a new one since).
    auto* sphere = static_cast<SphereCollider*>(c);
    const engine::Transform& t = slot.object->transform();
    if (t.parent() == nullptr && sphere->offsetKept_ && t.BasisVersion() == sphere->offsetBasis_) [[likely]] {
      const Vector3 p = t.localPosition();
      const Vector3& offset = sphere->offset_;
      // (By axis, as Vector3's addition does.)
      const float x = p.x + offset.x;
      const float y = p.y + offset.y;
      const float z = p.z + offset.z;
      const float reach = sphere->world_.radius;
      sphere->world_.centre = {x, y, z};
      sphere->worldVersion_ = t.RootWorldVersion();
      slot.centre = {x, y, z};
      slot.reach = reach;
      const float minX = x - reach;
      const float maxX = x + reach;
      slot.minX = minX;
      slot.maxX = maxX;
      if (!slot.trigger) bodiesChanged_ = true;
      const bool nan = std::isunordered(y, z) || std::isunordered(minX, maxX);
      if (nan != slot.nanShape) [[unlikely]] {
        slot.nanShape = nan;
        if (slot.trigger) triggersStale_ = true;
      }
      return;
    }
    const Sphere& s = static_cast<SphereCollider*>(c)->ComputeWorldSphere();
    std::memcpy(static_cast<void*>(&slot.centre), static_cast<const void*>(&s), sizeof(Sphere));
  } else {
    auto* box = static_cast<BoxCollider*>(c);
    box->lastWorld_ = box->world_;
    box->lastAxes_ = box->worldAxes_;
    slot.centre = box->RecomputeWorldBox().centre;
    slot.reach = box->worldReach_;
  }
  slot.minX = slot.centre.x - slot.reach;
  slot.maxX = slot.centre.x + slot.reach;
  if (!slot.trigger) bodiesChanged_ = true;
  const bool nan =
      HoldsNaN(slot.centre, slot.reach, slot.isSphere ? nullptr : &static_cast<const Box*>(slot.shape)->rotation);
  if (nan != slot.nanShape) [[unlikely]] {
    // It leaves the sweeps or comes back to them.
    slot.nanShape = nan;
    if (slot.trigger) triggersStale_ = true;
  }
}

namespace {
// Whether two shapes overlap, the first one the earlier in sweep order (the
// order the shape tests take their arguments in); a pair found goes into
// found in registration order. The bounding spheres are tested first: the z
// term alone (cheap, and shapes that meet along x often lie apart in z; the
// sum of the squares is no less than it, so this turns away only what the
// whole test would), then the whole distance. A sphere's bounding sphere is
// the kept world sphere itself (the slot copies its centre and radius), so
// for two spheres that distance test is the sphere test, the same
// operations on the same values in the same order: its answer stands.
template <class S, class P>
[[gnu::always_inline]] inline void TestPair(const S& t, const S& o, std::vector<P>& found) {
  float reach = t.reach + o.reach;
  const float dz = t.centre.z - o.centre.z;
  if (dz * dz > reach * reach) return;
  const float distance = (t.centre - o.centre).sqrMagnitude();
  if (distance > reach * reach) return;
  if (o.object == t.object) return;
  const auto* ts = static_cast<const Sphere*>(t.shape);
  const auto* tb = static_cast<const Box*>(t.shape);
  const auto* os = static_cast<const Sphere*>(o.shape);
  const auto* ob = static_cast<const Box*>(o.shape);
  // (A NaN distance passes the test above and fails this one, as it fails
  // the sphere test.)
  bool hit = t.isSphere ? (o.isSphere ? distance <= reach * reach : Overlaps(*ts, *ob, *o.axes))
                        : (o.isSphere ? Overlaps(*os, *tb, *t.axes) : Overlaps(*tb, *t.axes, *ob, *o.axes));
  if (!hit) return;
  if (o.sequence < t.sequence)
    found.push_back({o.collider, t.collider, o.sequence, t.sequence});
  else
    found.push_back({t.collider, o.collider, t.sequence, o.sequence});
}

constexpr uint32_t kMaxBands = 64;

// How far past the sum of two reaches two centres may lie along z and still
// pass the z term of TestPair: that term compares squares, so a rounding, or
// a square too small for a float, lets a little more through than the sum.
// This is far more than that, for a centre at z and a sum of reaches no
// more than reach.
inline float ReachMargin(float z, float reach) { return (std::fabs(z) + reach) * 1e-4f + 1e-17f; }
}  // namespace

[[gnu::always_inline]] inline void PhysicsWorld::TestEitherWay(const Slot& a, const Slot& b, std::vector<Pair>& found) {
  const float reach = a.reach + b.reach;
  const float dz = a.centre.z - b.centre.z;
  if (dz * dz > reach * reach) return;
  if (SweepBefore(a, b))
    TestPair(a, b, found);
  else
    TestPair(b, a, found);
}

// The triggers in sweep order (see SweepBefore), kept from the last sweep:
// they move little between steps, so an insertion sort mends the order in
// about one pass; the order being total, the result is the one a full sort
// gives (no NaN shape is among them). Then each trigger meets those after it
// that start along x no further than it ends, which (a bound's low end being
// no more than its high end) is each pair whose ranges along x meet, once.
void PhysicsWorld::SweepTriggers() {
  const size_t heard = heardOrder_.size();
  const Slot** order = triggerOrder_.data();
  const size_t n = triggerOrder_.size();
  if (heard * 4 < n) {
    // Few listen: each of those meets every other trigger whose range along
    // x meets its own (a pair of two listening ones once), which is the test
    // along x of the sweep below, taken in either order.
    for (const Slot* at : heardOrder_) {
      const Slot& h = *at;
      const float low = h.minX;
      const float high = h.maxX;
      for (size_t m = 0; m < n; ++m) {
        const Slot* oAt = order[m];
        const Slot& o = *oAt;
        if (o.maxX < low || o.minX > high || oAt == at || (o.heard && oAt < at)) continue;
        TestEitherWay(h, o, found_);
      }
    }
    return;
  }
  for (size_t i = 1; i < n; ++i) {
    if (!SweepBefore(*order[i], *order[i - 1])) continue;
    const Slot* moving = order[i];
    size_t j = i;
    do {
      order[j] = order[j - 1];
      --j;
    } while (j > 0 && SweepBefore(*moving, *order[j - 1]));
    order[j] = moving;
  }
  for (size_t k = 0; k < n; ++k) {
    const Slot& t = *order[k];
    if (t.heard) {
      for (size_t m = k + 1; m < n; ++m) {
        const Slot& o = *order[m];
        if (o.minX > t.maxX) break;
        TestPair(t, o, found_);
      }
    } else {
      for (size_t m = k + 1; m < n; ++m) {
        const Slot& o = *order[m];
        if (o.minX > t.maxX) break;
        if (o.heard) TestPair(t, o, found_);
      }
    }
  }
}

// Bands of equal height along z, the widest body across (and enough of them
// to cover the bodies' centres in at most kMaxBands); each body sits in the
// band of its centre. A pair passes the z term of the test only when the
// centres lie within the sum of the reaches (give or take a rounding), so a
// trigger looks at the bands from its centre less its reach, the largest
// body reach and a margin (see ReachMargin), to its centre plus them. The
// band of a z is worked out by the same operations for bodies and
// triggers, and each is monotone, so a body whose centre lies in that range
// of z lies in those bands.
uint32_t PhysicsWorld::BandOf(float z) const {
  const float f = (z - bandZ0_) * bandScale_;
  return f > 0 ? std::min(lastBand_, static_cast<uint32_t>(std::min(f, static_cast<float>(kMaxBands)))) : 0;
}

void PhysicsWorld::BuildBands() {
  bodiesChanged_ = false;
  // The bodies are the slots of no trigger and no NaN shape; a first look
  // takes their range and reach, a second places them.
  auto isBody = [](const Slot& e) { return !e.trigger && !e.nanShape; };
  float zLow = std::numeric_limits<float>::infinity();
  float zHigh = -zLow;
  float reach = 0;
  bool finite = true;
  size_t n = 0;
  bodyZ_.clear();
  for (const Slot& e : slots_) {
    if (!isBody(e)) continue;
    ++n;
    bodyZ_.push_back(e.centre.z);
    finite = finite && std::isfinite(e.centre.z) && std::isfinite(e.reach);
    zLow = std::min(zLow, e.centre.z);
    zHigh = std::max(zHigh, e.centre.z);
    reach = std::max(reach, e.reach);
  }
  bodyReach_ = reach;
  bodyLowZ_ = zLow;
  bodyHighZ_ = zHigh;
  // The widest stretch of z between two bodies' centres with none inside
  // (the path between the two boards); none when a value is not finite.
  gapLowZ_ = gapHighZ_ = 0;
  if (finite && n > 1) {
    std::sort(bodyZ_.begin(), bodyZ_.end());
    for (size_t i = 1; i < bodyZ_.size(); ++i)
      if (bodyZ_[i] - bodyZ_[i - 1] > gapHighZ_ - gapLowZ_) {
        gapLowZ_ = bodyZ_[i - 1];
        gapHighZ_ = bodyZ_[i];
      }
  }
  // One band for all when a centre or a reach is not finite.
  lastBand_ = 0;
  bandZ0_ = 0;
  bandScale_ = 0;
  if (n != 0 && finite) {
    const float range = zHigh - zLow;
    const float height = std::max({2 * reach, range / (kMaxBands - 1), std::numeric_limits<float>::min()});
    if (std::isfinite(range) && std::isfinite(height)) {
      lastBand_ = std::min<uint32_t>(kMaxBands - 1, static_cast<uint32_t>(range / height));
      bandZ0_ = zLow;
      bandScale_ = 1 / height;
    }
  }
  // Grouped by band with a counting sort, straight from the slots (in their
  // order within a band, which does not matter: a trigger looks at every
  // body of its bands); the list is as long as the bodies.
  bandStart_.assign(lastBand_ + 2, 0);
  for (const Slot& e : slots_)
    if (isBody(e)) ++bandStart_[BandOf(e.centre.z) + 1];
  for (uint32_t b = 0; b <= lastBand_; ++b) bandStart_[b + 1] += bandStart_[b];
  bandFill_.assign(bandStart_.begin(), bandStart_.end() - 1);
  bodies_.clear();
  bodies_.resize(n);
  for (const Slot& e : slots_)
    if (isBody(e)) bodies_[bandFill_[BandOf(e.centre.z)]++] = e;
}

void PhysicsWorld::SweepBands() {
  // The bands wait for a sweep with a trigger to look at them (they are
  // built from the slots as they are then).
  const std::vector<const Slot*>& looking = BandLookers();
  if (bodiesChanged_) BuildBands();
  if (bodies_.empty()) return;
  const Slot* bodies = bodies_.data();
  const uint32_t* start = bandStart_.data();
  for (const Slot* at : looking) {
    const Slot& t = *at;
    const float reach = t.reach + bodyReach_;
    uint32_t low = 0;
    uint32_t high = lastBand_;
    if (std::isfinite(t.centre.z) && std::isfinite(reach)) {
      const float margin = ReachMargin(t.centre.z, reach);
      const float from = t.centre.z - reach - margin;
      const float to = t.centre.z + reach + margin;
      // Wholly past the bodies' centres (the path beside a board), or
      // between two of them with none inside (the path between the
      // boards): none.
      if (to < bodyLowZ_ || from > bodyHighZ_ || (from > gapLowZ_ && to < gapHighZ_)) continue;
      low = BandOf(from);
      high = BandOf(to);
    }
    for (uint32_t i = start[low], end = start[high + 1]; i < end; ++i) {
      const Slot& o = bodies[i];
      if (o.maxX < t.minX || o.minX > t.maxX || !(t.heard || o.heard)) continue;
      if (SweepBefore(o, t))
        TestPair(o, t, found_);
      else
        TestPair(t, o, found_);
    }
  }
}

void PhysicsWorld::Sweep() {
  lastComplete_ = pairsComplete_;
  ++sweepNumber_;
  if (membershipChanged_) {
    // The slots of colliders disabled since the last sweep go (in no order
    // that means anything), the new ones are swept from now on, and each
    // takes its collider's trigger flag. The colliders live in this step
    // are those with a slot now: a new one takes the mark, one whose slot
    // went (and that has no new one) loses it. The triggers are gathered in
    // the same pass, with the NaN marks as the last sweep left them (a take
    // below that changes one gathers them again).
    size_t kept = 0;
    triggerSlots_ = heardBodies_ = 0;
    triggerOrder_.clear();
    heardOrder_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
      Slot& e = slots_[i];
      Collider* c = e.collider;
      if (e.dead) {
        if (!e.gone && c->slot_ < 0) c->inSweep_ = false;
        continue;
      }
      if (e.fresh) {
        c->sweptSince_ = sweepNumber_;
        c->inSweep_ = true;
        e.fresh = false;
      }
      if (e.trigger != c->isTrigger_) c->flippedIn_ = sweepNumber_;
      e.trigger = c->isTrigger_;
      c->slot_ = static_cast<int>(kept);
      if (e.trigger) {
        ++triggerSlots_;
        if (!e.nanShape) {
          // (Where it is about to be copied: slots_ only shrinks here.)
          triggerOrder_.push_back(&slots_[kept]);
          if (e.heard) heardOrder_.push_back(&slots_[kept]);
        }
      } else if (e.heard) {
        ++heardBodies_;
      }
      if (kept != i) slots_[kept] = e;
      ++kept;
    }
    slots_.resize(kept);
    freshFrom_ = kept;
    goneSlots_ = false;  // (a gone slot is dead)
    triggersStale_ = false;
  }
  // Only the colliders that said they changed are read again.
  Slot* const slots = slots_.data();
  const uint64_t sweep = sweepNumber_;
  changed_.Take([this, slots, sweep](engine::TransformWatcher& w) {
    auto& c = static_cast<Collider&>(w);
    if (c.slot_ >= 0) TakeShape(slots[static_cast<size_t>(c.slot_)], sweep);
  });
  found_.clear();
  // The sweeps find only the pairs with a listening side.
  pairsComplete_ = false;
  if (triggersStale_) {
    triggerOrder_.clear();
    heardOrder_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
      const Slot& e = slots_[i];
      if (!e.trigger || e.nanShape) continue;
      triggerOrder_.push_back(&e);
      if (e.heard) heardOrder_.push_back(&e);
    }
    triggersStale_ = false;
  }
  // Asked here, so that a sweep with nothing to look for makes no call:
  // without a listening trigger no pair of two is told (the order is mended
  // at the next sweep that needs it), and without a listening body only the
  // listening triggers' pairs with bodies are.
  if (!heardOrder_.empty()) SweepTriggers();
  if (!BandLookers().empty()) SweepBands();
  membershipChanged_ = false;
  // Mostly a few pairs: an insertion sort then (no two pairs are equal, so
  // any sort gives this list).
  if (found_.size() > 32) {
    std::sort(found_.begin(), found_.end());
    return;
  }
  Pair* f = found_.data();
  for (size_t i = 1; i < found_.size(); ++i) {
    if (!(f[i] < f[i - 1])) continue;
    const Pair moving = f[i];
    size_t j = i;
    do {
      f[j] = f[j - 1];
      --j;
    } while (j > 0 && moving < f[j - 1]);
    f[j] = moving;
  }
}

// Components come and go with a change of the hierarchy's version, and
// those of an object with a slot move the count of marked objects' changes
// too (see LookAtListeners): without both, only a slot added since the last
// look (a collider enabled again may come without either) can have
// listeners not looked at. Most steps see none of it, so the check is
// written where it is asked, the count (a plain read) first.
[[gnu::always_inline]] inline bool PhysicsWorld::ListenersChanged() {
  if (!slotsAdded_ && (runtime_.watchedComponentChanges() == componentChangesSeen_ ||
                       runtime_.hierarchyVersion() == hierarchySeen_))
    return false;
  return LookAtListeners();
}

void PhysicsWorld::FixedStep() {
  exitsNow_.clear();
  exitsNow_.swap(pendingExits_);
  for (const Pair& p : exitsNow_) Deliver(EventKind::Exit, p, false);
  // A collider that goes leaves all its pairs here at once; the room of
  // such a burst is not kept for the steps after it.
  if (exitsNow_.capacity() > kKeptExits) std::vector<Pair>().swap(exitsNow_);

  // Every collider between OnEnable and OnDisable is live here: disabling,
  // deactivating and destroying all pass through OnDisable first. When none
  // of them changed since the last step, nor did the set, the pairs are the
  // last step's and each stays.
  ++stepNumber_;
  listeners_.clear();
  // An object swept without listeners that has some now hears its pairs of
  // the last sweep stay: they are all found again from the slots, which
  // still hold that sweep's shapes.
  if (ListenersChanged() && !pairsComplete_) {
    AllPairs(slots_, allNow_, &pairs_);
    pairsComplete_ = true;
  }
  sweptNow_ = membershipChanged_ || changed_.size() != 0;
  if (sweptNow_) {
    Sweep();
    // (Mostly no pair was found now nor at the last step.)
    if (pairs_.empty() && found_.empty()) {
      events_.clear();
      meetings_.clear();
    } else {
      Meet(pairs_, found_);
      pairs_.swap(found_);
    }
  } else {
    events_.clear();
    meetings_.clear();
    for (const Pair& p : pairs_) meetings_.push_back({EventKind::Stay, p});
  }
  if (events_.empty() && meetings_.empty()) return;  // (mostly)

  inStep_ = true;
  // Most pairs are of two objects without trigger listeners (the enemies
  // crowding each other): nobody would be told, so the pair is passed over
  // before its liveness is asked. Asked at its turn, as Notify asks: a
  // listener called earlier in the step may have added one; and when one
  // was added to an object whose pairs were left out, the step goes on with
  // every pair's events, after the one just told. Only that makes the
  // lists anew (a listener cannot reach them), so they are read in place.
  for (std::vector<Event>* list : {&events_, &meetings_}) {
    const Event* events = list->data();
    size_t n = list->size();
    for (size_t i = 0; i < n; ++i) {
      const Event& e = events[i];
      if (Unheard(*e.pair.a) && Unheard(*e.pair.b)) continue;
      if (!Deliver(e.kind, e.pair, e.kind != EventKind::Exit) || pairsComplete_ || !ListenersChanged()) continue;
      const Pair told = e.pair;
      TellAllPairs();
      auto next = std::upper_bound(list->begin(), list->end(), told,
                                   [](const Pair& p, const Event& o) { return p < o.pair; });
      i = static_cast<size_t>(next - list->begin()) - 1;  // wraps to the first when next is
      events = list->data();
      n = list->size();
    }
  }
  inStep_ = false;
}

void PhysicsWorld::Meet(const std::vector<Pair>& lastPairs, const std::vector<Pair>& nowPairs) {
  events_.clear();
  meetings_.clear();
  // One walk of both sorted lists: the exits of the pairs no longer
  // found, in pair order, then each found pair entering or staying.
  const Pair* last = lastPairs.data();
  const Pair* lastEnd = last + lastPairs.size();
  const Pair* now = nowPairs.data();
  const Pair* nowEnd = now + nowPairs.size();
  while (now != nowEnd) {
    if (last != lastEnd && *last < *now) {
      events_.push_back({EventKind::Exit, *last++});
    } else if (last != lastEnd && *last == *now) {
      meetings_.push_back({EventKind::Stay, *now++});
      ++last;
    } else {
      meetings_.push_back({EventKind::Enter, *now++});
    }
  }
  for (; last != lastEnd; ++last) events_.push_back({EventKind::Exit, *last});
}

void PhysicsWorld::TellAllPairs() {
  // This step's pairs from the slots as swept (those disabled since among
  // them: their exits are told), the last step's from the shapes before.
  AllPairs(slots_, allNow_, &pairs_);
  if (!sweptNow_) {
    events_.clear();
    meetings_.clear();
    for (const Pair& p : allNow_) meetings_.push_back({EventKind::Stay, p});
  } else if (lastComplete_) {
    Meet(found_, allNow_);  // the last step's pairs, swapped out
  } else {
    // The colliders of both sweeps as the last one took them.
    prevSlots_.clear();
    for (const Slot& e : slots_) {
      Collider* c = e.collider;
      if (e.fresh || e.gone || c->sweptSince_ == sweepNumber_) continue;
      Slot& last = prevSlots_.emplace_back(e);
      last.dead = false;
      if (c->flippedIn_ == sweepNumber_) last.trigger = !last.trigger;
      if (c->takenIn_ != sweepNumber_) continue;
      last.centre = c->lastBound_.centre;
      last.reach = c->lastBound_.radius;
      last.minX = last.centre.x - last.reach;
      last.maxX = last.centre.x + last.reach;
      if (!last.isSphere) {
        last.shape = &static_cast<BoxCollider*>(c)->lastWorld_;
        last.axes = &static_cast<BoxCollider*>(c)->lastAxes_;
      }
      last.nanShape = HoldsNaN(last.centre, last.reach,
                               last.isSphere ? nullptr : &static_cast<const Box*>(last.shape)->rotation);
    }
    AllPairs(prevSlots_, allLast_, nullptr);
    Meet(allLast_, allNow_);
  }
  pairsComplete_ = true;
}

bool PhysicsWorld::LookAtListeners() {
  hierarchySeen_ = runtime_.hierarchyVersion();
  slotsAdded_ = false;
  // The objects of the slots are marked (see Enabled): while no marked
  // object's components changed, only the slots added since the last sweep
  // can have listeners not looked at (the others were, since the last
  // change of their components).
  const uint64_t changes = runtime_.watchedComponentChanges();
  const std::span<Slot> slots =
      std::span<Slot>(slots_).subspan(changes == componentChangesSeen_ ? freshFrom_ : 0);
  componentChangesSeen_ = changes;
  bool gained = false;
  auto look = [&](Slot& e, uint64_t version) {
    e.heardVersion = version;
    const bool heard = !ListenersOf(*e.collider).empty();
    if (heard == e.heard) return;
    e.heard = heard;
    gained = gained || (heard && !e.fresh);
    if (e.trigger) {
      triggersStale_ = true;
    } else {
      heard ? ++heardBodies_ : --heardBodies_;
      bodiesChanged_ = true;
    }
  };
  // A gone collider's object may be gone too; mostly no slot is.
  if (goneSlots_) {
    for (Slot& e : slots) {
      if (e.gone) continue;
      const uint64_t version = e.object->componentsVersion();
      if (version != e.heardVersion) [[unlikely]]
        look(e, version);
    }
  } else {
    for (Slot& e : slots) {
      const uint64_t version = e.object->componentsVersion();
      if (version != e.heardVersion) [[unlikely]]
        look(e, version);
    }
  }
  return gained;
}

void PhysicsWorld::AllPairs(std::span<const Slot> entries, std::vector<Pair>& all, std::vector<Pair>* live) {
  all.clear();
  if (live) live->clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    const Slot& a = entries[i];
    if (a.fresh || a.gone || a.nanShape) continue;
    for (size_t j = i + 1; j < entries.size(); ++j) {
      const Slot& b = entries[j];
      if (b.fresh || b.gone || b.nanShape || !(a.trigger || b.trigger)) continue;
      const bool aFirst = SweepBefore(a, b);
      const Slot& first = aFirst ? a : b;
      const Slot& second = aFirst ? b : a;
      // The sweeps' test along x: the later one starts no further than the
      // earlier one ends.
      if (second.minX > first.maxX) continue;
      const size_t had = all.size();
      TestPair(first, second, all);
      if (live && all.size() != had && !a.dead && !b.dead) live->push_back(all.back());
    }
  }
  std::sort(all.begin(), all.end());
  if (live) std::sort(live->begin(), live->end());
}

void PhysicsWorld::PairsOf(const Slot& one, std::vector<Pair>& out) {
  allNow_.clear();
  if (one.nanShape) return;
  // Whether a slot is fresh, dead, gone or of a NaN shape, by one read of
  // the four marks, which lie side by side.
  static_assert(offsetof(Slot, fresh) == offsetof(Slot, nanShape) + 1 &&
                offsetof(Slot, dead) == offsetof(Slot, nanShape) + 2 &&
                offsetof(Slot, gone) == offsetof(Slot, nanShape) + 3 && sizeof(bool) == 1);
  auto out4 = [](const Slot& e) {
    uint32_t marks;
    std::memcpy(&marks, &e.nanShape, sizeof marks);
    return marks != 0;
  };
  for (const Slot& b : slots_) {
    if (out4(b) || &b == &one || !(one.trigger || b.trigger)) continue;
    // The sweeps' test along x (the later one starts no further than the
    // earlier one ends), the same either way round (no bound here is NaN,
    // and a low end is no more than its high end), before the order.
    if (b.minX > one.maxX || one.minX > b.maxX) continue;
    TestEitherWay(one, b, allNow_);
  }
  std::sort(allNow_.begin(), allNow_.end());
  out.insert(out.end(), allNow_.begin(), allNow_.end());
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
