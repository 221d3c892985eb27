/*
 * Turns a collider and its object's pose into a WorldShape, then answers bounds, closest-point and
 * ray questions from that value with closed formulas. Box questions are solved in the box's own
 * frame and rotated back; spheres and capsules are treated as the points within a radius of a
 * centre or a segment. The ray tests count an origin inside the shape as a miss and write their
 * outputs only on a hit. Nothing is kept between calls, so a WorldShape goes stale once its object
 * moves.
 */
#include "platform/physics/Geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"

namespace eng {
namespace {

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxOf(Vec3 v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// Tolerance on the far end, so that a surface at exactly the maximum distance is not lost to rounding.
float Reach(float maxT) {
    // The slack is absolute up to 1 metre and relative beyond it: 1 becomes 1.00001 and 100
    // becomes 100.001.
    return maxT + 1e-5f * std::max(1.0f, maxT);
}

Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    Vec3 ab = b - a;
    float len2 = ab.SqrLength();
    // The ends practically coincide, and dividing by this length would blow up.
    if (len2 < 1e-12f) return a;
    float t = std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Solves |m + d t|² = r² for the nearer root, which relies on `d` having unit length. From 5
// metres away straight at a sphere of radius 1, b = -5, cc = 24 and disc = 1, so the hit is at 4.
bool RaySphere(Vec3 o, Vec3 d, Vec3 c, float r, float maxT, float& t, Vec3& n) {
    Vec3 m = o - c;
    float b = Dot(m, d);
    float cc = Dot(m, m) - r * r;
    // An origin inside or on the surface is a miss, and so is a ray whose direction leads away
    // from the centre.
    if (cc <= 0.0f || b > 0.0f) return false;
    float disc = b * b - cc;
    if (disc < 0.0f) return false;
    float hit = -b - std::sqrt(disc);
    if (hit < 0.0f) hit = 0.0f;
    if (hit > Reach(maxT)) return false;
    t = hit;
    n = (o + d * hit - c).Normalized();
    return true;
}

}  // namespace

WorldShape ShapeOf(const Collider& c) {
    const Object& o = c.GetObject();
    WorldShape s;
    s.kind = c.GetKind();
    s.rotation = o.Rotation();
    s.center = o.TransformPoint(c.Center());
    // Mirrored objects have negative scale; the absolute value keeps extents and radii positive.
    Vec3 scale = Abs(o.LossyScale());
    switch (s.kind) {
        case Collider::Kind::Box:
            s.halfExtents = Scale(static_cast<const BoxCollider&>(c).Size(), scale) * 0.5f;
            break;
        case Collider::Kind::Sphere:
            // A sphere stays a sphere under uneven scale: the largest axis decides, so scale (1,
            // 2, 3) triples the radius.
            s.radius = static_cast<const SphereCollider&>(c).Radius() * MaxOf(scale);
            break;
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            int axis = static_cast<int>(cap.Axis());
            float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
            float across = axis == 0   ? std::max(scale.y, scale.z)
                           : axis == 1 ? std::max(scale.x, scale.z)
                                       : std::max(scale.x, scale.y);
            s.radius = cap.Radius() * across;
            // The height includes both caps. Radius 0.5 and height 2 leave a half segment of 0.5;
            // a height of 0.6 is raised to 1, which leaves 0 and makes the capsule a sphere.
            float height = std::max(cap.Height() * along, 2.0f * s.radius);
            s.halfSegment = height * 0.5f - s.radius;
            Vec3 local = axis == 0 ? Vec3::Right() : axis == 1 ? Vec3::Up() : Vec3::Forward();
            s.axis = s.rotation * local;
            break;
        }
    }
    return s;
}

Bounds BoundsOf(const WorldShape& s) {
    switch (s.kind) {
        case Collider::Kind::Box: {
            Vec3 ax = s.rotation * Vec3::Right(), ay = s.rotation * Vec3::Up(),
                 az = s.rotation * Vec3::Forward();
            // Each rotated half edge adds its absolute share to every world axis. A cube with half
            // extents 0.5 turned 45° about y reaches about 0.707 along x and z.
            Vec3 e = Abs(ax) * s.halfExtents.x + Abs(ay) * s.halfExtents.y + Abs(az) * s.halfExtents.z;
            return {s.center, e};
        }
        case Collider::Kind::Sphere:
            return {s.center, Vec3{1, 1, 1} * s.radius};
        case Collider::Kind::Capsule:
            return {s.center, Abs(s.axis) * s.halfSegment + Vec3{1, 1, 1} * s.radius};
    }
    return {};
}

// A point inside the shape comes back as its own closest point, apart from rounding in the box
// case.
Vec3 ClosestPointOn(const WorldShape& s, Vec3 p) {
    switch (s.kind) {
        case Collider::Kind::Box: {
            Quat inv = s.rotation.Inverse();
            Vec3 local = inv * (p - s.center);
            local = {std::clamp(local.x, -s.halfExtents.x, s.halfExtents.x),
                     std::clamp(local.y, -s.halfExtents.y, s.halfExtents.y),
                     std::clamp(local.z, -s.halfExtents.z, s.halfExtents.z)};
            return s.center + s.rotation * local;
        }
        case Collider::Kind::Sphere:
        case Collider::Kind::Capsule: {
            Vec3 core =
                s.kind == Collider::Kind::Sphere ? s.center : ClosestOnSegment(s.SegmentA(), s.SegmentB(), p);
            Vec3 d = p - core;
            float len = d.Length();
            // Also catches a point lying on the core itself, where the division below would be by
            // zero.
            if (len <= s.radius) return p;
            return core + d * (s.radius / len);
        }
    }
    return p;
}

bool RayShape(const WorldShape& s, Vec3 o, Vec3 d, float maxT, float& t, Vec3& normal) {
    switch (s.kind) {
        case Collider::Kind::Sphere:
            return RaySphere(o, d, s.center, s.radius, maxT, t, normal);
        case Collider::Kind::Box: {
            Quat inv = s.rotation.Inverse();
            // Only rotation and offset are undone, since scale is already in the half extents;
            // distances along the ray are therefore the same in both frames.
            Vec3 lo = inv * (o - s.center), ld = inv * d;
            float lop[3] = {lo.x, lo.y, lo.z}, ldp[3] = {ld.x, ld.y, ld.z};
            float h[3] = {s.halfExtents.x, s.halfExtents.y, s.halfExtents.z};
            bool inside = true;
            for (int i = 0; i < 3; ++i)
                if (std::fabs(lop[i]) > h[i]) inside = false;
            if (inside) return false;
            // Slab test: `tmin` is the latest entry and `tmax` the earliest exit over the three
            // axes. With half extents 1, origin (-3, 0.5, 0) and direction (1, 0, 0), x gives 2
            // and 4, the other axes set no limit, and the hit is at 2 with normal (-1, 0, 0).
            float tmin = -1e30f, tmax = 1e30f;
            int axis = -1;
            float sign = 1;
            for (int i = 0; i < 3; ++i) {
                // Parallel to this pair of faces: outside them the ray can't hit, between them the
                // axis sets no limit and must not be divided by.
                if (std::fabs(ldp[i]) < 1e-12f) {
                    if (std::fabs(lop[i]) > h[i]) return false;
                    continue;
                }
                float t1 = (-h[i] - lop[i]) / ldp[i], t2 = (h[i] - lop[i]) / ldp[i];
                // The face entered looks against the ray, so its normal has the opposite sign to
                // the direction.
                float nearSign = ldp[i] > 0 ? -1.0f : 1.0f;
                if (t1 > t2) std::swap(t1, t2);
                if (t1 > tmin) {
                    tmin = t1;
                    axis = i;
                    sign = nearSign;
                }
                tmax = std::min(tmax, t2);
            }
            // `tmin` past `tmax` means the ray leaves one slab before it enters another; a
            // negative value means the box lies behind the origin.
            if (axis < 0 || tmin > tmax || tmax < 0.0f || tmin < 0.0f || tmin > Reach(maxT)) return false;
            t = tmin;
            Vec3 n = axis == 0 ? Vec3{sign, 0, 0} : axis == 1 ? Vec3{0, sign, 0} : Vec3{0, 0, sign};
            normal = s.rotation * n;
            return true;
        }
        case Collider::Kind::Capsule: {
            Vec3 a = s.SegmentA(), b = s.SegmentB();
            float r = s.radius;
            if ((o - ClosestOnSegment(a, b, o)).SqrLength() <= r * r) return false;
            bool found = false;
            float best = 0;
            Vec3 bestN;
            float len = 2.0f * s.halfSegment;
            if (len > 1e-6f) {
                Vec3 u = s.axis;
                Vec3 m = o - a;
                float md = Dot(m, u), dd = Dot(d, u);
                // Dropping the parts along the axis leaves a ray against a circle, which is the
                // side of an endless cylinder.
                Vec3 mp = m - u * md, dp = d - u * dd;
                float qa = Dot(dp, dp), qb = Dot(mp, dp), qc = Dot(mp, mp) - r * r;
                // A ray along the axis can't cross the side, so it is left to the caps.
                if (qa > 1e-12f) {
                    float disc = qb * qb - qa * qc;
                    if (disc >= 0.0f) {
                        float hit = (-qb - std::sqrt(disc)) / qa;
                        float along = md + dd * hit;
                        // `along` is the hit's place on the segment; beyond either end the
                        // cylinder is not part of the capsule. A hit within it is the first entry,
                        // because the capsule lies wholly inside that cylinder, so the caps need
                        // no test.
                        if (hit >= 0.0f && hit <= Reach(maxT) && along >= 0.0f && along <= len) {
                            found = true;
                            best = hit;
                            bestN = ((mp + dp * hit) / r).Normalized();
                        }
                    }
                }
            }
            if (!found) {
                float ta, tb;
                Vec3 na, nb;
                bool ha = RaySphere(o, d, a, r, maxT, ta, na), hb = RaySphere(o, d, b, r, maxT, tb, nb);
                // `ta` and `tb` are set only by a hit, so they are compared only when both caps
                // were hit.
                if (ha && (!hb || ta <= tb)) {
                    found = true, best = ta, bestN = na;
                } else if (hb) {
                    found = true, best = tb, bestN = nb;
                }
            }
            if (!found) return false;
            t = best;
            normal = bestN;
            return true;
        }
    }
    return false;
}

}  // namespace eng
