// Value types for positions, rotations and colours, with the engine-style
// helpers the game relies on (degrees, left-handed y-up space, clamped lerps).
// Plain values, no allocation; safe to use on any thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1e-6f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A call that mixes int and float arguments matches neither overload better and does not compile.
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works for a falling range: InverseLerp(10, 0, 7.5) is -2.5 / -10 = 0.25. The equality test
// avoids a division by zero.
inline float InverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
// The tolerance grows with the larger magnitude, about 0.001 around 1000. The tiny absolute floor
// lets two zeros pass the strict comparison.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1754944e-38f * 8.0f);
}
// Lands exactly on the target instead of overshooting: from 0 to 10 in steps of 3 gives 3, 6, 9,
// 10. A negative step moves away from the target.
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
// Rounds half to even, as the engine's RoundToInt does.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// Rounds towards negative infinity, so -0.5 gives -1, where a bare cast would give 0.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
// The floor makes negative input wrap upwards: Repeat(-1, 5) is -1 + 5 = 4. The clamp absorbs
// rounding at the ends; length must be positive.
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// A triangle wave with period 2 * length. With length 3, t = 4 lies past the peak and gives 3 - |4
// - 3| = 2.
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  float sqrMagnitude() const { return x * x + y * y; }
  // A length of 1e-5 or less gives exactly zero rather than a direction made of rounding noise, so
  // callers must allow for a zero result.
  Vector2 normalized() const { float m = magnitude(); return m > 1e-5f ? *this / m : zero(); }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vector3&) const = default;
  constexpr Vector2 xy() const { return {x, y}; }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const { float m = magnitude(); return m > 1e-5f ? *this / m : zero(); }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the arguments sets the sign: Cross(up, forward) is right, which LookRotation
  // builds on.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    // The zero test matters when maxDelta is negative: the first test then fails even at the
    // target, and d / m would divide by zero.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
  }
  // Angle in degrees between two directions.
  static float Angle(Vector3 a, Vector3 b) {
    float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    // A direction of zero length has no angle, so the result is 0 instead of a NaN.
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN, hence
    // the clamp.
    return std::acos(Mathf::Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Unit quaternion rotation. Euler angles are in degrees and applied in the
// engine's order: z, then x, then y.
struct Quaternion {
  // The default is the identity rotation, not four zeros.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  constexpr bool operator==(const Quaternion&) const = default;

  // The right operand acts first: (a * b) * v equals a * (b * v) for unit quaternions. Swapping
  // the operands generally changes the result.
  constexpr Quaternion operator*(Quaternion r) const {
    return {w * r.x + x * r.w + y * r.z - z * r.y,
            w * r.y + y * r.w + z * r.x - x * r.z,
            w * r.z + z * r.w + x * r.y - y * r.x,
            w * r.w - x * r.x - y * r.y - z * r.z};
  }
  // Rotates with two cross products instead of building a matrix; the quaternion must have unit
  // length. For 90 degrees about up and v = forward, t is (1.414, 0, 0), t * w is (1, 0, 0) and
  // the last term is (0, 0, -1), so the sum is right.
  Vector3 operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // This is the conjugate, which equals the inverse only at unit length.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  Quaternion normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m < 1e-12f ? identity() : Quaternion{x / m, y / m, z / m, w / m};
  }
  // The components use half the angle because rotating a vector applies the quaternion twice. The
  // axis may have any length that normalized() does not turn into zero.
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  static Quaternion Euler(float ex, float ey, float ez) {
    // Read from the right: the z turn acts first, then x, then y. eulerAngles() takes the product
    // apart on the same assumption, so the two must change together.
    return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const {
    Quaternion q = normalized();
    // The sine of the x angle, taken from the rotation matrix element that depends on that angle
    // alone.
    float sinx = 2.0f * (q.w * q.x - q.y * q.z);
    float ex, ey, ez;
    // Within about 0.8 degrees of straight up or down, the y and z turns share one axis and cannot
    // be told apart. The z angle is set to 0 and y carries both: Euler(90, 30, 10) reads back as
    // about (90, 20, 0).
    if (std::fabs(sinx) >= 0.9999f) {
      ex = std::copysign(90.0f, sinx);
      ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * Mathf::Rad2Deg;
      ez = 0.0f;
    } else {
      ex = std::asin(sinx) * Mathf::Rad2Deg;
      ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * Mathf::Rad2Deg;
      ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * Mathf::Rad2Deg;
    }
    // fmod keeps the sign, so -30 becomes 330. A tiny negative angle plus 360 rounds to 360
    // itself, and the last test turns that into 0 to keep the range half-open.
    auto wrap = [](float a) { a = std::fmod(a, 360.0f); if (a < 0) a += 360.0f; return a >= 360.0f ? 0.0f : a; };
    return {wrap(ex), wrap(ey), wrap(ez)};
  }
  // Rotation whose forward axis is `forward` and whose up axis is as close to
  // `up` as possible. A zero forward gives the identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < 1e-10f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    // An `up` that is zero or parallel to f gives no usable right axis. World up stands in, unless
    // f is itself nearly vertical, when the x axis does.
    if (r.sqrMagnitude() < 1e-10f) r = Vector3::Cross(std::fabs(f.y) < 0.99f ? Vector3::up() : Vector3::right(), f);
    r = r.normalized();
    // Already of unit length, since f and r are perpendicular unit vectors.
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix columns r, u, f -> quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by s, four times one quaternion component, and the tests pick a
    // component that is well away from zero. Looking along back gives the diagonal (-1, 1, -1) and
    // a trace of -1, so the y branch runs with s = 4 and yields (0, 1, 0, 0), a half turn about
    // up.
    if (trace > 0) {
      float s = std::sqrt(trace + 1.0f) * 2.0f;
      q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
      float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
      q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
      float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
      q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
      float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
      q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
  }
  // Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; the cap keeps
    // acos in its domain.
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    // The dot product is the cosine of half the angle, hence the doubling. Angles below about 0.16
    // degrees are reported as 0.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
  }
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // Negating b leaves its rotation unchanged but makes the blend take the shorter way round.
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // For rotations less than about 3.6 degrees apart, sin(th) is too close to zero to divide by,
    // so a straight blend is renormalized instead.
    if (d > 0.9995f) {
      return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                        a.w + (b.w - a.w) * t}.normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    // The weights keep unit length and constant angular speed: with th at 60 degrees and t = 0.5
    // both are 0.5 / 0.866 = 0.577. A t outside [0, 1] carries on along the same arc.
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  }
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
};

// Opaque white by default. Channels are not clamped here, so values outside [0, 1] are kept.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  constexpr bool operator==(const Color&) const = default;
  static Color Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    return LerpUnclamped(x, y, t);
  }
  // Alpha is blended like the other channels, independently of them. A t beyond the ends
  // extrapolates: black to white at t = 2 gives 2 in r, g and b.
  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
};

}  // namespace platform
