#include "platform/physics/geometry.h"

#include <cmath>
#include <utility>

namespace platform::physics {
namespace {

float Component(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace

BoxAxes AxesOf(const Quaternion& q) {
  Quaternion n = q.normalized();
  return {{n * Vector3::right(), n * Vector3::up(), n * Vector3::forward()}};
}

bool Overlaps(const Sphere& a, const Sphere& b) {
  float r = a.radius + b.radius;
  return (a.centre - b.centre).sqrMagnitude() <= r * r;
}

// A NaN anywhere makes the point NaN (a NaN extent clamps to itself).
Vector3 ClosestPoint(const Box& b, Vector3 p) { return ClosestPoint(b, AxesOf(b.rotation), p); }

Vector3 ClosestPoint(const Box& b, const BoxAxes& ax, Vector3 p) {
  Vector3 d = p - b.centre;
  Vector3 q = b.centre;
  for (int i = 0; i < 3; ++i) {
    float e = std::fabs(Component(b.halfExtents, i));
    float t = std::isnan(e) ? e : Mathf::Clamp(Vector3::Dot(d, ax.a[i]), -e, e);
    q += ax.a[i] * t;
  }
  return q;
}

bool Overlaps(const Sphere& s, const Box& b) { return Overlaps(s, b, AxesOf(b.rotation)); }

bool Overlaps(const Sphere& s, const Box& b, const BoxAxes& axes) {
  return (ClosestPoint(b, axes, s.centre) - s.centre).sqrMagnitude() <= s.radius * s.radius;
}

// Separating-axis test over the 15 candidate axes of two oriented boxes. An
// axis separates unless its projections are found to meet, so a NaN
// anywhere separates them.
bool Overlaps(const Box& a, const Box& b) { return Overlaps(a, AxesOf(a.rotation), b, AxesOf(b.rotation)); }

bool Overlaps(const Box& a, const BoxAxes& A, const Box& b, const BoxAxes& B) {
  float ea[3] = {std::fabs(a.halfExtents.x), std::fabs(a.halfExtents.y), std::fabs(a.halfExtents.z)};
  float eb[3] = {std::fabs(b.halfExtents.x), std::fabs(b.halfExtents.y), std::fabs(b.halfExtents.z)};
  Vector3 d = b.centre - a.centre;
  // The epsilon keeps near-parallel edge pairs from producing a false separation.
  constexpr float kEps = 1e-6f;
  float R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = Vector3::Dot(A.a[i], B.a[j]);
      AbsR[i][j] = std::fabs(R[i][j]) + kEps;
    }
  float t[3] = {Vector3::Dot(d, A.a[0]), Vector3::Dot(d, A.a[1]), Vector3::Dot(d, A.a[2])};
  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
    if (!(std::fabs(t[i]) <= ea[i] + rb)) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
    float tb = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (!(std::fabs(tb) <= ra + eb[j])) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
      float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
      float tl = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (!(std::fabs(tl) <= ra + rb)) return false;
    }
  }
  return true;
}

std::optional<float> RayDistance(Vector3 origin, Vector3 direction, float maxDistance, const Sphere& s) {
  Vector3 m = origin - s.centre;
  float c = m.sqrMagnitude() - s.radius * s.radius;
  if (c <= 0.0f) return std::nullopt;  // starts inside
  float b = Vector3::Dot(m, direction);
  if (b > 0.0f) return std::nullopt;  // points away
  float disc = b * b - c;
  if (disc < 0.0f) return std::nullopt;
  float dist = -b - std::sqrt(disc);
  if (dist < 0.0f) dist = 0.0f;
  if (!(dist <= maxDistance)) return std::nullopt;  // a NaN sphere is met nowhere
  return dist;
}

// Slab test in the box's own frame.
std::optional<float> RayDistance(Vector3 origin, Vector3 direction, float maxDistance, const Box& b) {
  const BoxAxes ax = AxesOf(b.rotation);
  Vector3 d = origin - b.centre;
  float tmin = 0.0f, tmax = maxDistance;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    float e = std::fabs(Component(b.halfExtents, i));
    // A NaN extent is met nowhere (a NaN centre or rotation keeps it
    // "inside" along every axis, so it is met nowhere either).
    if (std::isnan(e)) return std::nullopt;
    float o = Vector3::Dot(d, ax.a[i]);
    float v = Vector3::Dot(direction, ax.a[i]);
    if (o < -e || o > e) inside = false;
    if (std::fabs(v) < 1e-12f) {
      if (o < -e || o > e) return std::nullopt;
      continue;
    }
    float t1 = (-e - o) / v, t2 = (e - o) / v;
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return std::nullopt;
  }
  if (inside) return std::nullopt;
  return tmin;
}

}  // namespace platform::physics
