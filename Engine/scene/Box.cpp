// The box: corners from the half extents, and its six faces in immediate mode.
#include <Engine/platform/GL.h>
#include <Engine/scene/Box.h>

namespace
{
// Corner indexes, four per face, each face counter-clockwise seen from outside:
// +y, -y, +z, -z, -x, +x.
constexpr int FaceCorners[24] = {6, 5, 1, 2, 3, 0, 4, 7, 2, 1, 0, 3,
                                 7, 4, 5, 6, 1, 5, 4, 0, 6, 2, 3, 7};
} // namespace

CEng_Box::CEng_Box(CEng_Point3D point, CEng_ColorRGB color, float sizeX, float sizeY, float sizeZ)
    : Point(point), Color(color)
{
    const float hx = sizeX / 2, hy = sizeY / 2, hz = sizeZ / 2;
    Corners[0].Set(-hx, -hy, hz);
    Corners[1].Set(-hx, hy, hz);
    Corners[2].Set(hx, hy, hz);
    Corners[3].Set(hx, -hy, hz);
    Corners[4].Set(-hx, -hy, -hz);
    Corners[5].Set(-hx, hy, -hz);
    Corners[6].Set(hx, hy, -hz);
    Corners[7].Set(hx, -hy, -hz);
}

bool CEng_Box::Render()
{
    glDisable(GL_TEXTURE_2D);
    glPushAttrib(GL_CURRENT_BIT);
    glColor3f(Color.r, Color.g, Color.b);
    glBegin(GL_QUADS);
    for (int corner : FaceCorners)
        glVertex3f(Corners[corner].x, Corners[corner].y, Corners[corner].z);
    glEnd();
    // Deliberately left on for whatever is drawn next, and outside the pushed bits, so the
    // pop does not undo it.
    glEnable(GL_TEXTURE_2D);
    glPopAttrib();
    return true;
}
