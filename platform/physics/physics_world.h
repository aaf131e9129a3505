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
    // By sa, then sb: one comparison of the two as a 128-bit number, without
    // a branch (the sweep's sorts and merges compare many pairs).
    // Targets without 128-bit integers (32-bit ones) compare field by field.
    bool operator<(const Pair& o) const {
#ifdef __SIZEOF_INT128__
      __extension__ using Key = unsigned __int128;
      return (Key{sa} << 64 | sb) < (Key{o.sa} << 64 | o.sb);
#else
      return sa != o.sa ? sa < o.sa : sb < o.sb;
#endif
    }
    bool operator==(const Pair& o) const { return sa == o.sa && sb == o.sb; }
  };
  enum class EventKind { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    Pair pair;
  };
  // What the fixed step reads of one collider between its OnEnable and
  // OnDisable, kept here and taken again only when the collider says its
  // shape, its transform chain or its trigger flag changed.
  struct Slot {
    float minX;  // of the sphere bounding the shape
    float maxX;
    Vector3 centre;  // of that sphere, for a cheap first test
    float reach;
    uint64_t sequence;
    Collider* collider;
    const engine::GameObject* object;
    const void* shape;  // the collider's kept world Sphere or Box
    const BoxAxes* axes;  // a box's axes, kept with it (null for a sphere)
    bool isSphere;
    bool trigger;  // as at the last sweep (a flip waits for the next one)
    // The kept shape holds a NaN (in its centre, its size or a box's
    // rotation): it touches nothing, so no sweep looks at it.
    bool nanShape;
    // Not swept yet (enabled since the last sweep); disabled since it (the
    // slot stays, as swept, until the next sweep); and its collider gone.
    bool fresh;
    bool dead;
    bool gone;
    // Whether its object has trigger listeners, as of the object's
    // component version heardVersion.
    bool heard;
    uint64_t heardVersion;
  };

  explicit PhysicsWorld(engine::Runtime& runtime);
  static PhysicsWorld& Join(Collider& collider);
  void Remove(Collider& collider);
  void Enabled(Collider& collider);
  void Disabled(Collider& collider);
  void TriggerChanged(Collider& collider);
  // Whether a listener was called.
  bool Deliver(EventKind kind, const Pair& pair, bool requireLive);
  static bool Unheard(const Collider& c);
  // Whether a listener was called.
  inline bool Notify(Collider& self, Collider& other, EventKind kind);
  // The same past the case of an object without listeners.
  bool Tell(Collider& self, Collider& other, EventKind kind);
  const std::vector<std::pair<ITriggerListener*, engine::Behaviour*>>& ListenersOf(Collider& collider);
  static void Call(ITriggerListener& listener, engine::Behaviour* behaviour, Collider& other, EventKind kind);

  template <class Test>
  int Overlap(int layerMask, std::span<Collider*> results, Test&& test) const;

  // Takes the shapes of the changed colliders again and finds the
  // overlapping pairs into found_.
  void Sweep();
  // The pairs of two triggers, when one listens.
  void SweepTriggers();
  // The pairs of a trigger with a collider that is none, through the bands
  // below, for the triggers BandLookers gives (when there are any).
  void SweepBands();
  // Every trigger while a body listens, else the listening ones.
  const std::vector<const Slot*>& BandLookers() const { return heardBodies_ != 0 ? triggerOrder_ : heardOrder_; }
  void BuildBands();
  uint32_t BandOf(float z) const;
  void TakeShape(Slot& slot, uint64_t sweep);
  // Looks again at the listeners of the objects whose components changed;
  // whether one that was swept without any now has some.
  inline bool ListenersChanged();
  // The walk of the slots, when the version moved or a slot was added.
  bool LookAtListeners();
  // Every pair among the entries that are not fresh, by the same tests the
  // sweeps make: into all, and those of two entries not dead also into live.
  static void AllPairs(std::span<const Slot> entries, std::vector<Pair>& all, std::vector<Pair>* live);
  // The pairs of one entry with the others not fresh nor dead, sorted.
  void PairsOf(const Slot& one, std::vector<Pair>& out);
  // The exits, entries and stays between two sorted pair lists.
  void Meet(const std::vector<Pair>& last, const std::vector<Pair>& now);
  // Makes this step's events those of every pair, as if none had been left
  // out, when an object swept without listeners gained one during the step.
  void TellAllPairs();
  // By the low x of the bounds, then by registration order: a total order
  // while no bound is NaN, so every way of sorting gives the same list.
  static bool SweepBefore(const Slot& a, const Slot& b) {
    return a.minX != b.minX ? a.minX < b.minX : a.sequence < b.sequence;
  }
  // Two slots tested in sweep order, once the z term of the pair test (the
  // same either way round) is asked before the order.
  static void TestEitherWay(const Slot& a, const Slot& b, std::vector<Pair>& found);

  engine::Runtime& runtime_;
  int hookId_ = 0;
  std::vector<Collider*> colliders_;  // registration order
  // Those between OnEnable and OnDisable, in registration order: every live
  // collider is among them, so a query need not look at the pooled rest.
  std::vector<Collider*> enabled_;
  // The same colliders, in no order that means anything (a disabled one's
  // place goes to the last; a sweep with a NaN bound sorts them).
  std::vector<Slot> slots_;
  // Whose slot's shape is to be taken again: the colliders with a slot put
  // themselves on it (a move of their object without a call).
  engine::WatcherList changed_;
  bool membershipChanged_ = false;  // slots added or removed, or a trigger flag flipped
  size_t triggerSlots_ = 0;
  // Slots of bodies whose object has trigger listeners.
  size_t heardBodies_ = 0;
  // A pair of two objects without listeners is told to nobody, so the sweep
  // leaves it out: pairs_ then holds only the pairs with a listening side
  // (pairsComplete_ false). When an object swept without listeners gains one,
  // its pairs are found again from the shapes kept in the slots (and those of
  // the sweep before, prevSlots_), so that it hears what it would have heard
  // had every pair been kept (the colliders keep what the last sweep took
  // before this one).
  bool pairsComplete_ = true;
  bool lastComplete_ = true;  // pairs_ was complete when this step's sweep began
  bool sweptNow_ = false;     // this step swept
  uint64_t sweepNumber_ = 0;
  uint64_t hierarchySeen_ = 0;  // the Runtime's hierarchy version at the last look at listeners
  bool slotsAdded_ = false;     // since that look
  // Runtime::watchedComponentChanges at that look, and where the slots
  // added since the last sweep begin.
  uint64_t componentChangesSeen_ = 0;
  size_t freshFrom_ = 0;
  bool goneSlots_ = false;      // a slot is marked gone (until the next sweep drops it)
  std::vector<Slot> prevSlots_;  // scratch: the slots as the last sweep took them
  std::vector<Pair> allLast_;
  std::vector<Pair> allNow_;
  std::vector<Pair> pairs_;         // overlapping at the last step, sorted
  std::vector<Pair> pendingExits_;  // from disabled colliders, for the next step
  // Counts the steps; inStep_ while a step delivers its events.
  uint64_t stepNumber_ = 0;
  bool inStep_ = false;
  // The slots of the triggers without a NaN shape, in sweep order at the
  // last sweep, and those among them whose object listens (in no order that
  // means anything), to be gathered again when the set changed (the only
  // time slots_ moves), a trigger's shape became NaN or stopped being, or a
  // listener came or went.
  std::vector<const Slot*> triggerOrder_;
  std::vector<const Slot*> heardOrder_;
  bool triggersStale_ = false;
  // Reused between steps so a step does not allocate once warm.
  std::vector<Pair> found_;
  // The slots of the colliders that are no trigger (mostly bodies that never
  // move), copied into bands along z by the centres: a trigger looks only at
  // the bands within its reach and the largest body reach of its centre, so
  // bodies far off in z are never compared.
  // Built again only when one of them changed, came or went, and a sweep
  // has a trigger to look at them.
  std::vector<Slot> bodies_;
  std::vector<uint32_t> bandStart_;  // bandStart_[b]..bandStart_[b + 1] in bodies_
  std::vector<uint32_t> bandFill_;   // scratch for building: where each band fills next
  uint32_t lastBand_ = 0;
  float bandZ0_ = 0;     // where band 0 starts,
  float bandScale_ = 0;  // and 1 / the height of one
  float bodyReach_ = 0;  // the largest reach among bodies_,
  float bodyLowZ_ = 0;   // and the range of their centres' z
  float bodyHighZ_ = 0;
  float gapLowZ_ = 0;   // the widest stretch between two centres' z with none inside
  float gapHighZ_ = 0;
  std::vector<float> bodyZ_;  // scratch for building: the centres' z, sorted
  bool bodiesChanged_ = true;
  std::vector<Event> events_;    // a step's exits,
  std::vector<Event> meetings_;  // then its entries and stays
  std::vector<Pair> exitsNow_;
  static constexpr size_t kKeptExits = 8;  // the exits' room kept from step to step
  std::vector<std::pair<ITriggerListener*, engine::Behaviour*>> listeners_;
};

// The same queries on the current Runtime's world (nothing when there is no
// current Runtime or it has no collider).
int OverlapSphere(Vector3 centre, float radius, int layerMask, std::span<Collider*> results);
int OverlapBox(Vector3 centre, Vector3 halfExtents, Quaternion rotation, int layerMask, std::span<Collider*> results);
std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask);

}  // namespace platform::physics
