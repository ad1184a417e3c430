// Comparisons shared by the math tests: components within a tolerance, with messages that
// show the whole value.
#pragma once

#include <Engine/math/Quaternion.h>
#include <Engine/math/Vector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Prints vectors and quaternions and compares them component by component, returning an assertion
// result that carries both values for use inside EXPECT_TRUE or ASSERT_TRUE. The stream operators
// here supply the text of those messages, with w first for quaternions.
inline std::ostream &operator<<(std::ostream &out, const CEng_Vector3D &v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream &operator<<(std::ostream &out, const CEng_Quaternion &q)
{
    return out << "(" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
}

struct Wxyz
{
    // Doubles, so that a reference computed in double precision is not rounded before the
    // comparison.
    double w, x, y, z;
};

inline ::testing::AssertionResult QuaternionNear(const CEng_Quaternion &q, Wxyz e,
                                                 double tolerance = 1e-6)
{
    // The bound is inclusive, so a tolerance of 0 asks for equality. A NaN component fails, since
    // comparisons with NaN are false.
    const bool near = std::fabs(q.w - e.w) <= tolerance && std::fabs(q.x - e.x) <= tolerance &&
                      std::fabs(q.y - e.y) <= tolerance && std::fabs(q.z - e.z) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << q << " is not (" << e.w << ", " << e.x << ", " << e.y
                                         << ", " << e.z << ") within " << tolerance;
}

// q and -q stand for the same rotation.
inline ::testing::AssertionResult SameRotation(const CEng_Quaternion &q, Wxyz e,
                                               double tolerance = 1e-6)
{
    if (QuaternionNear(q, e, tolerance))
        return ::testing::AssertionSuccess();
    // The added text shows only on failure, where the message lists the negated expectation.
    return QuaternionNear(q, {-e.w, -e.x, -e.y, -e.z}, tolerance) << " (nor its negative)";
}

inline ::testing::AssertionResult VectorNear(const CEng_Vector3D &v, double x, double y, double z,
                                             double tolerance = 1e-6)
{
    // Each component has its own bound; the distance between the vectors is not measured.
    if (std::fabs(v.x - x) <= tolerance && std::fabs(v.y - y) <= tolerance &&
        std::fabs(v.z - z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << v << " is not (" << x << ", " << y << ", " << z << ") within " << tolerance;
}

inline CEng_Quaternion MakeQuaternion(float w, float x, float y, float z)
{
    // The components are stored as given, without normalising.
    CEng_Quaternion q;
    q.w = w;
    q.x = x;
    q.y = y;
    q.z = z;
    return q;
}
