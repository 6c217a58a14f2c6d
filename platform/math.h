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

// Euler angles in degrees, applied z first, then x, then y (so the matrix is Ry * Rx * Rz).
Quat QuatFromEuler(const Vec3& eulerDegrees);
// Inverse of QuatFromEuler; each angle in [0, 360).
Vec3 EulerFromQuat(const Quat& q);

// Nearest whole number with exact halves going to the even neighbour.
inline double RoundHalfEven(double v) { return std::nearbyint(v); }

}  // namespace bg
