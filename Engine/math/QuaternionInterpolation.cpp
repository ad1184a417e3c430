// Quaternion interpolation: slerp, squad and the logarithm tools that build squad's inner
// control quaternions.
#include <Engine/math/Quaternion.h>

#include <cmath>

namespace
{
// The interpolation itself, shared by Slerp and SquadSlerp.
CEng_Quaternion Interpolate(const CEng_Quaternion &from, const CEng_Quaternion &to, float t)
{
    // For unit inputs this is the cosine of half the rotation angle between them. Orientations 90
    // degrees apart give about 0.707, so omega is pi/4 and at t = 0.5 both scales are 0.383 /
    // 0.707, about 0.541.
    float cosom = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    CEng_Quaternion to1 = to;
    if (cosom < 0)
    {
        // The other sign of the same rotation lies on the shorter arc.
        cosom = -cosom;
        to1.w = -to.w;
        to1.x = -to.x;
        to1.y = -to.y;
        to1.z = -to.z;
    }
    float scale0;
    float scale1;
    if (1.0 - cosom > 1e-12)
    {
        const float omega = std::acos(cosom);
        const float sinom = std::sin(omega);
        scale0 = std::sin((1 - t) * omega) / sinom;
        scale1 = std::sin(t * omega) / sinom;
    }
    else
    {
        // cosom at 1 or more: no arc to follow (and acos would fail above 1).
        scale0 = 1 - t;
        scale1 = t;
    }
    CEng_Quaternion r;
    r.x = scale0 * from.x + scale1 * to1.x;
    r.y = scale0 * from.y + scale1 * to1.y;
    r.z = scale0 * from.z + scale1 * to1.z;
    r.w = scale0 * from.w + scale1 * to1.w;
    return r;
}
} // namespace

void CEng_Quaternion::Slerp(CEng_Quaternion from, CEng_Quaternion to, float t)
{
    *this = Interpolate(from, to, t);
}

// The last weight is 0 at t = 0 and t = 1, so the curve passes through the rotations a and b. In
// between, p and q pull on it, most at t = 0.5, where the weight peaks at 0.5.
void CEng_Quaternion::SquadSlerp(CEng_Quaternion a, CEng_Quaternion p, CEng_Quaternion q,
                                 CEng_Quaternion b, float t)
{
    const CEng_Quaternion ab = Interpolate(a, b, t);
    const CEng_Quaternion pq = Interpolate(p, q, t);
    *this = Interpolate(ab, pq, 2 * t * (1 - t));
}

void CEng_Quaternion::Invert()
{
    const float len = GetLength();
    if (std::fabs(len) < 1e-12)
    {
        Reset();
        return;
    }
    const float s = 1 / len;
    x = -x * s;
    y = -y * s;
    z = -z * s;
    w = w * s;
}

// Turns a unit quaternion (cos theta, sin theta * axis) into (0, theta * axis). atan2 copes with a
// w rounded past 1, where acos would give NaN.
void CEng_Quaternion::Ln()
{
    const float r = std::sqrt(x * x + y * y + z * z);
    const float theta = std::atan2(r, w);
    const float k = std::fabs(r) < 1e-12 ? 0 : theta / r;
    x *= k;
    y *= k;
    z *= k;
    w = 0;
}

void CEng_Quaternion::LnDif(CEng_Quaternion a, CEng_Quaternion b)
{
    CEng_Quaternion invp = a;
    invp.Invert();
    Mult(invp, b);
    Ln();
}

void CEng_Quaternion::Exp()
{
    const float r = std::sqrt(x * x + y * y + z * z);
    // sin(r) / r tends to 1 as r nears 0, so a zero vector gives the identity rather than NaN.
    const float k = std::fabs(r) < 1e-12 ? 1 : std::sin(r) / r;
    x *= k;
    y *= k;
    z *= k;
    w = std::cos(r);
}

// Evaluates cur * exp(-(ln(cur^-1 * next) + ln(cur^-1 * prev)) / 4). When prev and next lie equal
// turns either side of cur, the logarithms cancel and the result is cur.
void CEng_Quaternion::InnerPoint(CEng_Quaternion prev, CEng_Quaternion cur, CEng_Quaternion next)
{
    CEng_Quaternion dnT;
    dnT.LnDif(cur, next);
    CEng_Quaternion dpT;
    dpT.LnDif(cur, prev);
    CEng_Quaternion xT;
    xT.w = (dnT.w + dpT.w) * -0.25f;
    xT.x = (dnT.x + dpT.x) * -0.25f;
    xT.y = (dnT.y + dpT.y) * -0.25f;
    xT.z = (dnT.z + dpT.z) * -0.25f;
    xT.Exp();
    Mult(cur, xT);
}
