// The colliders of one Runtime and the queries and trigger events over them.
// A world comes into being when the Runtime's first collider awakes and goes
// with its last collider; a Runtime without colliders answers every query with
// nothing. Main-thread only, like the objects it reads.
//
// Queries read each collider's current transform, so they see moves made
// earlier in the same frame. They include trigger colliders. Results come in
// registration order (see collider.h); when more colliders match than the
// caller's buffer holds, the first ones in that order fill it. Queries do not
// allocate.
//
// Trigger events run in the Runtime's FixedStep phase, once per fixed step:
// first the exits of pairs whose collider was disabled or deactivated since the
// last step, then for the pairs found now, in pair order (lower registration
// order first): the exits of pairs no longer overlapping, then enter or stay.
// A collider disabled while events are being delivered gets no more events in
// that step; its exits come in the next one. Within a pair, the behaviours of
// the object with the earlier collider hear first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/geometry.h"

namespace platform::physics {

inline constexpr int kAllLayers = -1;

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;
  float distance = 0;
};

class PhysicsWorld {
 public:
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The Runtime's world, null while it has no collider.
  static PhysicsWorld* Find(engine::Runtime& runtime);

  // Colliders overlapping the shape, on layers whose bit is set in layerMask,
  // written to results in registration order; returns how many (at most
  // results.size()).
  int OverlapSphere(Vector3 centre, float radius, int layerMask, std::span<Collider*> results) const;
  int OverlapBox(Vector3 centre, Vector3 halfExtents, Quaternion rotation, int layerMask,
                 std::span<Collider*> results) const;
  // Nearest collider a ray meets within maxDistance (direction need not be
  // unit length; a zero direction meets nothing). A ray starting inside a
  // collider does not meet that collider. Equal distances go to the earlier
  // collider.
  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) const;

  size_t colliderCount() const { return colliders_.size(); }

  // One round of trigger events; the FixedStep hook runs it.
  void FixedStep();

 private:
  friend class Collider;
  struct Pair {
    Collider* a;
    Collider* b;
    uint64_t sa;
    uint64_t sb;
    bool operator<(const Pair& o) const { return sa != o.sa ? sa < o.sa : sb < o.sb; }
    bool operator==(const Pair& o) const { return sa == o.sa && sb == o.sb; }
  };
  enum class EventKind { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    Pair pair;
  };
  struct Live {
    Collider* collider = nullptr;
    bool isSphere = false;
    // The collider's kept world shape; only shape reads happen during the
    // sweep, so it stays put until the events run.
    const Sphere* sphere = nullptr;
    const Box* box = nullptr;
    Vector3 centre;  // of a sphere bounding the shape, for a cheap first test
    float reach = 0;
    // The object's listeners, looked up once per step when first needed.
    int firstListener = 0;
    int listenerCount = -1;
    bool inSweep = false;  // placed in sweep_ this step
  };

  explicit PhysicsWorld(engine::Runtime& runtime);
  static PhysicsWorld& Join(Collider& collider);
  void Remove(Collider& collider);
  void Enabled(Collider& collider);
  void Disabled(Collider& collider);
  void Deliver(EventKind kind, const Pair& pair, bool requireLive);
  void Notify(Collider& self, Collider& other, EventKind kind);
  static const std::vector<std::pair<ITriggerListener*, engine::Behaviour*>>& ListenersOf(Collider& collider);
  static void Call(ITriggerListener& listener, engine::Behaviour* behaviour, Collider& other, EventKind kind);

  template <class Test>
  int Overlap(int layerMask, std::span<Collider*> results, Test&& test) const;

  engine::Runtime& runtime_;
  int hookId_ = 0;
  uint64_t nextSequence_ = 1;
  std::vector<Collider*> colliders_;  // registration order
  // Those between OnEnable and OnDisable, in registration order: every live
  // collider is among them, so a step need not look at the pooled rest.
  std::vector<Collider*> enabled_;
  std::vector<Pair> pairs_;           // overlapping at the last step, sorted
  std::vector<Pair> pendingExits_;    // from disabled colliders, for the next step
  // Reused between steps so a step does not allocate once warm.
  std::vector<Live> live_;
  std::vector<size_t> triggers_;
  struct SweepEntry {
    float minX;  // of the bounding sphere
    float maxX;
    uint32_t live;  // index in live_
    bool trigger;
  };
  std::vector<SweepEntry> sweep_;       // by the low x of their bounds
  std::vector<uint32_t> sweepTriggers_;  // positions in sweep_ of the triggers
  // The colliders of the last sweep in its order, where this one starts.
  std::vector<Collider*> sweepOrder_;
  void SortSweep();
  // By the low x of the bounds, then by the place in the live list: a total
  // order while no bound is NaN, so every way of sorting gives the same list.
  static bool SweepBefore(const SweepEntry& a, const SweepEntry& b) {
    return a.minX != b.minX ? a.minX < b.minX : a.live < b.live;
  }
  std::vector<Pair> found_;
  std::vector<Event> events_;
  std::vector<Pair> exitsNow_;
  std::vector<std::pair<ITriggerListener*, engine::Behaviour*>> listeners_;
};

// The same queries on the current Runtime's world (nothing when there is no
// current Runtime or it has no collider).
int OverlapSphere(Vector3 centre, float radius, int layerMask, std::span<Collider*> results);
int OverlapBox(Vector3 centre, Vector3 halfExtents, Quaternion rotation, int layerMask, std::span<Collider*> results);
std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask);

}  // namespace platform::physics
