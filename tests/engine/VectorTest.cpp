// Points, vectors and colours: layout, arithmetic members, free operators and functions.
#include "MathExpect.h"

#include <Engine/math/Matrix.h>
#include <Engine/math/Vector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <type_traits>

// Hosts pass these across the library boundary by value and by pointer.
static_assert(sizeof(CEng_Point3D) == 12 && offsetof(CEng_Point3D, z) == 8);
// Twelve bytes with z at offset 8 leaves no room for a hidden pointer, so adding a virtual
// function or another data member stops the build here.
static_assert(sizeof(CEng_Vector3D) == 12 && offsetof(CEng_Vector3D, y) == 4 &&
              offsetof(CEng_Vector3D, z) == 8);
static_assert(sizeof(CEng_ColorRGB) == 12 && offsetof(CEng_ColorRGB, b) == 8);
static_assert(sizeof(CEng_ColorRGBA) == 16 && offsetof(CEng_ColorRGBA, a) == 12);
// A copy constructor or destructor written by hand in one of these types would break this, and
// with it copying them as raw bytes.
static_assert(std::is_trivially_copyable_v<CEng_Point3D> &&
              std::is_trivially_copyable_v<CEng_Vector3D> &&
              std::is_trivially_copyable_v<CEng_ColorRGB> &&
              std::is_trivially_copyable_v<CEng_ColorRGBA>);

TEST(Vector, DefaultIsZero)
{
    EXPECT_TRUE(VectorNear(CEng_Vector3D(), 0, 0, 0, 0));
}

TEST(Vector, LengthAndNormalize)
{
    // A 3-4-5 triangle: the length is sqrt(9 + 16) = 5, and dividing by it gives 3/5 and 4/5.
    CEng_Vector3D v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.ComputeLength(), 5);
    v.Normalize();
    EXPECT_TRUE(VectorNear(v, 0.6, 0.8, 0));
}

// Pins down that a zero length is not special-cased: 0 / 0 makes each component NaN. Callers that
// may hold a zero vector have to test the length first.
TEST(Vector, NormalizeOfZeroGivesNaN)
{
    CEng_Vector3D v;
    v.Normalize();
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
}

TEST(Vector, MembersAndOperatorsAgreeAndLeaveOperandsAlone)
{
    // Being const, the operands also require the members and operators to accept const vectors.
    const CEng_Vector3D a(1, 2, 3);
    const CEng_Vector3D b(4, 5, 6);
    struct Case
    {
        const char *name;
        CEng_Vector3D member, op;
        float x, y, z;
    } cases[] = {
        {"add", a.add(b), a + b, 5, 7, 9},
        {"sub", a.sub(b), a - b, -3, -3, -3},
        {"scale", a.mul(2), a * 2, 2, 4, 6},
        {"componentwise mul", a.mul(b), a * b, 4, 10, 18},
        {"componentwise div", CEng_Vector3D(4, 10, 18).div(b), CEng_Vector3D(4, 10, 18) / b, 1, 2,
         3},
    };
    for (const Case &c : cases)
    {
        EXPECT_TRUE(VectorNear(c.member, c.x, c.y, c.z, 0)) << c.name;
        EXPECT_TRUE(VectorNear(c.op, c.x, c.y, c.z, 0)) << c.name;
    }
    EXPECT_TRUE(VectorNear(a, 1, 2, 3, 0));
    EXPECT_TRUE(VectorNear(b, 4, 5, 6, 0));
}

TEST(Vector, DivisionByZeroAffectsThatComponentOnly)
{
    // By component: 1 / 0 is infinity, 0 / 0 is NaN and 6 / 3 is 2.
    const CEng_Vector3D r = CEng_Vector3D(1, 0, 6).div(CEng_Vector3D(0, 0, 3));
    EXPECT_TRUE(std::isinf(r.x));
    EXPECT_TRUE(std::isnan(r.y));
    EXPECT_FLOAT_EQ(r.z, 2);
}

TEST(Point, Operators)
{
    const CEng_Point3D a(1, 2, 3);
    const CEng_Point3D b(4, 5, 6);
    struct Case
    {
        const char *name;
        CEng_Point3D p;
        float x, y, z;
    } cases[] = {
        {"+", a + b, 5, 7, 9},
        {"-", a - b, -3, -3, -3},
        {"* scalar", a * 3, 3, 6, 9},
        {"* point", a * b, 4, 10, 18},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(c.p.x, c.x) << c.name;
        EXPECT_EQ(c.p.y, c.y) << c.name;
        EXPECT_EQ(c.p.z, c.z) << c.name;
    }
    CEng_Point3D p;
    p.Set(7, 8, 9);
    EXPECT_EQ(p.z, 9);
}

TEST(Vector, CrossProductIsRightHanded)
{
    // Swapping the operands flips the sign. The last row is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) =
    // (-3, 6, -3).
    struct Case
    {
        CEng_Vector3D a, b;
        float x, y, z;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 0, 0, 1},
        {{0, 1, 0}, {1, 0, 0}, 0, 0, -1},
        {{1, 2, 3}, {4, 5, 6}, -3, 6, -3},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(VectorNear(ComputeCrossProduct(c.a, c.b), c.x, c.y, c.z, 0));
}

TEST(Vector, DotProduct)
{
    CEng_Vector3D a(1, 2, 3);
    CEng_Vector3D b(4, 5, 6);
    // 1*4 + 2*5 + 3*6 = 32. The operands go in by pointer and are not const, hence the checks that
    // they are unchanged.
    EXPECT_EQ(ComputeDotProduct(&a, &b), 32);
    EXPECT_TRUE(VectorNear(a, 1, 2, 3, 0));
    EXPECT_TRUE(VectorNear(b, 4, 5, 6, 0));
}

TEST(Vector, TimesMatrixUsesTheRotationBlockColumnMajor)
{
    // Element k holds k + 1, so a result shows which elements were read: the x axis picks 0 to 2,
    // where a row-major reading would give 1, 5, 9.
    float elements[16];
    for (int k = 0; k < 16; ++k)
        elements[k] = float(k + 1);
    CEng_Matrix4X4 m(elements);
    EXPECT_TRUE(VectorNear(CEng_Vector3D(1, 0, 0).mul(m), 1, 2, 3, 0));
    EXPECT_TRUE(VectorNear(CEng_Vector3D(0, 0, 1).mul(m), 9, 10, 11, 0));
    const CEng_Vector3D v(1, -2, 3);
    const CEng_Vector3D before = v.mul(m);
    // Overwrites everything outside the 3x3 block, the translation in 12 to 14 included. The
    // product must stay (18, 20, 22), for instance x = 1*1 - 2*5 + 3*9.
    m.m[3] = m.m[7] = m.m[11] = m.m[12] = m.m[13] = m.m[14] = m.m[15] = 100;
    EXPECT_TRUE(VectorNear(v.mul(m), before.x, before.y, before.z, 0));
}
