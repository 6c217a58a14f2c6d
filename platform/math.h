#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>

namespace bg {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Color = glm::vec4;
using Mat4 = glm::mat4;
using Quat = glm::quat;

constexpr float kPi = 3.1415927f;
constexpr float kRadToDeg = 57.29578f;

// Shorter than this, a vector has no direction worth trusting.
constexpr float kMinDirectionLength = 0.00001f;

// v scaled to unit length, or zero when v is too short to point anywhere.
template <class V>
V SafeNormalize(const V& v) {
    const float length = glm::length(v);
    return length > kMinDirectionLength ? v / length : V(0);
}

// Heading in degrees of a direction in the ground plane: 0 faces +forward, 90 faces +x.
inline float HeadingDegrees(float x, float forward) { return 90 - std::atan2(forward, x) * kRadToDeg; }

// Euler angles in degrees, applied z first, then x, then y (so the matrix is Ry * Rx * Rz).
Quat QuatFromEuler(const Vec3& eulerDegrees);
// Inverse of QuatFromEuler; each angle in [0, 360).
Vec3 EulerFromQuat(const Quat& q);

// Nearest whole number with exact halves going to the even neighbour.
inline double RoundHalfEven(double v) { return std::nearbyint(v); }

}  // namespace bg
