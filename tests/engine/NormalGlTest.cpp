// ComputeNormal on a real context: the normal it sends is what GL keeps as the current normal,
// whether it is given outside or inside glBegin/glEnd.
#include "OffscreenContext.h"

#include <Engine/math/Vector.h>
#include <Engine/platform/GL.h>

#include <gtest/gtest.h>

// Each case passes one triangle's corners to ComputeNormal on a 4 x 4 context and reads the
// current normal back from GL. The expected values are the unit cross product (p1 - p0) x (p2 -
// p0), so swapping p1 and p2 in the second case turns +z into -z. Two cases make the call between
// glBegin and glEnd, where setting a normal is legal.
TEST(ComputeNormalGl, SetsTheCurrentNormal)
{
    OffscreenContext context(4, 4);
    ASSERT_TRUE(context.IsCurrent());
    struct Case
    {
        CEng_Vector3D p0, p1, p2;
        bool insideBegin;
        float x, y, z;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false, 0, 0, 1},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, 0, 0, -1},
        {{5, 0, 0}, {5, 3, 0}, {5, 0, 4}, true, 1, 0, 0},
        {{0, 0, 0}, {1, 1, 0}, {0, 0, 1}, true, 0.70710678f, -0.70710678f, 0},
    };
    for (Case &c : cases)
    {
        if (c.insideBegin)
        {
            glBegin(GL_TRIANGLES);
            ComputeNormal(&c.p0, &c.p1, &c.p2);
            glVertex3f(c.p0.x, c.p0.y, c.p0.z);
            glVertex3f(c.p1.x, c.p1.y, c.p1.z);
            glVertex3f(c.p2.x, c.p2.y, c.p2.z);
            glEnd();
        }
        else
        {
            ComputeNormal(&c.p0, &c.p1, &c.p2);
        }
        // Queries are illegal between glBegin and glEnd, so both branches meet here, after glEnd.
        GLfloat normal[4] = {};
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_NEAR(normal[0], c.x, 1e-6);
        EXPECT_NEAR(normal[1], c.y, 1e-6);
        EXPECT_NEAR(normal[2], c.z, 1e-6);
    }
}
