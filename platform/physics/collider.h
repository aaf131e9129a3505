// Collision volumes attached to game objects, for overlap queries, raycasts and
// trigger events (see physics_world.h). A collider takes its object's layer
// (0..31) and tag, and follows its transform: the centre is in the object's
// local space, and the world size follows the object's world scale (a sphere
// takes the largest scale axis). A collider counts only while it is enabled and
// its object is active in the hierarchy.
//
// Colliders join their Runtime's physics world when they awake, in that order;
// that order is the order of query results and trigger events, so it is the
// same on every run that creates the same objects in the same order.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"
#include "platform/physics/geometry.h"

namespace platform::physics {

class PhysicsWorld;
class Collider;

// Implemented by behaviours that want trigger events of the colliders on their
// own object. For each overlapping pair of colliders (on different objects) of
// which at least one is a trigger, the behaviours of both objects hear about
// it, each with the other object's collider:
//   OnTriggerEnter  in the first fixed step in which they overlap;
//   OnTriggerStay   in every later fixed step in which they still overlap;
//   OnTriggerExit   in the first fixed step after they stop overlapping or one
//                   of them is disabled or its object deactivated; at once when
//                   one of them is destroyed (before it goes).
// Only enabled behaviours of active objects are called.
class ITriggerListener {
 public:
  virtual ~ITriggerListener() = default;
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
};

enum class ColliderShape { Sphere, Box };

class Collider : public engine::Behaviour, private engine::TransformWatcher {
 public:
  ~Collider() override;

  ColliderShape shape() const { return shape_; }
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // In the object's local space.
  Vector3 centre() const { return centre_; }
  void SetCentre(Vector3 centre);

  // Whether it takes part now: enabled, awake and its object active.
  bool IsLive() const;
  int layer() const;
  // Bit of this collider's layer (0 for a layer outside 0..31).
  uint32_t layerBit() const;
  // Registration order in its world; 0 before it has joined.
  uint64_t sequence() const { return sequence_; }

 protected:
  explicit Collider(ColliderShape shape) : shape_(shape) {}
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void MarkChanged();

  Vector3 centre_;
  // A sphere's kept shape was taken on a root object whose BasisVersion was
  // then offsetBasis_, with its rotated and scaled centre kept (see
  // SphereCollider::ComputeWorldSphere); cleared when the centre or radius
  // is set.
  mutable bool offsetKept_ = false;
  mutable uint32_t offsetBasis_ = 0;

 private:
  friend class PhysicsWorld;
  void Leave();
  void WorldMoved() override;

  ColliderShape shape_;
  bool isTrigger_ = false;
  PhysicsWorld* world_ = nullptr;
  uint64_t sequence_ = 0;
  // The world's entry for it while it is between OnEnable and OnDisable, -1
  // otherwise (then, and only then, it has the world's list of changed
  // ones to be put on: see TransformWatcher::ListOnChange).
  int slot_ = -1;
  // Whether it had a slot at the last sweep (see PhysicsWorld::FixedStep),
  // and the step whose listener range below it holds: the first
  // listenerCount_ of listeners_ while listenersOwn_, else of the world's.
  bool inSweep_ = false;
  bool listenersOwn_ = false;
  uint64_t listenersStep_ = 0;
  int firstListener_ = 0;
  int listenerCount_ = 0;
  // The object's trigger listeners (each with its behaviour, if it is one),
  // kept while the object's component set stays as it was when looked up.
  std::vector<std::pair<ITriggerListener*, engine::Behaviour*>> listeners_;
  uint64_t listenersVersion_ = 0;
  // For finding the last sweep's pairs again after a later one: the sweep
  // that first took its slot, the one that last flipped its trigger flag,
  // and the one that last took its shape, with the bounding sphere it had
  // before.
  uint64_t sweptSince_ = 0;
  uint64_t flippedIn_ = 0;
  uint64_t takenIn_ = 0;
  Sphere lastBound_{{}, 0};
};

// The world shapes are kept with the transform version, centre and size they
// were computed from, and recomputed only when one of those changed: most
// colliders (the units' bodies) never move, and a query or a fixed step would
// otherwise walk each one's parent chain again.
class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  // Local units.
  float radius() const { return radius_; }
  void SetRadius(float radius);

  const Sphere& WorldSphere() const;

 private:
  friend class PhysicsWorld;
  const Sphere& RecomputeWorldSphere() const;
  // The same, written into the fixed step's loop.
  const Sphere& ComputeWorldSphere() const;

  float radius_ = 0.5f;
  // The centre turned by the object's rotation and scaled by its scale: on
  // a root object, the world centre less its position (see offsetKept_).
  mutable Vector3 offset_;
  mutable Sphere world_;
  mutable uint64_t worldVersion_ = ~uint64_t{0};
  mutable Vector3 worldCentre_;
  mutable float worldRadius_ = 0;
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  // Full edge lengths, local units.
  Vector3 size() const { return size_; }
  void SetSize(Vector3 size);

  const Box& WorldBox() const;
  // Radius of the sphere around the world box (half its diagonal).
  float WorldReach() const {
    (void)WorldBox();
    return worldReach_;
  }

 private:
  friend class PhysicsWorld;
  const Box& RecomputeWorldBox() const;

  Vector3 size_ = Vector3::one();
  mutable Box world_;
  mutable uint64_t worldVersion_ = ~uint64_t{0};
  mutable Vector3 worldCentre_;
  mutable Vector3 worldSize_;
  mutable float worldReach_ = 0;
  // AxesOf(world_.rotation), kept with it for the sweeps' box tests.
  mutable BoxAxes worldAxes_ = AxesOf(Box{}.rotation);
  Box lastWorld_;  // before the last sweep took it again (see Collider::takenIn_)
  BoxAxes lastAxes_ = AxesOf(Box{}.rotation);
};

}  // namespace platform::physics
