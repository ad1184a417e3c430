// The translate-and-rotate step shared by objects and frames.
#include <Engine/platform/GL.h>
#include <Engine/scene/Transform.h>

void ApplyTransform(const CEng_Vector3D &position, CEng_Quaternion &orientation)
{
    // The scene's z axis points into the screen, GL's out of it.
    glTranslatef(position.x, position.y, -position.z);
    float axisX, axisY, axisZ;
    orientation.GetEulerAngles(axisX, axisY, axisZ);
    glRotatef(axisX, 1, 0, 0);
    glRotatef(axisY, 0, 1, 0);
    glRotatef(axisZ, 0, 0, 1);
}
