// ComputeNormal seen through the GL call recorder: one glNormal3f with the unit normal.
#include "GlRecorder.h"

#include <Engine/math/Vector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The recorder is cleared, ComputeNormal is called, and what was recorded is compared with the
// unit cross product (p1 - p0) x (p2 - p0). The tests also pin that the points stay unchanged and
// that degenerate corners still give exactly one call. Reset must come right before the call under
// test, since the counts cover everything recorded after it.
TEST(ComputeNormal, SendsOneUnitNormalFollowingTheCornerOrder)
{
    struct Case
    {
        CEng_Vector3D p0, p1, p2;
        double x, y, z;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0, 1},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0, 0, -1},
        // Not at the origin and not of unit size: still a unit normal.
        {{5, 0, 0}, {5, 3, 0}, {5, 0, 4}, 1, 0, 0},
        {{1, 1, 1}, {1, 1, 3}, {4, 1, 1}, 0, 1, 0},
        {{0, 0, 0}, {2, 2, 0}, {0, 0, 7}, 0.70710678, -0.70710678, 0},
    };
    for (Case &c : cases)
    {
        GlRecorder::Reset();
        ComputeNormal(&c.p0, &c.p1, &c.p2);
        const std::vector<GlCall> &calls = GlRecorder::Calls();
        // ASSERT rather than EXPECT, because the lines below index calls[0] and its arguments.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "glNormal3f");
        ASSERT_EQ(calls[0].args.size(), 3u);
        EXPECT_NEAR(calls[0].args[0], c.x, 1e-7);
        EXPECT_NEAR(calls[0].args[1], c.y, 1e-7);
        EXPECT_NEAR(calls[0].args[2], c.z, 1e-7);
    }
}

TEST(ComputeNormal, LeavesThePointsAlone)
{
    CEng_Vector3D p0(1, 2, 3), p1(4, 5, 7), p2(-1, 0, 2);
    GlRecorder::Reset();
    ComputeNormal(&p0, &p1, &p2);
    EXPECT_TRUE(p0.x == 1 && p0.y == 2 && p0.z == 3);
    EXPECT_TRUE(p1.x == 4 && p1.y == 5 && p1.z == 7);
    EXPECT_TRUE(p2.x == -1 && p2.y == 0 && p2.z == 2);
    const std::vector<GlCall> normals = GlRecorder::CallsNamed("glNormal3f");
    ASSERT_EQ(normals.size(), 1u);
    const std::vector<double> &n = normals[0].args;
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1, 1e-6);
}

// The edges (1, 1, 1) and (2, 2, 2) have a zero cross product, so normalizing divides zero by
// zero; the result is sent as it is, with no fallback.
TEST(ComputeNormal, CollinearCornersSendANonFiniteNormal)
{
    CEng_Vector3D p0(0, 0, 0), p1(1, 1, 1), p2(2, 2, 2);
    GlRecorder::Reset();
    ComputeNormal(&p0, &p1, &p2);
    const std::vector<GlCall> calls = GlRecorder::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "glNormal3f");
    for (double component : calls[0].args)
        EXPECT_FALSE(std::isfinite(component));
}
