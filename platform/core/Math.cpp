/*
 * Computes the angles, rotations, colours and matrices that need more than a line or two.
 * Rotations are built as unit quaternions, and most of the branches guard inputs where a direction
 * vanishes, a divisor nears zero or rounding leaves the domain of acos or asin. LookRotation goes
 * through FromBasis, and RotateTowards measures with Angle and then moves with Slerp. Nothing here
 * keeps state between calls.
 */
#include "platform/core/Math.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

float Angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(from.SqrLength() * to.SqrLength());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN.
    float c = std::clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRadToDeg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float angle = Angle(from, to);
    // From forward to right about up, the cross product is (0, 1, 0), so the result is +90;
    // swapping the two gives -90.
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first, so this order is what makes z, x, y the order of
    // application; EulerAngles relies on it.
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

// Takes unit, mutually perpendicular axes. Each branch divides by four times one quaternion
// component, chosen to be well away from zero. A half turn about y has trace -1 and m11 = 1 as its
// largest diagonal entry, so s = 4 and y = 1, where the trace branch would have divided by zero.
static Quat FromBasis(Vec3 right, Vec3 up, Vec3 forward) {
    // Columns of the rotation matrix are the rotated axes.
    float m00 = right.x, m01 = up.x, m02 = forward.x;
    float m10 = right.y, m11 = up.y, m12 = forward.y;
    float m20 = right.z, m21 = up.z, m22 = forward.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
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
    return q.Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() == 0.0f) return Identity();
    Vec3 r = Cross(up, f);
    if (r.SqrLength() < 1e-12f) {
        // Looking straight along `up`: any right axis will do; keep it stable.
        r = Cross(std::abs(f.x) < 0.9f ? Vec3::Right() : Vec3::Forward(), f);
        // The second cross product leaves the part of the chosen axis that is perpendicular to f.
        // For f straight up, Right x f is forward and f x forward is Right again.
        r = Cross(f, r);
    }
    r = r.Normalized();
    Vec3 u = Cross(f, r);
    return FromBasis(r, u, f);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    float d = Dot(a, b);
    if (d > 0.999999f) return Identity();
    // For opposite directions the cross product vanishes and gives no axis, so any axis
    // perpendicular to `a` serves; Up replaces Right when `a` lies along x.
    if (d < -0.999999f) {
        Vec3 axis = Cross(Vec3::Right(), a);
        if (axis.SqrLength() < 1e-6f) axis = Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(a, b);
    // Normalizing (a x b, 1 + cos) halves the angle without trigonometry: at 90 degrees both parts
    // have length 1 and become 0.707, the sine and cosine of 45.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Quat::Normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len < 1e-12f) return Identity();
    return {x / len, y / len, z / len, w / len};
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Values a hair under a full turn, often rounding noise around zero, read as 0 rather than
    // 359.9999; -90 becomes 270.
    if (r >= 359.9995f) r = 0.0f;
    return r;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Y * X * Z: read the pitch from the rotated forward's height, then yaw and roll.
    Vec3 f = Forward();
    Vec3 u = Up();
    float pitch = std::asin(std::clamp(-f.y, -1.0f, 1.0f));
    float yaw, roll;
    // Beyond about 89 degrees of pitch, f.x and f.z are too small to give a reliable yaw. Below
    // that, r.y and u.y share the positive factor cos(pitch), which atan2 cancels.
    if (std::abs(f.y) < 0.9999f) {
        yaw = std::atan2(f.x, f.z);
        Vec3 r = Right();
        roll = std::atan2(r.y, u.y);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        Vec3 r = Right();
        yaw = std::atan2(-r.z, r.x);
        roll = 0.0f;
    }
    return {Wrap360(pitch * kRadToDeg), Wrap360(yaw * kRadToDeg), Wrap360(roll * kRadToDeg)};
}

float Angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
    // half the angle, hence the doubling below; differences under about 0.16 degrees count as 0.
    float d = std::min(std::abs(Dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRadToDeg;
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    // Negating b keeps its rotation but takes the shorter arc.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Near-equal rotations would divide by a sine close to zero, so they are blended linearly and
    // renormalized.
    if (d > 0.9995f) {
        Quat q{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t)};
        return q.Normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    // Avoids dividing by zero and lands exactly on `to`. Otherwise 10 degrees of a 40 degree gap
    // gives t = 0.25.
    if (angle == 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Color Color::FromHSV(float h, float s, float v, float a) {
    // Hue wraps, so 1.25 and 0.25 are the same. For 0.25 with s = v = 1, hp is 1.5 and xx is 0.5,
    // which gives (0.5, 1, 0).
    h = h - std::floor(h);
    float c = v * s;
    float hp = h * 6.0f;
    float xx = c * (1.0f - std::abs(std::fmod(hp, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hp) % 6) {
        case 0: r = c, g = xx; break;
        case 1: r = xx, g = c; break;
        case 2: g = c, b = xx; break;
        case 3: g = xx, b = c; break;
        case 4: r = xx, b = c; break;
        default: r = c, b = xx; break;
    }
    float m = v - c;
    return {r + m, g + m, b + m, a};
}

glm::mat4 TRS(Vec3 p, Quat r, Vec3 s) {
    // glm's constructor takes w first, unlike Quat.
    glm::quat q(r.w, r.x, r.y, r.z);
    glm::mat4 m = glm::mat4_cast(q);
    // Scaling the columns puts the scale before the rotation, along the object's own axes.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p.x, p.y, p.z, 1.0f);
    return m;
}

Vec3 TransformPoint(const glm::mat4& m, Vec3 p) {
    glm::vec4 v = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {v.x, v.y, v.z};
}

Vec3 TransformDirection(const glm::mat4& m, Vec3 d) {
    // With w = 0 the translation drops out, but scale still changes the length.
    glm::vec4 v = m * glm::vec4(d.x, d.y, d.z, 0.0f);
    return {v.x, v.y, v.z};
}

}  // namespace eng
