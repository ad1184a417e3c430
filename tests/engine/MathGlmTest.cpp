// Property tests of the math types against glm, in double precision, as an independent oracle:
// products, axis-angle, matrices, Euler angles, slerp, squad and the inner control point over
// thousands of seeded random unit quaternions.
#include "MathExpect.h"

#include <Engine/math/Matrix.h>
#include <Engine/math/Quaternion.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Checks the single-precision math types against glm: a test draws random inputs, runs the
// engine's operation, converts the same inputs to double and compares the two results. The helpers
// below convert in both directions, and the fixture supplies the random values. Where q and -q are
// both acceptable answers the comparison is SameRotation; elsewhere the sign must match too. The
// assertions are fatal, so a test stops at its first bad sample instead of reporting thousands.
constexpr int Samples = 4000;

glm::dquat ToGlm(const CEng_Quaternion &q)
{
    // glm's constructor takes w first, whatever order it stores the components in.
    return glm::dquat(q.w, q.x, q.y, q.z);
}

Wxyz Of(const glm::dquat &q)
{
    return {q.w, q.x, q.y, q.z};
}

glm::dmat4 ToGlm(const CEng_Matrix4X4 &m)
{
    // make_mat4 reads the sixteen floats column by column, so element 4c + r is column c, row r.
    return glm::dmat4(glm::make_mat4(m.m));
}

class MathAgainstGlm : public ::testing::Test
{
protected:
    // The fixture is built anew for each test, so every test starts from this seed and its samples
    // do not depend on which tests ran before.
    std::mt19937 generator{20240611};

    float Uniform(float lo, float hi)
    {
        return std::uniform_real_distribution<float>(lo, hi)(generator);
    }

    // Uniform on the unit sphere of quaternions.
    CEng_Quaternion RandomUnit()
    {
        // Four independent normal values have no preferred direction, so scaling them to length 1
        // spreads them evenly over the sphere.
        std::normal_distribution<float> normal;
        CEng_Quaternion q = MakeQuaternion(normal(generator), normal(generator), normal(generator),
                                           normal(generator));
        return q.Normalize();
    }

    // A unit quaternion within `degrees` of turn from q, with a positive dot product with it.
    CEng_Quaternion Near(const CEng_Quaternion &q, float degrees)
    {
        // The axis is not unit length; the constructor normalises it. A turn of at most 60 degrees
        // has a half angle of at most 30, which keeps the dot product with q at cos 30 = 0.866 or
        // more.
        CEng_Quaternion step(Uniform(0, degrees) * 0.0174532925f, Uniform(-1, 1), Uniform(-1, 1),
                             Uniform(-1, 1));
        CEng_Quaternion r;
        r.Mult(step, q);
        return r;
    }

    CEng_Matrix4X4 RandomMatrix()
    {
        // Arbitrary entries, not a rotation, so the matrix tests cannot pass by relying on
        // orthogonality.
        CEng_Matrix4X4 m;
        for (float &e : m.m)
            e = Uniform(-2, 2);
        return m;
    }
};
} // namespace

TEST_F(MathAgainstGlm, Products)
{
    for (int i = 0; i < Samples; ++i)
    {
        const CEng_Quaternion a = RandomUnit(), b = RandomUnit();
        // PostMult works in place, so post starts as a copy of a.
        CEng_Quaternion multAndSet, mult, post = a;
        multAndSet.MultAndSet(a, b);
        mult.Mult(a, b);
        post.PostMult(b);
        // The argument order matters: MultAndSet(a, b) and a.PostMult(b) give b * a, while Mult(a,
        // b) gives a * b.
        ASSERT_TRUE(QuaternionNear(multAndSet, Of(ToGlm(b) * ToGlm(a)), 1e-6));
        ASSERT_TRUE(QuaternionNear(mult, Of(ToGlm(a) * ToGlm(b)), 1e-6));
        ASSERT_TRUE(QuaternionNear(post, Of(ToGlm(b) * ToGlm(a)), 1e-6));
        // Zero tolerance is possible because a conjugate only flips signs.
        ASSERT_TRUE(QuaternionNear(a.Inversed(), Of(glm::conjugate(ToGlm(a))), 0));
    }
}

TEST_F(MathAgainstGlm, AxisAngle)
{
    for (int i = 0; i < Samples; ++i)
    {
        // Just inside a full turn either way, so w takes both signs and a result of -q would be
        // caught.
        const float angle = Uniform(-6.2f, 6.2f);
        const float vx = Uniform(-3, 3), vy = Uniform(-3, 3), vz = Uniform(-3, 3);
        const CEng_Quaternion q(angle, vx, vy, vz);
        const glm::dquat expected =
            glm::angleAxis(double(angle), glm::normalize(glm::dvec3(vx, vy, vz)));
        ASSERT_TRUE(QuaternionNear(q, Of(expected), 1e-6));

        const CEng_Quaternion u = RandomUnit();
        float ax, ay, az, turn;
        u.GetAxisAngle(ax, ay, az, turn);
        // u has unit length only to float precision, so the axis is normalised again in double.
        const glm::dvec3 axis = glm::normalize(glm::axis(ToGlm(u)));
        ASSERT_TRUE(VectorNear(CEng_Vector3D(ax, ay, az), axis.x, axis.y, axis.z, 1e-5));
        // The angle runs from 0 to 2π and, with the axis, rebuilds u itself, not -u.
        ASSERT_TRUE(QuaternionNear(u, Of(glm::angleAxis(double(turn), axis)), 1e-5));
    }
}

TEST_F(MathAgainstGlm, RotationMatrices)
{
    for (int i = 0; i < Samples; ++i)
    {
        CEng_Quaternion q = RandomUnit();
        // Row-major: element (row r, column c) at 4r + c; glm indexes [column][row].
        const glm::dmat3 r = glm::mat3_cast(ToGlm(q));
        CEng_Matrix4X4 m, inverted;
        q.GetMatrix(&m);
        q.GetInvertedMatrix(&inverted);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
            {
                // The indices are swapped on glm's side because this matrix is written by rows.
                ASSERT_NEAR(m.m[4 * row + col], r[col][row], 1e-6);
                // The inverse of a rotation is its transpose, hence the plain order here.
                ASSERT_NEAR(inverted.m[4 * row + col], r[row][col], 1e-6);
            }
        CEng_Quaternion back;
        back.SetMatrix(m);
        // A matrix does not record whether it came from q or -q, so either sign is accepted.
        ASSERT_TRUE(SameRotation(back, Of(ToGlm(q)), 2e-6));
    }
}

TEST_F(MathAgainstGlm, MatrixProductsAndVectors)
{
    for (int i = 0; i < Samples; ++i)
    {
        const CEng_Matrix4X4 a = RandomMatrix(), b = RandomMatrix();
        const glm::dmat4 product = ToGlm(a) * ToGlm(b);
        // Here both sides read the array by columns, so a * b means the same product in each.
        const CEng_Matrix4X4 ours = a * b;
        for (int k = 0; k < 16; ++k)
            ASSERT_NEAR(ours.m[k], glm::value_ptr(product)[k], 1e-5);

        CEng_Matrix4X4 transposed = a;
        transposed.Transpose();
        const glm::dmat4 t = glm::transpose(ToGlm(a));
        // Exact equality holds because transposing only moves values, and float converts to double
        // without loss.
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(transposed.m[k], glm::value_ptr(t)[k]);

        const CEng_Vector3D v(Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5));
        // Only the upper 3x3 part takes part: mul must ignore elements 12 to 14, which hold a
        // translation.
        const glm::dvec3 expected = glm::dmat3(ToGlm(a)) * glm::dvec3(v.x, v.y, v.z);
        ASSERT_TRUE(VectorNear(v.mul(a), expected.x, expected.y, expected.z, 1e-5));
    }
}

TEST_F(MathAgainstGlm, EulerAngles)
{
    const glm::dvec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // The rightmost factor acts first: the turn about X, then Y, then Z.
    const auto compose = [&](double ax, double ay, double az)
    { return glm::angleAxis(az, Z) * glm::angleAxis(ay, Y) * glm::angleAxis(ax, X); };
    for (int i = 0; i < Samples; ++i)
    {
        // ay stays short of 90 degrees, where the turns about X and Z merge into one.
        const float ax = Uniform(-180, 180), ay = Uniform(-89, 89), az = Uniform(-180, 180);
        CEng_Quaternion degrees;
        degrees.EulerToQuat(ax, ay, az);
        const glm::dquat expected =
            compose(glm::radians(double(ax)), glm::radians(double(ay)), glm::radians(double(az)));
        ASSERT_TRUE(SameRotation(degrees, Of(expected), 1e-6));
        // The three-float constructor takes radians, EulerToQuat degrees; both must give the same
        // rotation.
        const CEng_Quaternion radians(glm::radians(ax), glm::radians(ay), glm::radians(az));
        ASSERT_TRUE(SameRotation(radians, Of(expected), 1e-6));

        CEng_Quaternion q = RandomUnit();
        float ex, ey, ez;
        q.GetEulerAngles(ex, ey, ez);
        // Different angles can describe one rotation, so the rotation rebuilt from them is
        // compared, not the angles.
        const glm::dquat rebuilt =
            compose(glm::radians(double(ex)), glm::radians(double(ey)), glm::radians(double(ez)));
        ASSERT_TRUE(SameRotation(q, Of(rebuilt), 1e-4)) << ex << " " << ey << " " << ez;
    }
}

TEST_F(MathAgainstGlm, Slerp)
{
    for (int i = 0; i < Samples; ++i)
    {
        // Independent ends, so about half the pairs have a negative dot product and the choice of
        // the shorter way is tested too.
        const CEng_Quaternion from = RandomUnit(), to = RandomUnit();
        const float t = Uniform(0, 1);
        CEng_Quaternion q;
        q.Slerp(from, to, t);
        ASSERT_TRUE(QuaternionNear(q, Of(glm::slerp(ToGlm(from), ToGlm(to), double(t))), 1e-5));
    }
}

TEST_F(MathAgainstGlm, InnerPointAndSquad)
{
    for (int i = 0; i < Samples; ++i)
    {
        // Four keys of a path, each a moderate turn from the last.
        CEng_Quaternion k0 = RandomUnit();
        // Neighbouring keys have a positive dot product, so no sign has to be flipped between
        // them.
        CEng_Quaternion k1 = Near(k0, 60), k2 = Near(k1, 60), k3 = Near(k2, 60);
        CEng_Quaternion s1, s2;
        // s1 is the control point at k1, computed from the keys on either side; s2 is the one at
        // k2.
        s1.InnerPoint(k0, k1, k2);
        s2.InnerPoint(k1, k2, k3);
        const glm::dquat g1 = glm::intermediate(ToGlm(k0), ToGlm(k1), ToGlm(k2));
        const glm::dquat g2 = glm::intermediate(ToGlm(k1), ToGlm(k2), ToGlm(k3));
        ASSERT_TRUE(QuaternionNear(s1, Of(g1), 1e-5));
        ASSERT_TRUE(QuaternionNear(s2, Of(g2), 1e-5));

        const float t = Uniform(0, 1);
        CEng_Quaternion q;
        // Control points go between the keys here, but after both keys in glm::squad.
        q.SquadSlerp(k1, s1, s2, k2, t);
        // Uses glm's own control points, so the reference stays independent of s1 and s2.
        const glm::dquat expected = glm::squad(ToGlm(k1), ToGlm(k2), g1, g2, double(t));
        ASSERT_TRUE(SameRotation(q, Of(expected), 1e-5));
    }
}
