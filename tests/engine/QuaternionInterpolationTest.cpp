// Quaternion interpolation: slerp, squad, and the inverse, logarithm and exponential that build
// squad's inner control quaternions.
#include "MathExpect.h"

#include <Engine/math/Quaternion.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979323846;

// A turn of `degrees` about X.
CEng_Quaternion AboutX(double degrees)
{
    // A unit quaternion holds the cosine and sine of half the turn, hence 360 and not 180:
    // AboutX(60) is w = cos 30° = 0.866, x = sin 30° = 0.5.
    return MakeQuaternion(float(std::cos(degrees * Pi / 360)), float(std::sin(degrees * Pi / 360)),
                          0, 0);
}

Wxyz Of(const CEng_Quaternion &q)
{
    return {q.w, q.x, q.y, q.z};
}

Wxyz Negated(const CEng_Quaternion &q)
{
    return {-q.w, -q.x, -q.y, -q.z};
}
} // namespace

TEST(Slerp, EndpointsTakeTheShorterArc)
{
    const CEng_Quaternion from = AboutX(20);
    const CEng_Quaternion near = AboutX(100);
    // The dot product is cos 10° × -0.8, about -0.79, so the shorter arc runs to -far. That is the
    // same rotation, but at t = 1 the components come out as (0.8, 0, -0.6, 0).
    const CEng_Quaternion far = MakeQuaternion(-0.8f, 0, 0.6f, 0); // dot with from < 0
    CEng_Quaternion q;
    q.Slerp(from, near, 0);
    EXPECT_TRUE(QuaternionNear(q, Of(from)));
    q.Slerp(from, near, 1);
    EXPECT_TRUE(QuaternionNear(q, Of(near)));
    q.Slerp(from, far, 1);
    EXPECT_TRUE(QuaternionNear(q, Negated(far)));
}

TEST(Slerp, FollowsAndExtendsTheArc)
{
    // t scales the 90-degree turn and is not clamped to 0..1: 0.25 gives 22.5 degrees, 2 carries
    // on to 180 and -1 runs backwards to -90.
    struct Case
    {
        float t;
        double degrees;
    } cases[] = {{0.5f, 45}, {0.25f, 22.5}, {2, 180}, {-1, -90}};
    for (const Case &c : cases)
    {
        CEng_Quaternion q;
        q.Slerp(CEng_Quaternion(), AboutX(90), c.t);
        EXPECT_TRUE(QuaternionNear(q, Of(AboutX(c.degrees)), 1e-6)) << c.t;
    }
}

// The angle between equal keys is zero, so the textbook weights sin(...) / sin(angle) would be
// 0/0. The key has to come back for any t, including those outside 0..1.
TEST(Slerp, OfAQuaternionWithItselfIsThatQuaternion)
{
    CEng_Quaternion key;
    key.EulerToQuat(33, -12, 140);
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f, -0.5f})
    {
        CEng_Quaternion q;
        q.Slerp(key, key, t);
        EXPECT_TRUE(QuaternionNear(q, Of(key), 1e-6)) << t;
    }
}

TEST(Slerp, TheResultMayBeAnArgument)
{
    CEng_Quaternion q;
    // q is the identity going in and also receives the result, so writing a component before all
    // inputs are read would spoil the halfway turn of 45 degrees.
    q.Slerp(q, AboutX(90), 0.5f);
    EXPECT_TRUE(QuaternionNear(q, Of(AboutX(45))));
}

TEST(SquadSlerp, PassesThroughTheKeysWhateverTheControls)
{
    const CEng_Quaternion a = AboutX(10);
    CEng_Quaternion b;
    b.EulerToQuat(0, 70, 20);
    CEng_Quaternion p, q;
    p.EulerToQuat(120, 5, -40);
    q.EulerToQuat(-60, 30, 170);
    CEng_Quaternion r;
    // The keys are the outer arguments and the controls the inner two. In the usual squad formula
    // the controls weigh 2t(1-t), which is 0 at both ends. Either sign of the quaternion may come
    // out, so the rotation is compared.
    r.SquadSlerp(a, p, q, b, 0);
    EXPECT_TRUE(SameRotation(r, Of(a)));
    r.SquadSlerp(a, p, q, b, 1);
    EXPECT_TRUE(SameRotation(r, Of(b)));
}

TEST(SquadSlerp, WithControlsAtTheKeysItIsSlerp)
{
    const CEng_Quaternion a = AboutX(0);
    const CEng_Quaternion b = AboutX(80);
    CEng_Quaternion r;
    // With each control on its key both inner arcs coincide, and blending equal quaternions
    // changes nothing. What remains is a quarter of 80 degrees, 20.
    r.SquadSlerp(a, a, b, b, 0.25f);
    EXPECT_TRUE(QuaternionNear(r, Of(AboutX(20)), 1e-6));
}

TEST(Invert, UnitInverseOrIdentity)
{
    // Invert returns a unit result whatever the input length: 2 gives 1, not 1/2, and (0, 0, 3, 4)
    // is divided by its length 5 before the vector part is negated. Zero gives the identity
    // instead of a division by zero.
    struct Case
    {
        CEng_Quaternion q;
        Wxyz expected;
    } cases[] = {
        {MakeQuaternion(2, 0, 0, 0), {1, 0, 0, 0}},
        {MakeQuaternion(0, 0, 0, 0), {1, 0, 0, 0}},
        {MakeQuaternion(0.5f, 0.5f, 0.5f, -0.5f), {0.5, -0.5, -0.5, 0.5}},
        {MakeQuaternion(0, 0, 3, 4), {0, 0, -0.6, -0.8}},
    };
    for (Case &c : cases)
    {
        c.q.Invert();
        EXPECT_TRUE(QuaternionNear(c.q, c.expected));
    }
}

TEST(Mult, PutsTheFirstArgumentOnTheLeft)
{
    const CEng_Quaternion a = AboutX(90);
    // A quarter turn about Y, reusing the cosine and sine held in a. The order of the factors
    // shows only in z: i·j = k gives +0.5 with a on the left, j·i = -k gives -0.5 with b on the
    // left.
    const CEng_Quaternion b = MakeQuaternion(a.w, 0, a.x, 0);
    CEng_Quaternion mult, multAndSet;
    mult.Mult(a, b);
    multAndSet.MultAndSet(a, b);
    EXPECT_TRUE(QuaternionNear(mult, {0.5, 0.5, 0.5, 0.5}));
    EXPECT_TRUE(QuaternionNear(multAndSet, {0.5, 0.5, 0.5, -0.5}));
    // The arguments are copies, so the result may be one of them.
    CEng_Quaternion q = a;
    q.Mult(q, b);
    EXPECT_TRUE(QuaternionNear(q, {0.5, 0.5, 0.5, 0.5}));
}

TEST(LnExp, LogarithmAndExponential)
{
    CEng_Quaternion identity;
    identity.Ln();
    EXPECT_TRUE(QuaternionNear(identity, {0, 0, 0, 0}, 0));

    CEng_Quaternion q = AboutX(60);
    q.Ln();
    // The logarithm of a unit quaternion is its axis times half the angle, with w = 0: 60 degrees
    // about X gives 30 degrees, Pi / 6, in x.
    EXPECT_TRUE(QuaternionNear(q, {0, Pi / 6, 0, 0}));
    q.Exp();
    EXPECT_TRUE(QuaternionNear(q, Of(AboutX(60))));

    // Exp takes no account of w: a zero vector part gives cos 0 = 1, not e to the fifth, and must
    // not divide by its own zero length.
    CEng_Quaternion scalar = MakeQuaternion(5, 0, 0, 0);
    scalar.Exp();
    EXPECT_TRUE(QuaternionNear(scalar, {1, 0, 0, 0}, 0));
}

TEST(LnDif, OfEqualKeysIsZero)
{
    CEng_Quaternion a;
    a.EulerToQuat(40, -25, 115);
    CEng_Quaternion d;
    d.LnDif(a, a);
    EXPECT_TRUE(QuaternionNear(d, {0, 0, 0, 0}, 1e-6));
}

TEST(InnerPoint, OfEvenlySpacedKeysIsTheMiddleKey)
{
    CEng_Quaternion q;
    q.EulerToQuat(15, 65, -100);
    CEng_Quaternion inner;
    inner.InnerPoint(q, q, q);
    EXPECT_TRUE(QuaternionNear(inner, Of(q), 1e-6));

    // Seen from the middle key the neighbours lie at -30 and +30 degrees. Their logarithms cancel,
    // so the control point falls on the key itself.
    inner.InnerPoint(AboutX(0), AboutX(30), AboutX(60));
    EXPECT_TRUE(QuaternionNear(inner, Of(AboutX(30)), 1e-6));
}
