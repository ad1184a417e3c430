// The 4x4 matrix: loading, transposition, element-wise and product operators, and the
// decomposition into Euler angles, poles included.
#include <Engine/math/Matrix.h>

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

static_assert(sizeof(CEng_Matrix4X4) == 64 && std::is_trivially_copyable_v<CEng_Matrix4X4>);

namespace
{
constexpr double Pi = 3.14159265358979323846;

CEng_Matrix4X4 Counting(float start)
{
    CEng_Matrix4X4 a;
    for (int k = 0; k < 16; ++k)
        a.m[k] = start + float(k);
    return a;
}

void ExpectElements(const CEng_Matrix4X4 &a, const float (&expected)[16])
{
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(a.m[k], expected[k]) << "element " << k;
}

void ExpectIdentity(const CEng_Matrix4X4 &a)
{
    ExpectElements(a, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

// A rotation given by its 3x3 rows, stored row-major as the quaternion writes it.
CEng_Matrix4X4 RowMajor(const double (&r)[3][3])
{
    CEng_Matrix4X4 a;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            a.m[4 * row + col] = float(r[row][col]);
    return a;
}

CEng_Matrix4X4 RotationX(double degrees)
{
    const double c = std::cos(degrees * Pi / 180), s = std::sin(degrees * Pi / 180);
    return RowMajor({{1, 0, 0}, {0, c, -s}, {0, s, c}});
}
CEng_Matrix4X4 RotationY(double degrees)
{
    const double c = std::cos(degrees * Pi / 180), s = std::sin(degrees * Pi / 180);
    return RowMajor({{c, 0, s}, {0, 1, 0}, {-s, 0, c}});
}
CEng_Matrix4X4 RotationZ(double degrees)
{
    const double c = std::cos(degrees * Pi / 180), s = std::sin(degrees * Pi / 180);
    return RowMajor({{c, -s, 0}, {s, c, 0}, {0, 0, 1}});
}

// Row-major product: the row-major reading of b * a with the column-major operator.
CEng_Matrix4X4 RowMajorProduct(const CEng_Matrix4X4 &a, const CEng_Matrix4X4 &b)
{
    return b * a;
}
} // namespace

TEST(Matrix, DefaultIsIdentityAndLoadZeroClearsAll)
{
    CEng_Matrix4X4 a;
    ExpectIdentity(a);
    a.LoadZero();
    ExpectElements(a, {});
    a = Counting(1);
    a.LoadIdentity();
    ExpectIdentity(a);
}

TEST(Matrix, ConstructsFromSixteenFloatsAndIndexesByRow)
{
    const float src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const CEng_Matrix4X4 a(src);
    ExpectElements(a, src);
    EXPECT_EQ(a[2][1], src[9]);
    EXPECT_EQ(a[3][3], src[15]);
}

TEST(Matrix, TransposeSwapsAcrossTheDiagonal)
{
    CEng_Matrix4X4 a = Counting(0);
    a.Transpose();
    ExpectElements(a, {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15});
    a.Transpose();
    ExpectElements(a, Counting(0).m);
    CEng_Matrix4X4 identity;
    identity.Transpose();
    ExpectIdentity(identity);
}

TEST(Matrix, ElementWiseOperators)
{
    const CEng_Matrix4X4 a = Counting(1);
    const CEng_Matrix4X4 b = Counting(100);
    const CEng_Matrix4X4 sum = a + b, difference = b - a, scaled = a * 2;
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ(sum.m[k], 101 + 2 * k);
        EXPECT_EQ(difference.m[k], 99);
        EXPECT_EQ(scaled.m[k], 2 * (k + 1));
    }
}

TEST(Matrix, ProductIsColumnMajorAndNotCommutative)
{
    const CEng_Matrix4X4 a = Counting(1);
    const CEng_Matrix4X4 identity;
    ExpectElements(identity * a, a.m);
    ExpectElements(a * identity, a.m);

    CEng_Matrix4X4 t1, t2;
    t1.m[12] = 1, t1.m[13] = 2, t1.m[14] = 3;
    t2.m[12] = 4, t2.m[13] = 5, t2.m[14] = 6;
    ExpectElements(t1 * t2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 9, 1});
    ExpectElements(t2 * t1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 9, 1});

    // R[4c + r] = sum of A[4i + r]·B[4c + i]: element 1 (row 1, column 0) of a·b.
    const CEng_Matrix4X4 b = Counting(17);
    EXPECT_EQ((a * b).m[1], 2 * 17 + 6 * 18 + 10 * 19 + 14 * 20);
    EXPECT_NE((a * b).m[1], (b * a).m[1]);
}

TEST(Matrix, EulerAnglesOfSingleTurns)
{
    struct Case
    {
        const char *name;
        CEng_Matrix4X4 m;
        float ax, ay, az;
    } cases[] = {
        {"identity", CEng_Matrix4X4(), 0, 0, 0},
        {"X 30", RotationX(30), 30, 0, 0},
        {"Y 30", RotationY(30), 0, 30, 0},
        {"Z 30", RotationZ(30), 0, 0, 30},
        {"X -150", RotationX(-150), -150, 0, 0},
        {"Z 170", RotationZ(170), 0, 0, 170},
        {"Z·Y·X", RowMajorProduct(RotationZ(-40), RowMajorProduct(RotationY(25), RotationX(70))),
         70, 25, -40},
    };
    for (const Case &c : cases)
    {
        float ax, ay, az;
        c.m.GetEulerAngles(ax, ay, az);
        EXPECT_NEAR(ax, c.ax, 1e-4) << c.name;
        EXPECT_NEAR(ay, c.ay, 1e-4) << c.name;
        EXPECT_NEAR(az, c.az, 1e-4) << c.name;
    }
}

TEST(Matrix, EulerAnglesAtThePoles)
{
    // At a pole ay is exactly the quarter turn times the single-precision factor, az is 0 and
    // the whole turn about X and Z is reported in ax.
    const float quarter = float(Pi / 2 * double(57.29578f));
    CEng_Matrix4X4 south = RowMajorProduct(RotationY(-90), RotationX(30));
    south.m[9] = south.m[10] = 0; // exactly at the pole
    south.m[8] = 1;
    CEng_Matrix4X4 north = RowMajorProduct(RotationY(90), RotationX(30));
    north.m[9] = north.m[10] = 0;
    north.m[8] = -1;
    struct Case
    {
        const char *name;
        CEng_Matrix4X4 m;
        float ax, ay;
    } cases[] = {
        {"m[8] = 1", south, 30, -quarter},
        {"m[8] = -1", north, 30, quarter},
    };
    for (const Case &c : cases)
    {
        float ax, ay, az;
        c.m.GetEulerAngles(ax, ay, az);
        EXPECT_NEAR(ax, c.ax, 1e-4) << c.name;
        EXPECT_EQ(ay, c.ay) << c.name;
        EXPECT_EQ(az, 0) << c.name;
    }
}

TEST(Matrix, EulerAnglesOfNaNAreNaN)
{
    // A NaN where the pole is decided spreads to all three angles; one in m[0] or m[4] only
    // reaches az.
    for (int k : {0, 4, 8, 9, 10})
    {
        CEng_Matrix4X4 a;
        a.m[k] = NAN;
        float ax, ay, az;
        a.GetEulerAngles(ax, ay, az);
        EXPECT_TRUE(std::isnan(az)) << "element " << k;
        EXPECT_EQ(std::isnan(ax) && std::isnan(ay), k >= 8) << "element " << k;
    }
}
