#pragma once
// Engine value types: 3-vectors and quaternions of 32-bit floats, and the scalar
// helpers the game uses. Euler angles are in degrees and follow the engine
// convention: a rotation applies z first, then x, then y (q = qy * qx * qz).

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.17549435e-38f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Unclamped linear interpolation would overshoot; like the engine's, this one clamps t.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline bool Approximately(float a, float b) {
  float scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::fmax(1e-6f * scale, Epsilon * 8.0f);
}
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
}  // namespace Mathf

struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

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
  constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vector3&) const = default;

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
  }

  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
};

inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Quaternion {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  // Degrees; z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quaternion AngleAxis(float angleDeg, Vector3 axis);
  // Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
  // A zero forward gives the identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  Quaternion normalized() const {
    const float squared = x * x + y * y + z * z + w * w;
    // Already of unit length: the square root is 1 and dividing by it gives each
    // component back bit for bit.
    if (squared == 1.0f) return *this;
    return Divided(squared);
  }

  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;

  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;

 private:
  Quaternion Divided(float squared) const;
};

// The bits in which two values differ, or-folded into 64: zero exactly when they
// are equal bit for bit, so a cache can test several values with one branch. For
// floats and the value types above, which have no padding.
template <class T>
[[gnu::always_inline]] inline std::uint64_t BitDifference(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  std::uint64_t diff = 0;
  std::size_t i = 0;
  for (; i + 8 <= sizeof(T); i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, pa + i, 8);
    std::memcpy(&y, pb + i, 8);
    diff |= x ^ y;
  }
  if constexpr (sizeof(T) % 8 >= 4) {
    std::uint32_t x, y;
    std::memcpy(&x, pa + i, 4);
    std::memcpy(&y, pb + i, 4);
    diff |= x ^ y;
    i += 4;
  }
  for (; i < sizeof(T); ++i) diff |= static_cast<unsigned>(pa[i] ^ pb[i]);
  return diff;
}

// Equal bit for bit (so +0 differs from -0 and a NaN can equal itself): the test a
// cache needs when an unchanged input must give exactly the stored result.
template <class T>
inline bool SameBits(const T& a, const T& b) {
  return BitDifference(a, b) == 0;
}

namespace lanes {
// Four 32-bit lanes, for testing the bits of several values with one branch and
// for computing x, y and z together. Lane arithmetic takes, in each lane, the same
// operations in the same order as the one-axis code, so its results have the same
// bits (a NaN stays a NaN, though which one may differ).
using Floats = float __attribute__((vector_size(16)));
using Bits = std::int32_t __attribute__((vector_size(16)));

inline constexpr Bits kLast{0, 0, 0, -1};

// 16 bytes from anywhere, as they are.
[[gnu::always_inline]] inline Bits Load(const void* from) {
  Bits v;
  std::memcpy(&v, from, sizeof v);
  return v;
}
[[gnu::always_inline]] inline Bits BitsOf(Floats v) { return std::bit_cast<Bits>(v); }
// Every bit of every lane is set (as comparisons of lanes leave them when all hold).
[[gnu::always_inline]] inline bool AllSet(Bits m) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(std::bit_cast<__m128i>(m)) == 0xffff;
#else
  return (m[0] & m[1] & m[2] & m[3]) == -1;
#endif
}
// The lanes that hold a finite value (not an infinity, not a NaN) set: x - x is +0
// for a finite x and a NaN (which differs from itself) otherwise.
[[gnu::always_inline]] inline Bits Finite(Floats v) {
  const Floats d = v - v;
  return d == d;
}
// x, y, z and +0 in the last lane.
[[gnu::always_inline]] inline Floats From(const Vector3& v) {
#if defined(__SSE2__)
  const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v)));
  return std::bit_cast<Floats>(_mm_movelh_ps(xy, _mm_load_ss(&v.z)));
#else
  return Floats{v.x, v.y, v.z, 0.0f};
#endif
}
[[gnu::always_inline]] inline Floats From(const Quaternion& q) {
  Floats v;
  std::memcpy(&v, &q, sizeof v);
  return v;
}
[[gnu::always_inline]] inline Vector3 ToVector3(Floats v) { return {v[0], v[1], v[2]}; }
[[gnu::always_inline]] inline Quaternion ToQuaternion(Floats v) { return {v[0], v[1], v[2], v[3]}; }
}  // namespace lanes

}  // namespace platform
