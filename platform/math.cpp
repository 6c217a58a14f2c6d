#include "platform/math.h"

#include <glm/gtx/euler_angles.hpp>

namespace bg {

Quat QuatFromEuler(const Vec3& e) {
    const Vec3 r = glm::radians(e);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 EulerFromQuat(const Quat& q) {
    const glm::mat4 m = glm::mat4_cast(glm::normalize(q));
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(m, y, x, z);
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        float a = std::fmod(deg[i], 360.0f);
        if (a < 0) a += 360.0f;
        // Snap values that are 360 only through rounding, so (0,0,0) does not read back as 359.99998.
        if (a > 359.9995f || a == 0.0f) a = 0.0f;  // also turns -0 into 0
        deg[i] = a;
    }
    return deg;
}

}  // namespace bg
