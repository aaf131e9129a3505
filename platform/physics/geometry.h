// Shape tests the physics queries are built on: spheres, oriented boxes and
// rays in world space. Pure functions on values; no engine, no allocation.
// Touching counts as overlapping (distances compare with <=). A shape with a
// NaN in its centre, size or rotation overlaps nothing and no ray meets it.
#pragma once

#include <optional>

#include "platform/base/math.h"

namespace platform::physics {

struct Sphere {
  Vector3 centre;
  float radius = 0.5f;
};

// A box with its own rotation; halfExtents are along the box's local axes.
struct Box {
  Vector3 centre;
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};
  Quaternion rotation;
};

// A box's unit axes: its rotation, normalised, applied to x, y and z. The
// tests below work them out from the rotation; a box tested against many
// shapes can keep them and pass them in, with the same answers.
struct BoxAxes {
  Vector3 a[3];
};
BoxAxes AxesOf(const Quaternion& rotation);

bool Overlaps(const Sphere& a, const Sphere& b);
bool Overlaps(const Sphere& s, const Box& b);
bool Overlaps(const Box& a, const Box& b);
inline bool Overlaps(const Box& b, const Sphere& s) { return Overlaps(s, b); }
// The same with each box's axes given (AxesOf its rotation).
bool Overlaps(const Sphere& s, const Box& b, const BoxAxes& axes);
bool Overlaps(const Box& a, const BoxAxes& axesA, const Box& b, const BoxAxes& axesB);

// The point of the box nearest to p (p itself when inside).
Vector3 ClosestPoint(const Box& b, Vector3 p);
Vector3 ClosestPoint(const Box& b, const BoxAxes& axes, Vector3 p);

// Distance along a ray (unit direction) to where it enters the shape, when it
// enters within maxDistance. A ray that starts inside the shape does not hit it.
std::optional<float> RayDistance(Vector3 origin, Vector3 direction, float maxDistance, const Sphere& s);
std::optional<float> RayDistance(Vector3 origin, Vector3 direction, float maxDistance, const Box& b);

}  // namespace platform::physics
