#include "platform/model.h"

#include "platform/json_file.h"

#include "platform/key_reader.h"
#include "platform/library_ref.h"
#include "platform/log.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace bg {

namespace {

// ---- Local geometry ---------------------------------------------------------------------------------

struct LocalVertex {
    Vec3 p;
    Vec3 n;
};

// One part's geometry in its own space, before transform and material.
struct LocalMesh {
    std::vector<LocalVertex> v;
    std::vector<uint32_t> i;

    uint32_t Add(const Vec3& p, const Vec3& n) {
        v.push_back({p, n});
        return static_cast<uint32_t>(v.size() - 1);
    }
    // Winds the triangle so that it faces the way its vertex normals point; drops slivers of no area
    // (the collapsed rows at poles and hard edges).
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 g = glm::cross(v[b].p - v[a].p, v[c].p - v[a].p);
        if (glm::dot(g, g) < 1e-14f) return;
        if (glm::dot(g, v[a].n + v[b].n + v[c].n) < 0) std::swap(b, c);
        i.insert(i.end(), {a, b, c});
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// A point of a profile turned around the y axis: radius, height and the normal in the (r, y) plane.
struct ProfilePoint {
    float r, y, nr, ny;
};

// Turns a profile around y. Points at radius 0 are poles; two consecutive points at the same place make a
// hard edge (no strip between them). Angle 0 lies on +z.
void Lathe(LocalMesh& m, const std::vector<ProfilePoint>& profile, int segments, bool closed) {
    const size_t rows = profile.size();
    std::vector<uint32_t> first(rows);
    for (size_t k = 0; k < rows; ++k) {
        const ProfilePoint& p = profile[k];
        first[k] = static_cast<uint32_t>(m.v.size());
        const bool pole = p.r < 1e-6f;
        for (int s = 0; s < segments; ++s) {
            // A pole gets one vertex per segment, at the segment's middle angle, so its normal leans the
            // way of the faces around it (a cone's tip stays smooth).
            const float a =
                2 * kPi * (static_cast<float>(s) + (pole ? 0.5f : 0.0f)) / static_cast<float>(segments);
            const float sa = std::sin(a), ca = std::cos(a);
            m.Add({p.r * sa, p.y, p.r * ca}, glm::normalize(Vec3(p.nr * sa, p.ny, p.nr * ca)));
        }
    }
    const size_t strips = closed ? rows : rows - 1;
    for (size_t k = 0; k < strips; ++k) {
        const size_t k2 = (k + 1) % rows;
        const ProfilePoint &p = profile[k], &q = profile[k2];
        if (std::fabs(p.r - q.r) < 1e-7f && std::fabs(p.y - q.y) < 1e-7f) continue;
        const bool poleA = p.r < 1e-6f, poleB = q.r < 1e-6f;
        if (poleA && poleB) continue;
        for (int s = 0; s < segments; ++s) {
            const uint32_t s2 = static_cast<uint32_t>((s + 1) % segments);
            const uint32_t a = first[k] + static_cast<uint32_t>(s), b = first[k] + s2;
            const uint32_t c = first[k2] + static_cast<uint32_t>(s), d = first[k2] + s2;
            if (poleA)
                m.Tri(a, c, d);
            else if (poleB)
                m.Tri(a, b, c);
            else
                m.Quad(a, b, d, c);
        }
    }
}

// Appends a quarter arc of the profile: centre (cr, cy), radius r, from angle a0 to a1 (radians, 0 = +r).
void Arc(std::vector<ProfilePoint>& out, float cr, float cy, float r, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({cr + r * std::cos(a), cy + r * std::sin(a), std::cos(a), std::sin(a)});
    }
}

// ---- Shapes ---------------------------------------------------------------------------------------------

void RoundBox(LocalMesh& m, Vec3 size, float radius, int s) {
    const Vec3 h = size * 0.5f;
    const float r = std::min({radius, h.x, h.y, h.z});
    if (r <= 1e-5f) {
        for (int axis = 0; axis < 3; ++axis) {
            for (float sign : {-1.0f, 1.0f}) {
                Vec3 n(0);
                n[axis] = sign;
                const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                uint32_t idx[4];
                const float cu[4] = {-1, 1, 1, -1}, cw[4] = {-1, -1, 1, 1};
                for (int c = 0; c < 4; ++c) {
                    Vec3 p(0);
                    p[axis] = sign * h[axis];
                    p[u] = cu[c] * h[u];
                    p[w] = cw[c] * h[w];
                    idx[c] = m.Add(p, n);
                }
                m.Quad(idx[0], idx[1], idx[2], idx[3]);
            }
        }
        return;
    }
    const Vec3 inner = h - Vec3(r);
    // Each corner is an octant of a sphere split into s rows; vertex (i, j) has weights (i, j, s - i - j)
    // on the x, y and z axes. The edge strips and faces reuse the corner vertices, so no seams appear.
    auto cornerIndex = [s](int i, int j) { return i * (s + 1) - i * (i - 1) / 2 + j; };
    uint32_t base[8];
    for (int c = 0; c < 8; ++c) {
        const Vec3 sign((c & 1) ? 1.f : -1.f, (c & 2) ? 1.f : -1.f, (c & 4) ? 1.f : -1.f);
        base[c] = static_cast<uint32_t>(m.v.size());
        for (int i = 0; i <= s; ++i) {
            for (int j = 0; j <= s - i; ++j) {
                const int k = s - i - j;
                const Vec3 n = glm::normalize(Vec3(static_cast<float>(i), static_cast<float>(j),
                                                   static_cast<float>(k))) *
                               sign;
                m.Add(inner * sign + n * r, n);
            }
        }
        for (int i = 0; i < s; ++i) {
            for (int j = 0; j < s - i; ++j) {
                m.Tri(base[c] + static_cast<uint32_t>(cornerIndex(i, j)),
                      base[c] + static_cast<uint32_t>(cornerIndex(i + 1, j)),
                      base[c] + static_cast<uint32_t>(cornerIndex(i, j + 1)));
                if (i + j < s - 1)
                    m.Tri(base[c] + static_cast<uint32_t>(cornerIndex(i + 1, j)),
                          base[c] + static_cast<uint32_t>(cornerIndex(i + 1, j + 1)),
                          base[c] + static_cast<uint32_t>(cornerIndex(i, j + 1)));
            }
        }
    }
    // The vertex of corner c with weight 0 on `axis`, at step t along the arc from the first remaining axis
    // to the second.
    auto boundary = [&](int c, int axis, int t) -> uint32_t {
        int w[3];
        w[axis] = 0;
        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        w[std::min(a1, a2)] = s - t;
        w[std::max(a1, a2)] = t;
        return base[c] + static_cast<uint32_t>(cornerIndex(w[0], w[1]));
    };
    // Edge strips: for each axis, the four edges along it join corners that differ only on that axis.
    for (int axis = 0; axis < 3; ++axis) {
        const int bit = 1 << axis;
        for (int c = 0; c < 8; ++c) {
            if (c & bit) continue;
            const int c2 = c | bit;
            for (int t = 0; t < s; ++t)
                m.Quad(boundary(c, axis, t), boundary(c, axis, t + 1), boundary(c2, axis, t + 1),
                       boundary(c2, axis, t));
        }
    }
    // Faces: the four corner vertices whose normal is the face's axis.
    for (int axis = 0; axis < 3; ++axis) {
        const int bit = 1 << axis;
        for (int side = 0; side < 2; ++side) {
            uint32_t q[4];
            int n = 0;
            const int o1 = 1 << ((axis + 1) % 3), o2 = 1 << ((axis + 2) % 3);
            for (int c : {0, o1, o1 | o2, o2}) {
                const int corner = c | (side ? bit : 0);
                int w[3] = {0, 0, 0};
                w[axis] = s;
                q[n++] = base[corner] + static_cast<uint32_t>(cornerIndex(w[0], w[1]));
            }
            m.Quad(q[0], q[1], q[2], q[3]);
        }
    }
}

void Sphere(LocalMesh& m, float radius, int segments, int rings, float arc) {
    std::vector<ProfilePoint> profile;
    const float top = kPi / 2;
    const float bottom = top - kPi * arc;
    const int used = std::max(2, static_cast<int>(std::lround(static_cast<float>(rings) * arc)));
    if (arc < 0.999f) {
        const float y0 = radius * std::sin(bottom), r0 = radius * std::cos(bottom);
        profile.push_back({0, y0, 0, -1});
        profile.push_back({r0, y0, 0, -1});
    }
    for (int i = 0; i <= used; ++i) {
        const float a = bottom + (top - bottom) * static_cast<float>(i) / static_cast<float>(used);
        profile.push_back({radius * std::cos(a), radius * std::sin(a), std::cos(a), std::sin(a)});
    }
    if (arc >= 0.999f) profile.front().r = 0;
    profile.back().r = 0;
    Lathe(m, profile, segments, false);
}

void Capsule(LocalMesh& m, float radius, float height, int segments, int rings) {
    const float c = std::max(0.0f, height * 0.5f - radius);
    std::vector<ProfilePoint> profile;
    Arc(profile, 0, -c, radius, -kPi / 2, 0, rings);
    Arc(profile, 0, c, radius, 0, kPi / 2, rings);
    profile.front().r = 0;
    profile.back().r = 0;
    Lathe(m, profile, segments, false);
}

// A cylinder or cone along y, centred on the origin; the bevel rounds the rims.
void Cylinder(LocalMesh& m, float radius, float radiusTop, float height, int segments, float bevel,
              int bevelSteps) {
    const float h = height * 0.5f;
    const Vec2 side = glm::normalize(Vec2(height, radius - radiusTop));  // (nr, ny)
    const float sideAngle = std::atan2(side.y, side.x);
    std::vector<ProfilePoint> p;
    p.push_back({0, -h, 0, -1});
    const float bBottom = std::min({bevel, radius, h});
    if (bBottom > 0) {
        Arc(p, radius - bBottom, -h + bBottom, bBottom, -kPi / 2, sideAngle, bevelSteps);
    } else {
        p.push_back({radius, -h, 0, -1});
        p.push_back({radius, -h, side.x, side.y});
    }
    if (radiusTop <= 1e-6f) {
        p.push_back({0, h, side.x, side.y});
    } else {
        const float bTop = std::min({bevel, radiusTop, h});
        if (bTop > 0) {
            Arc(p, radiusTop - bTop, h - bTop, bTop, sideAngle, kPi / 2, bevelSteps);
        } else {
            p.push_back({radiusTop, h, side.x, side.y});
            p.push_back({radiusTop, h, 0, 1});
        }
        p.push_back({0, h, 0, 1});
    }
    Lathe(m, p, segments, false);
}

void Torus(LocalMesh& m, float radius, float tube, int segments, int sides) {
    std::vector<ProfilePoint> p;
    for (int i = 0; i < sides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        p.push_back({radius + tube * std::cos(a), tube * std::sin(a), std::cos(a), std::sin(a)});
    }
    Lathe(m, p, segments, true);
}

// A ramp: full height at the back (-z), sloping down to the front edge (+z).
void Wedge(LocalMesh& m, Vec3 size) {
    const Vec3 h = size * 0.5f;
    const Vec3 p[6] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z},
                       {-h.x, -h.y, h.z},  {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}};
    auto face = [&](std::initializer_list<int> idx, Vec3 n) {
        std::vector<uint32_t> v;
        for (int i : idx)
            v.push_back(m.Add(p[i], n));
        for (size_t i = 1; i + 1 < v.size(); ++i)
            m.Tri(v[0], v[i], v[i + 1]);
    };
    face({0, 1, 2, 3}, {0, -1, 0});
    face({0, 1, 5, 4}, {0, 0, -1});
    face({3, 2, 5, 4}, glm::normalize(Vec3(0, size.z, size.y)));
    face({0, 3, 4}, {-1, 0, 0});
    face({1, 2, 5}, {1, 0, 0});
}

float SignedArea(const std::vector<Vec2>& poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 &p = poly[i], &q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5f;
}

float Cross2(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Ear clipping of a simple counter-clockwise polygon; indices into poly.
bool Triangulate(const std::vector<Vec2>& poly, std::vector<uint32_t>& out) {
    std::vector<uint32_t> rest(poly.size());
    for (size_t i = 0; i < poly.size(); ++i)
        rest[i] = static_cast<uint32_t>(i);
    size_t guard = 0;
    while (rest.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            const uint32_t a = rest[(i + rest.size() - 1) % rest.size()], b = rest[i],
                           c = rest[(i + 1) % rest.size()];
            if (Cross2(poly[a], poly[b], poly[c]) <= 1e-9f) continue;
            bool inside = false;
            for (uint32_t o : rest) {
                if (o == a || o == b || o == c) continue;
                if (Cross2(poly[a], poly[b], poly[o]) >= 0 && Cross2(poly[b], poly[c], poly[o]) >= 0 &&
                    Cross2(poly[c], poly[a], poly[o]) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped || ++guard > poly.size() * poly.size()) return false;
    }
    out.insert(out.end(), {rest[0], rest[1], rest[2]});
    return true;
}

// An outline in the x-y plane, extruded along z and centred on z = 0; the bevel chamfers both rims.
bool Extrude(LocalMesh& m, std::vector<Vec2> poly, float depth, float bevel, bool smooth) {
    if (SignedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
    const size_t n = poly.size();
    std::vector<uint32_t> tris;
    if (!Triangulate(poly, tris)) return false;
    const float h = depth * 0.5f;
    const float b = std::min(bevel, h * 0.95f);
    std::vector<Vec2> edgeN(n), vertN(n), inset(poly);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 d = poly[(i + 1) % n] - poly[i];
        edgeN[i] = glm::normalize(Vec2(d.y, -d.x));
    }
    for (size_t i = 0; i < n; ++i) {
        const Vec2 prev = edgeN[(i + n - 1) % n], next = edgeN[i];
        Vec2 miter = prev + next;
        vertN[i] = glm::length(miter) > 1e-6f ? glm::normalize(miter) : next;
        if (b > 0) {
            const float cosHalf = std::max(0.3f, glm::dot(vertN[i], next));
            inset[i] = poly[i] - vertN[i] * (b / cosHalf);
        }
    }
    // Caps, on the inset outline.
    for (float side : {1.0f, -1.0f}) {
        const uint32_t first = static_cast<uint32_t>(m.v.size());
        for (size_t i = 0; i < n; ++i)
            m.Add({inset[i], side * h}, {0, 0, side});
        for (size_t t = 0; t < tris.size(); t += 3)
            m.Tri(first + tris[t], first + tris[t + 1], first + tris[t + 2]);
    }
    // Walls and, with a bevel, the slanted rims; each ring of the outline is a row of vertices.
    struct Ring {
        const std::vector<Vec2>* pts;
        float z;
        float nz;  // how far the normal tilts towards ±z
    };
    std::vector<Ring> rings;
    if (b > 0) rings.push_back({&inset, h, 1});
    rings.push_back({&poly, h - b, 0});
    rings.push_back({&poly, -(h - b), 0});
    if (b > 0) rings.push_back({&inset, -h, -1});
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        const Ring &A = rings[r], &B = rings[r + 1];
        // The rim rows lean their normals by the bevel's slope; the wall rows stay flat.
        const float tiltA = (A.nz != 0 || B.nz != 0) ? 1.0f : 0.0f;
        const float zA = A.nz != 0 ? A.nz : (B.nz != 0 ? B.nz : 0);
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            const Vec2 ni = smooth ? vertN[i] : edgeN[i];
            const Vec2 nj = smooth ? vertN[j] : edgeN[i];
            const Vec3 nA(ni, tiltA * zA), nB(nj, tiltA * zA);
            const uint32_t a = m.Add({(*A.pts)[i], A.z}, glm::normalize(nA));
            const uint32_t bb = m.Add({(*A.pts)[j], A.z}, glm::normalize(nB));
            const uint32_t c = m.Add({(*B.pts)[j], B.z}, glm::normalize(nB));
            const uint32_t d = m.Add({(*B.pts)[i], B.z}, glm::normalize(nA));
            m.Quad(a, bb, c, d);
        }
    }
    return true;
}

// ---- Parts -------------------------------------------------------------------------------------------

struct Material {
    Vec4 color{0.8f, 0.8f, 0.8f, 1};
    Vec4 colorTop{0, 0, 0, 0};
    bool gradient = false;
    Vec4 emissive{0, 0, 0, 1};
    float rim = 0;
};

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A count of segments scaled by the detail asked for: never more than given, nor fewer than `least` (or
// than given, if that is fewer).
int Fewer(int segments, float detail, int least) {
    if (detail >= 1) return segments;
    return std::clamp(static_cast<int>(std::lround(static_cast<float>(segments) * detail)), std::min(segments, least),
                      segments);
}

// sharpBelow: rounded-box edges of a smaller radius are built sharp (a model's reduced-detail bevels).
bool BuildPart(KeyReader& r, const std::string& shape, LocalMesh& local, float detail, float sharpBelow) {
    if (shape == "roundbox" || shape == "box") {
        Vec3 size(1);
        float radius = shape == "box" ? 0.0f : 0.1f;
        int segments = 2;
        r.Floats<3>("size", &size.x);
        if (shape == "roundbox") {
            r.Number("radius", &radius, 0);
            r.Whole("segments", &segments, 1, 8);
        }
        if (!r.Finish("a " + shape)) return false;
        if (size.x <= 0 || size.y <= 0 || size.z <= 0) return r.Fail("size", "every side must be above 0");
        RoundBox(local, size, radius < sharpBelow ? 0.0f : radius, Fewer(segments, detail, 1));
    } else if (shape == "sphere") {
        float radius = 0.5f, arc = 1;
        int segments = 12, rings = 8;
        r.Number("radius", &radius, 0, true);
        r.Whole("segments", &segments, 3, 64);
        r.Whole("rings", &rings, 2, 64);
        r.Number("arc", &arc, 0, true);
        if (!r.Finish("a sphere")) return false;
        if (arc > 1) return r.Fail("arc", "expected at most 1 (the whole sphere)");
        Sphere(local, radius, Fewer(segments, detail, 6), Fewer(rings, detail, 3), arc);
    } else if (shape == "capsule") {
        float radius = 0.25f, height = 1;
        int segments = 12, rings = 3;
        r.Number("radius", &radius, 0, true);
        r.Number("height", &height, 0, true);
        r.Whole("segments", &segments, 3, 64);
        r.Whole("rings", &rings, 1, 32);
        if (!r.Finish("a capsule")) return false;
        Capsule(local, radius, std::max(height, 2 * radius), Fewer(segments, detail, 6), Fewer(rings, detail, 1));
    } else if (shape == "cylinder" || shape == "cone") {
        const bool cone = shape == "cone";
        float radius = 0.5f, height = 1, bevel = 0;
        float radiusTop = cone ? 0.0f : -1.0f;
        int segments = 12, bevelSegments = 2;
        r.Number("radius", &radius, 0, true);
        r.Number("radiusTop", &radiusTop, 0);
        r.Number("height", &height, 0, true);
        r.Whole("segments", &segments, 3, 64);
        r.Number("bevel", &bevel, 0);
        r.Whole("bevelSegments", &bevelSegments, 1, 8);
        if (!r.Finish("a " + shape)) return false;
        if (radiusTop < 0) radiusTop = radius;
        Cylinder(local, radius, radiusTop, height, Fewer(segments, detail, 6), bevel, Fewer(bevelSegments, detail, 1));
    } else if (shape == "torus") {
        float radius = 0.5f, tube = 0.15f;
        int segments = 16, sides = 8;
        r.Number("radius", &radius, 0, true);
        r.Number("tube", &tube, 0, true);
        r.Whole("segments", &segments, 3, 64);
        r.Whole("sides", &sides, 3, 32);
        if (!r.Finish("a torus")) return false;
        Torus(local, radius, tube, Fewer(segments, detail, 6), Fewer(sides, detail, 4));
    } else if (shape == "wedge") {
        Vec3 size(1);
        r.Floats<3>("size", &size.x);
        if (!r.Finish("a wedge")) return false;
        if (size.x <= 0 || size.y <= 0 || size.z <= 0) return r.Fail("size", "every side must be above 0");
        Wedge(local, size);
    } else if (shape == "extrude") {
        std::vector<Vec2> points;
        float depth = 0.1f, bevel = 0;
        bool smooth = false;
        r.Points("points", &points);
        r.Number("depth", &depth, 0, true);
        r.Number("bevel", &bevel, 0);
        r.Flag("smooth", &smooth);
        if (!r.Finish("an extrusion")) return false;
        if (std::fabs(SignedArea(points)) < 1e-8f) return r.Fail("points", "the outline encloses no area");
        if (!Extrude(local, points, depth, bevel, smooth))
            return r.Fail("points", "the outline crosses itself and cannot be filled");
    } else {
        return r.Fail("shape",
                      "unknown shape \"" + shape +
                          "\" (roundbox, box, sphere, capsule, cylinder, cone, torus, wedge or extrude)");
    }
    return true;
}

// Splits every triangle off with its face normal: the faceted low-poly look.
void Facet(LocalMesh& m) {
    LocalMesh flat;
    flat.v.reserve(m.i.size());
    for (size_t t = 0; t + 2 < m.i.size(); t += 3) {
        const Vec3 a = m.v[m.i[t]].p, b = m.v[m.i[t + 1]].p, c = m.v[m.i[t + 2]].p;
        const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        for (int k = 0; k < 3; ++k) {
            flat.i.push_back(static_cast<uint32_t>(flat.v.size()));
            flat.v.push_back({m.v[m.i[t + static_cast<size_t>(k)]].p, n});
        }
    }
    m = std::move(flat);
}

void AppendPart(Model& model, const LocalMesh& local, const Mat4& xf, const Material& mat) {
    const glm::mat3 normalXf = glm::inverseTranspose(glm::mat3(xf));
    const bool mirrored = glm::determinant(glm::mat3(xf)) < 0;
    float y0 = 1e30f, y1 = -1e30f;
    for (const auto& v : local.v) {
        y0 = std::min(y0, v.p.y);
        y1 = std::max(y1, v.p.y);
    }
    const uint32_t first = static_cast<uint32_t>(model.mesh.vertices.size());
    for (const auto& v : local.v) {
        MeshVertex out;
        out.position = Vec3(xf * Vec4(v.p, 1));
        out.normal = glm::normalize(normalXf * v.n);
        Vec4 c = mat.color;
        if (mat.gradient && y1 > y0) c = glm::mix(mat.color, mat.colorTop, (v.p.y - y0) / (y1 - y0));
        for (int k = 0; k < 4; ++k)
            out.color[k] = ToByte(c[k]);
        for (int k = 0; k < 3; ++k)
            out.extra[k] = ToByte(mat.emissive[k]);
        out.extra[3] = ToByte(mat.rim);
        model.mesh.vertices.push_back(out);
    }
    for (size_t t = 0; t + 2 < local.i.size(); t += 3) {
        const uint32_t a = local.i[t], b = local.i[t + 1], c = local.i[t + 2];
        model.mesh.indices.push_back(static_cast<uint16_t>(first + a));
        model.mesh.indices.push_back(static_cast<uint16_t>(first + (mirrored ? c : b)));
        model.mesh.indices.push_back(static_cast<uint16_t>(first + (mirrored ? b : c)));
    }
}

// Built with less detail, a part that lies flatter than this (a lawn's flecks and patches, a pond's ripples)
// loses its sides: at the low preset's half resolution they are a fraction of a pixel tall, yet each sliver
// costs a software rasteriser its setup, and those that graze a pixel's centre speckle the part's rim with
// the side's darker shade. Its top and bottom stay, so it still shows from either side.
constexpr float kFlatPartHeight = 0.01f;

// Drops the sideways triangles of the part whose indices start at firstIndex, when it is that flat; true when
// it did. The vertices only they used stay until DropUnusedVertices.
bool DropFlatPartSides(MeshData& mesh, size_t firstIndex) {
    std::vector<uint16_t>& ix = mesh.indices;
    float y0 = std::numeric_limits<float>::max(), y1 = std::numeric_limits<float>::lowest();
    for (size_t t = firstIndex; t < ix.size(); ++t) {
        y0 = std::min(y0, mesh.vertices[ix[t]].position.y);
        y1 = std::max(y1, mesh.vertices[ix[t]].position.y);
    }
    if (y1 - y0 >= kFlatPartHeight) return false;
    size_t kept = firstIndex;
    for (size_t t = firstIndex; t + 2 < ix.size(); t += 3) {
        const Vec3 a = mesh.vertices[ix[t]].position, b = mesh.vertices[ix[t + 1]].position,
                   c = mesh.vertices[ix[t + 2]].position;
        const Vec3 g = glm::cross(b - a, c - a);
        const float length = glm::length(g);
        if (length <= 0 || std::fabs(g.y) < 0.5f * length) continue;
        for (size_t k = 0; k < 3; ++k)
            ix[kept++] = ix[t + k];
    }
    const bool dropped = kept != ix.size();
    ix.resize(kept);
    return dropped;
}

// Leaves out the vertices no index uses, keeping the others in their order (the upload's grouping of a
// part's triangles reads it).
void DropUnusedVertices(MeshData& mesh) {
    std::vector<int> remap(mesh.vertices.size(), -1);
    for (uint16_t i : mesh.indices)
        remap[i] = 0;
    std::vector<MeshVertex> vertices;
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        if (remap[v] < 0) continue;
        remap[v] = static_cast<int>(vertices.size());
        vertices.push_back(mesh.vertices[v]);
    }
    if (vertices.size() == mesh.vertices.size()) return;
    for (uint16_t& i : mesh.indices)
        i = static_cast<uint16_t>(remap[i]);
    mesh.vertices = std::move(vertices);
}

// A part's triangles in the model's index list, and whether the part is a closed convex solid (its faces
// bound all that lies within).
struct PartSpan {
    size_t firstIndex = 0, indexCount = 0;
    bool solid = false;
};

// Drops the body's triangles that lie wholly inside another part's solid: a crate's lid under its band, a
// post's inner faces in the crate's body, a block's foot under the block, a flower's stem in its head. No camera outside the model sees
// them (a ray to them enters that solid first, through a face that stays), and a light's ray meets that
// face first too, so pictures and shadows keep every pixel; but a software rasteriser covers them, tests
// their depth and throws them away, at nearly the cost of shading them. A vertex counts as inside when it
// is a quarter millimetre or more within every face plane, a few steps of the depth buffer at the camera. The outline
// shell stays as it was built, from the whole body; the vertices no triangle uses any more are dropped.
void DropEnclosed(MeshData& mesh, const std::vector<PartSpan>& parts) {
    constexpr float kInside = 2.5e-4f;
    struct Solid {
        std::vector<Vec4> planes;  // outward normal, offset
        Vec3 lo{1e30f}, hi{-1e30f};
    };
    std::vector<Solid> solids(parts.size());
    bool any = false;
    for (size_t p = 0; p < parts.size(); ++p) {
        if (!parts[p].solid) continue;
        Solid& s = solids[p];
        for (size_t t = parts[p].firstIndex; t < parts[p].firstIndex + parts[p].indexCount; t += 3) {
            const Vec3 a = mesh.vertices[mesh.indices[t]].position, b = mesh.vertices[mesh.indices[t + 1]].position,
                       c = mesh.vertices[mesh.indices[t + 2]].position;
            const Vec3 g = glm::cross(b - a, c - a);
            if (glm::length(g) < 1e-9f) continue;
            const Vec3 n = glm::normalize(g);
            s.planes.emplace_back(n, glm::dot(n, a));
            for (const Vec3& v : {a, b, c}) {
                s.lo = glm::min(s.lo, v);
                s.hi = glm::max(s.hi, v);
            }
        }
        any = any || !s.planes.empty();
    }
    if (!any) return;
    auto inside = [&](const Solid& s, const Vec3& v) {
        if (glm::any(glm::lessThan(v, s.lo)) || glm::any(glm::greaterThan(v, s.hi))) return false;
        for (const Vec4& pl : s.planes)
            if (glm::dot(Vec3(pl), v) > pl.w - kInside) return false;
        return true;
    };
    std::vector<uint16_t> kept;
    kept.reserve(mesh.indices.size());
    for (size_t p = 0; p < parts.size(); ++p) {
        for (size_t t = parts[p].firstIndex; t < parts[p].firstIndex + parts[p].indexCount; t += 3) {
            bool hidden = false;
            for (size_t q = 0; q < parts.size() && !hidden; ++q) {
                if (q == p || solids[q].planes.empty()) continue;
                hidden = inside(solids[q], mesh.vertices[mesh.indices[t]].position) &&
                         inside(solids[q], mesh.vertices[mesh.indices[t + 1]].position) &&
                         inside(solids[q], mesh.vertices[mesh.indices[t + 2]].position);
            }
            if (!hidden) kept.insert(kept.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(t),
                                     mesh.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
        }
    }
    const size_t body = mesh.BodyIndexCount();
    if (kept.size() == body) return;
    const size_t shell = kept.size();
    kept.insert(kept.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(body), mesh.indices.end());
    if (mesh.shellFirstIndex != SIZE_MAX) mesh.shellFirstIndex = shell;
    mesh.indices = std::move(kept);
    DropUnusedVertices(mesh);
}

// A darker shell around the whole model, pushed out along the smoothed normals and turned inside out, so
// that only its rim shows around the silhouette. Its normals are zero: the shader draws it unlit.
void AddOutline(Model& model, float width, const Vec4& color) {
    auto& verts = model.mesh.vertices;
    const size_t count = verts.size();
    const size_t triangles = model.mesh.indices.size();
    struct KeyHash {
        size_t operator()(const glm::ivec3& k) const {
            return static_cast<size_t>(k.x) * 73856093u ^ static_cast<size_t>(k.y) * 19349663u ^
                   static_cast<size_t>(k.z) * 83492791u;
        }
    };
    // Hard edges split a position into several vertices; the shell must move them together or it cracks.
    std::unordered_map<glm::ivec3, Vec3, KeyHash> smoothed;
    auto key = [](const Vec3& p) { return glm::ivec3(glm::round(p * 2000.0f)); };
    for (size_t t = 0; t + 2 < triangles; t += 3) {
        const Vec3 a = verts[model.mesh.indices[t]].position, b = verts[model.mesh.indices[t + 1]].position,
                   c = verts[model.mesh.indices[t + 2]].position;
        const Vec3 n = glm::cross(b - a, c - a);
        for (const Vec3& p : {a, b, c})
            smoothed[key(p)] += n;
    }
    for (size_t i = 0; i < count; ++i) {
        MeshVertex v = verts[i];
        Vec3 n = smoothed[key(v.position)];
        n = glm::length(n) > 1e-12f ? glm::normalize(n) : v.normal;
        v.position += n * width;
        v.normal = Vec3(0);
        for (int k = 0; k < 4; ++k)
            v.color[k] = ToByte(color[k]);
        for (auto& e : v.extra)
            e = 0;
        verts.push_back(v);
    }
    model.mesh.shellFirstIndex = triangles;
    for (size_t t = 0; t + 2 < triangles; t += 3) {
        const auto a = model.mesh.indices[t], b = model.mesh.indices[t + 1], c = model.mesh.indices[t + 2];
        model.mesh.indices.push_back(static_cast<uint16_t>(a + count));
        model.mesh.indices.push_back(static_cast<uint16_t>(c + count));
        model.mesh.indices.push_back(static_cast<uint16_t>(b + count));
    }
}

}  // namespace

bool ParseColor(const Json& j, Vec4* out, std::string* error) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            Vec4 c(1);
            for (size_t k = 0; k * 2 + 1 < s.size(); ++k)
                c[static_cast<int>(k)] =
                    static_cast<float>(std::stoi(s.substr(1 + k * 2, 2), nullptr, 16)) / 255.0f;
            *out = c;
            return true;
        }
        *error = "expected a colour \"#rrggbb\", got " + JsonKind(j);
        return false;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        *error = "expected a colour [r, g, b] or [r, g, b, a], got " + JsonKind(j);
        return false;
    }
    Vec4 c(1);
    for (size_t k = 0; k < j.size(); ++k) {
        if (!j[k].is_number()) {
            *error = "expected colour numbers from 0 to 1, got " + JsonKind(j[k]) + " inside";
            return false;
        }
        c[static_cast<int>(k)] = j[k].get<float>();
    }
    *out = c;
    return true;
}

bool BuildModel(const Json& j, Model* out, std::string* error, float detail) {
    out->mesh = MeshData{};
    if (!j.is_object()) {
        *error = "expected an object with a \"parts\" array";
        return false;
    }
    KeyReader top(j, "");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "parts" && it.key() != "outline" && it.key() != "lowDetailSharpBelow" &&
            it.key() != "comment") {
            *error = it.key() + ": unknown field (a model takes parts, outline, lowDetailSharpBelow and comment)";
            return false;
        }
    }
    const Json* parts = nullptr;
    if (auto it = j.find("parts"); it != j.end()) parts = &*it;
    if (!parts || !parts->is_array() || parts->empty()) {
        *error = "parts: expected a non-empty array of parts";
        return false;
    }
    float sharpBelow = 0;
    top.Number("lowDetailSharpBelow", &sharpBelow, 0);
    if (!top.error.empty()) {
        *error = top.error;
        return false;
    }
    if (detail >= 1) sharpBelow = 0;
    std::vector<PartSpan> spans;
    for (size_t p = 0; p < parts->size(); ++p) {
        const Json& pj = (*parts)[p];
        const std::string path = "parts[" + std::to_string(p) + "]";
        if (!pj.is_object()) {
            *error = path + ": expected an object, got " + JsonKind(pj);
            return false;
        }
        KeyReader r(pj, path);
        std::string shape;
        if (!r.Text("shape", &shape)) {
            *error = r.error;
            return false;
        }
        Vec3 position(0), rotation(0), scale(1);
        Material mat;
        bool flat = false;
        r.Floats<3>("position", &position.x);
        r.Floats<3>("rotation", &rotation.x);
        r.Floats<3>("scale", &scale.x);
        r.Colour("color", &mat.color);
        mat.gradient = r.Has("colorTop");
        r.Colour("colorTop", &mat.colorTop);
        r.Colour("emissive", &mat.emissive);
        r.Number("rim", &mat.rim, 0);
        r.Flag("flat", &flat);
        LocalMesh local;
        if (!BuildPart(r, shape, local, detail, sharpBelow)) {
            *error = r.error;
            return false;
        }
        if (scale.x == 0 || scale.y == 0 || scale.z == 0) {
            *error = path + ".scale: no axis may be 0";
            return false;
        }
        if (flat) Facet(local);
        const Mat4 xf = glm::translate(Mat4(1), position) * glm::mat4_cast(QuatFromEuler(rotation)) *
                        glm::scale(Mat4(1), scale);
        const size_t first = out->mesh.indices.size();
        AppendPart(*out, local, xf, mat);
        // A torus and an outline may be concave; the other shapes are convex, and closed unless their sides
        // were dropped.
        const bool open = detail < 1 && DropFlatPartSides(out->mesh, first);
        const bool convex = shape == "roundbox" || shape == "box" || shape == "sphere" || shape == "capsule" ||
                            shape == "cylinder" || shape == "cone" || shape == "wedge";
        spans.push_back({first, out->mesh.indices.size() - first, convex && !open});
    }
    const Json* outline = top.Object("outline");
    if (!top.error.empty()) {
        *error = top.error;
        return false;
    }
    if (outline) {
        KeyReader r(*outline, "outline");
        float width = 0.02f;
        Vec4 color(0.1f, 0.1f, 0.12f, 1);
        r.Number("width", &width, 0, true);
        r.Colour("color", &color);
        if (!r.Finish("the outline")) {
            *error = r.error;
            return false;
        }
        AddOutline(*out, width, color);
    }
    if (out->mesh.vertices.size() > 65535) {
        *error = "more than 65535 vertices; use fewer segments";
        return false;
    }
    DropEnclosed(out->mesh, spans);
    if (detail < 1) DropUnusedVertices(out->mesh);
    Vec3 lo(1e30f), hi(-1e30f);
    for (const auto& v : out->mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    out->boundsMin = lo;
    out->boundsMax = hi;
    const Vec3 centre = (lo + hi) * 0.5f;
    float r2 = 0;
    for (const auto& v : out->mesh.vertices)
        r2 = std::max(r2, glm::dot(v.position - centre, v.position - centre));
    out->radius = std::sqrt(r2);
    out->triangles = out->mesh.TriangleCount();
    return true;
}

const MeshData& Model::Mesh(MeshData& scratch, float detail) const {
    if (recipe.empty()) return mesh;
    Model again;
    std::string error;
    const Json j = Json::parse(recipe, nullptr, false);
    // The recipe built once already; the same text builds the same mesh (or, with less detail, one with
    // fewer segments of the same shapes: the counts were checked at the first build).
    if (!BuildModel(j, &again, &error, detail))
        BG_LOG_ERROR("model", "%s: cannot build again: %s", name.c_str(), error.c_str());
    scratch = std::move(again.mesh);
    return scratch;
}

bool ModelLibrary::Add(const std::string& name, const Json& j, std::string* error) {
    auto model = std::make_unique<Model>();
    model->name = name;
    if (!BuildModel(j, model.get(), error)) return false;
    model->recipe = j.dump();
    model->mesh = MeshData{};
    models_[name] = std::move(model);
    ++revision_;
    return true;
}

bool ModelLibrary::LoadDir(const std::filesystem::path& dir, std::string* error) {
    return LoadLibraryFolder(
        dir, "models", "model", [this](const std::string& name) { return models_.count(name) > 0; },
        [this](const std::string& name, const Json& j, std::string* why) { return Add(name, j, why); }, error);
}

const Model* ModelLibrary::Find(std::string_view name) const {
    auto it = models_.find(name);
    return it == models_.end() ? nullptr : it->second.get();
}

ModelLibrary& Models() {
    static ModelLibrary library;
    return library;
}

bool FieldTraits<ModelRef>::Load(const Json& j, ModelRef& v, LoadContext& ctx) {
    return LoadLibraryRef(j, v, &ModelRef::model, Models(), "model", "models", ctx);
}

}  // namespace bg
