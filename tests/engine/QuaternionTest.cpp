// Quaternion algebra and conversions: constructors and setters, the two product conventions,
// normalisation, and the conversions to and from matrices, axis-angle, directions and degrees.
#include "MathExpect.h"

#include <Engine/math/Quaternion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

// Stops the build if the type outgrows four 4-byte floats or can no longer be copied as raw bytes,
// as an added member or virtual function would cause.
static_assert(sizeof(CEng_Quaternion) == 16 && std::is_trivially_copyable_v<CEng_Quaternion>);

namespace
{
constexpr double Pi = 3.14159265358979323846;
// Cosine and sine of 45 degrees, the half angle of the quarter turns used throughout these tests.
const double c45 = std::cos(Pi / 4), s45 = std::sin(Pi / 4);

double Radians(double degrees)
{
    return degrees * Pi / 180;
}

// A turn of `degrees` about one axis (0 = X, 1 = Y, 2 = Z), as (w, x, y, z).
Wxyz Turn(double degrees, int axis)
{
    const double h = Radians(degrees) / 2;
    // The conditional below yields the chosen component itself, not a copy, so the sine is stored
    // in q. Turn(-120, 0) gives (0.5, -0.866, 0, 0).
    Wxyz q{std::cos(h), 0, 0, 0};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(h);
    return q;
}

// Takes the quaternion by value because GetMatrix normalises the one it is called on. The caller's
// stays as it was, and constants and temporaries can be passed.
CEng_Matrix4X4 MatrixOf(CEng_Quaternion q)
{
    CEng_Matrix4X4 m;
    q.GetMatrix(&m);
    return m;
}
} // namespace

TEST(Quaternion, DefaultIsIdentityWithIdentityMatrixAndZeroAngles)
{
    CEng_Quaternion q;
    EXPECT_TRUE(QuaternionNear(q, {1, 0, 0, 0}, 0));
    const CEng_Matrix4X4 m = MatrixOf(q);
    // In a 4x4 array the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(m.m[k], k % 5 == 0 ? 1 : 0) << k;
    float ax, ay, az;
    q.GetEulerAngles(ax, ay, az);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 0);
    EXPECT_EQ(az, 0);
}

TEST(Quaternion, AxisAngleNormalisesTheAxis)
{
    // The angle is in radians and comes first. The axis length must not matter: (0, 0, 2) gives z
    // = s45, not twice that, and (1, 1, 0) gives 0.707 × 0.707 = 0.5 in x and y.
    const float quarter = float(Pi / 2);
    EXPECT_TRUE(QuaternionNear(CEng_Quaternion().Set(quarter, 0, 0, 2), {c45, 0, 0, s45}));
    EXPECT_TRUE(QuaternionNear(CEng_Quaternion(quarter, 3, 0, 0), {c45, s45, 0, 0}));
    EXPECT_TRUE(QuaternionNear(CEng_Quaternion(quarter, 1, 1, 0), {c45, 0.5, 0.5, 0}));
}

TEST(Quaternion, ZeroAxisLeavesTheCosineAndGetEulerAnglesNormalisesIt)
{
    CEng_Quaternion q;
    // A zero axis has no direction to scale, so the vector part stays zero and w is cos 0.5, about
    // 0.878. That is not a unit quaternion, and GetEulerAngles below rescales it in place to w =
    // 1.
    q.Set(1, 0, 0, 0);
    EXPECT_TRUE(QuaternionNear(q, {std::cos(0.5), 0, 0, 0}));
    float ax, ay, az;
    q.GetEulerAngles(ax, ay, az);
    EXPECT_TRUE(QuaternionNear(q, {1, 0, 0, 0}));
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 0);
    EXPECT_EQ(az, 0);
}

TEST(Quaternion, ThreeRadianAnglesComposeZAfterYAfterX)
{
    const float quarter = float(Pi / 2);
    EXPECT_TRUE(QuaternionNear(CEng_Quaternion(quarter, 0.0f, 0.0f), {c45, s45, 0, 0}));
    EXPECT_TRUE(QuaternionNear(CEng_Quaternion().Set(0, quarter, 0), {c45, 0, s45, 0}));
    EXPECT_TRUE(QuaternionNear(CEng_Quaternion().Set(0, 0, quarter), {c45, 0, 0, s45}));
    // X then Y, both a quarter turn: zQ ⊗ yQ ⊗ xQ = (0.5, 0.5, 0.5, -0.5).
    EXPECT_TRUE(QuaternionNear(CEng_Quaternion().Set(quarter, quarter, 0), {0.5, 0.5, 0.5, -0.5}));
}

TEST(Quaternion, MultAndSetPutsTheSecondArgumentOnTheLeft)
{
    const CEng_Quaternion a = MakeQuaternion(float(c45), float(s45), 0, 0);
    const CEng_Quaternion b = MakeQuaternion(float(c45), 0, float(s45), 0);
    CEng_Quaternion q;
    q.MultAndSet(a, b);
    EXPECT_TRUE(QuaternionNear(q, {0.5, 0.5, 0.5, -0.5}));

    // Starting from the identity, the first PostMult gives a exactly. The second gives b ⊗ a, the
    // same as MultAndSet(a, b): each new factor lands on the left, so its turn is applied after
    // those already held.
    CEng_Quaternion p;
    p.PostMult(a);
    EXPECT_TRUE(QuaternionNear(p, {a.w, a.x, a.y, a.z}, 0));
    p.PostMult(b);
    EXPECT_TRUE(QuaternionNear(p, {0.5, 0.5, 0.5, -0.5}));
}

TEST(Quaternion, EulerToQuatSingleTurns)
{
    struct Case
    {
        float ax, ay, az;
        Wxyz expected;
    } cases[] = {
        {30, 0, 0, Turn(30, 0)},
        {0, 30, 0, Turn(30, 1)},
        {0, 0, 30, Turn(30, 2)},
        {-120, 0, 0, Turn(-120, 0)},
    };
    for (const Case &c : cases)
    {
        CEng_Quaternion q;
        q.EulerToQuat(c.ax, c.ay, c.az);
        EXPECT_TRUE(QuaternionNear(q, c.expected));
    }
}

TEST(Quaternion, EulerToQuatMatchesThreeRadianAngles)
{
    CEng_Quaternion degrees;
    degrees.EulerToQuat(20, -35, 110);
    // EulerToQuat takes degrees and this constructor radians. Three different non-zero angles make
    // the check depend on the order of composition, which single turns cannot show.
    const CEng_Quaternion radians(float(Radians(20)), float(Radians(-35)), float(Radians(110)));
    EXPECT_TRUE(QuaternionNear(degrees, {radians.w, radians.x, radians.y, radians.z}, 1e-6));
}

TEST(Quaternion, GetEulerAnglesUndoesEulerToQuat)
{
    // The middle angle stays inside ±90 and the outer two inside ±180, where a rotation has just
    // one such triple. Beyond that the angles could come back as another triple for the same
    // rotation.
    const float cases[][3] = {{10, 20, 30},    {-170, 45, 100}, {90, -60, -90}, {0, 89, 0},
                              {179, -89, 179}, {-45, 0, 135},   {5, 80.5f, -5}, {0, 0, -179}};
    for (const auto &angles : cases)
    {
        CEng_Quaternion q;
        q.EulerToQuat(angles[0], angles[1], angles[2]);
        float ax, ay, az;
        q.GetEulerAngles(ax, ay, az);
        // Close to ±90 degrees about Y the X and Z turns almost share an axis, and recovering the
        // angles magnifies float rounding, by about 1 / cos 89° = 57 at 89 degrees. The 80.5 case
        // stays under the tighter limit.
        const double tolerance = std::fabs(angles[1]) > 85 ? 2e-2 : 1e-3;
        EXPECT_NEAR(ax, angles[0], tolerance) << angles[0] << " " << angles[1] << " " << angles[2];
        EXPECT_NEAR(ay, angles[1], tolerance);
        EXPECT_NEAR(az, angles[2], tolerance);
    }
}

TEST(Quaternion, GetMatrixIsTheRowMajorRotation)
{
    // A quarter turn about Z takes the X axis to the Y axis: column 0 of the row-major
    // matrix is (0, 1, 0).
    const CEng_Matrix4X4 m = MatrixOf(CEng_Quaternion(float(Pi / 2), 0, 0, 1));
    EXPECT_NEAR(m.m[0], 0, 1e-6);
    EXPECT_NEAR(m.m[4], 1, 1e-6);
    EXPECT_NEAR(m.m[8], 0, 1e-6);
    // Elements 3 and 12 lie in the last column and last row, outside the 3x3 rotation, so they are
    // exact constants and need no tolerance.
    EXPECT_EQ(m.m[3], 0);
    EXPECT_EQ(m.m[12], 0);
    EXPECT_EQ(m.m[15], 1);
}

TEST(Quaternion, MatrixGettersNormaliseInPlace)
{
    // Length √8, so normalising gives 2 / 2.828 = 0.707. GetMatrix, GetInvertedMatrix and
    // GetDirectionVector all write the unit quaternion back, so calling one changes the object.
    CEng_Quaternion q = MakeQuaternion(2, 0, 0, 2);
    CEng_Matrix4X4 m;
    q.GetMatrix(&m);
    EXPECT_TRUE(QuaternionNear(q, {c45, 0, 0, s45}));

    CEng_Quaternion r = MakeQuaternion(0, 3, 0, 0);
    CEng_Matrix4X4 inverted;
    r.GetInvertedMatrix(&inverted);
    EXPECT_TRUE(QuaternionNear(r, {0, 1, 0, 0}));

    CEng_Quaternion d = MakeQuaternion(0, 0, 0, 5);
    CEng_Vector3D direction;
    d.GetDirectionVector(&direction);
    EXPECT_TRUE(QuaternionNear(d, {0, 0, 0, 1}));
}

TEST(Quaternion, InvertedMatrixIsTheTranspose)
{
    CEng_Quaternion q;
    q.EulerToQuat(10, 50, -70);
    CEng_Matrix4X4 m = MatrixOf(q);
    CEng_Matrix4X4 inverted;
    q.GetInvertedMatrix(&inverted);
    // The inverse of a rotation matrix is its transpose. m is transposed in place, after which
    // both arrays can be compared element by element.
    m.Transpose();
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(inverted.m[k], m.m[k]) << k;
}

TEST(Quaternion, SetMatrixRecoversTheQuaternionOnEveryBranch)
{
    const float h = float(std::sqrt(0.5));
    // The trace of the matrix is 4w² - 1 for a unit quaternion, so a small w leads to the branches
    // that start from the largest diagonal element. In "Z largest" z beats y by only 0.01 percent,
    // which tests the comparison between them.
    struct Case
    {
        const char *branch;
        CEng_Quaternion q;
    } cases[] = {
        {"positive trace", MakeQuaternion(0.9f, 0.3f, -0.3f, 0.1f)},
        {"X largest", MakeQuaternion(0, 1, 0, 0)},
        {"Y largest", MakeQuaternion(0.1f, 0.2f, 0.9f, -0.3f)},
        {"Z largest", MakeQuaternion(0, 0, h, h * 1.0001f)},
        {"tie of X and Y keeps X", MakeQuaternion(0, h, h, 0)},
        {"negative w", MakeQuaternion(-0.5f, 0.5f, 0.5f, -0.5f)},
    };
    for (Case &c : cases)
    {
        c.q.Normalize();
        // The sevens make any component that SetMatrix fails to write stand out.
        CEng_Quaternion back = MakeQuaternion(7, 7, 7, 7);
        // q and -q give the same matrix, so the sign is lost on the way, and the comparison is of
        // rotations, not components.
        back.SetMatrix(MatrixOf(c.q));
        EXPECT_TRUE(SameRotation(back, {c.q.w, c.q.x, c.q.y, c.q.z}, 1e-6)) << c.branch;
    }
    CEng_Quaternion halfTurn;
    halfTurn.SetMatrix(MatrixOf(MakeQuaternion(0, 1, 0, 0)));
    EXPECT_TRUE(QuaternionNear(halfTurn, {0, 1, 0, 0}));
}

TEST(Quaternion, SetMatrixOfZeroMatrix)
{
    CEng_Matrix4X4 zero;
    zero.LoadZero();
    CEng_Quaternion q;
    q.SetMatrix(zero);
    // A trace of 0 does not count as positive, and the three-way tie on the diagonal goes to X: x
    // = √(1 + 0 - 0 - 0) / 2 = 0.5. The others come from off-diagonal sums and differences, all 0.
    // The result is not a unit quaternion.
    EXPECT_TRUE(QuaternionNear(q, {0, 0.5, 0, 0}, 0));
}

TEST(Quaternion, AxisAngle)
{
    // The identity has no axis of its own, so X is reported with angle 0. Otherwise the angle is
    // 2·acos(w): w = 0.707 gives Pi / 2 and w = 0 gives Pi.
    struct Case
    {
        CEng_Quaternion q;
        float vx, vy, vz, angle;
    } cases[] = {
        {CEng_Quaternion(), 1, 0, 0, 0},
        {MakeQuaternion(float(c45), 0, float(s45), 0), 0, 1, 0, float(Pi / 2)},
        // Not normalised: the axis is, the angle comes from w as stored.
        {MakeQuaternion(0, 0, 0, 4), 0, 0, 1, float(Pi)},
    };
    for (const Case &c : cases)
    {
        // Kept to show that GetAxisAngle, unlike the matrix getters, leaves even a quaternion of
        // length 4 as it was.
        const CEng_Quaternion before = c.q;
        float vx, vy, vz, angle;
        c.q.GetAxisAngle(vx, vy, vz, angle);
        EXPECT_TRUE(VectorNear(CEng_Vector3D(vx, vy, vz), c.vx, c.vy, c.vz));
        EXPECT_NEAR(angle, c.angle, 1e-6);
        EXPECT_TRUE(QuaternionNear(c.q, {before.w, before.x, before.y, before.z}, 0));
    }
}

TEST(Quaternion, InversedIsTheConjugate)
{
    // Its length is √(4 × 0.25) = 1. Negating the vector part gives the inverse just for unit
    // quaternions, so both products below come to the identity.
    const CEng_Quaternion q = MakeQuaternion(0.5f, 0.5f, 0.5f, -0.5f);
    const CEng_Quaternion inverse = q.Inversed();
    EXPECT_TRUE(QuaternionNear(inverse, {0.5, -0.5, -0.5, 0.5}, 0));
    EXPECT_TRUE(QuaternionNear(q, {0.5, 0.5, 0.5, -0.5}, 0));
    CEng_Quaternion product;
    product.MultAndSet(q, inverse);
    EXPECT_TRUE(QuaternionNear(product, {1, 0, 0, 0}));
    product.MultAndSet(inverse, q);
    EXPECT_TRUE(QuaternionNear(product, {1, 0, 0, 0}));
}

TEST(Quaternion, DirectionVectorIsTheTurnedZAxis)
{
    CEng_Vector3D direction;
    CEng_Quaternion().GetDirectionVector(&direction);
    EXPECT_TRUE(VectorNear(direction, 0, 0, 1, 0));

    CEng_Quaternion q;
    q.EulerToQuat(25, -40, 75);
    q.GetDirectionVector(&direction);
    const CEng_Matrix4X4 m = MatrixOf(q);
    // Elements 8 to 10 are the third row of the row-major matrix, not its third column. Zero
    // tolerance requires GetDirectionVector to give exactly what GetMatrix does.
    EXPECT_TRUE(VectorNear(direction, m.m[8], m.m[9], m.m[10], 0));
}

TEST(Quaternion, LengthAndDotProducts)
{
    const CEng_Quaternion q = MakeQuaternion(1, 2, 3, 4);
    // Without an argument DotProduct is the squared length, 1 + 4 + 9 + 16 = 30, and GetLength is
    // its root. With (1, 0, 0, 1) only w and z count: 1 + 4 = 5.
    EXPECT_EQ(q.DotProduct(), 30);
    EXPECT_FLOAT_EQ(q.GetLength(), std::sqrt(30.0f));
    EXPECT_EQ(q.DotProduct(q), 30);
    EXPECT_EQ(q.DotProduct(MakeQuaternion(1, 0, 0, 1)), 5);
}

TEST(Quaternion, NormalizeOfZeroGivesNaN)
{
    CEng_Quaternion q = MakeQuaternion(0, 0, 0, 0);
    // Normalize has no special case for length zero, so each component becomes NaN, where Invert
    // gives the identity. Callers that may hold a zero quaternion have to check first.
    q.Normalize();
    EXPECT_TRUE(std::isnan(q.w) && std::isnan(q.x) && std::isnan(q.y) && std::isnan(q.z));
}
