// The translate-and-rotate step shared by objects and frames (library-internal).
#pragma once

#include <Engine/math/Quaternion.h>
#include <Engine/math/Vector.h>

// glTranslatef(x, y, -z), then glRotatef about X, Y and Z in that order with the angles that
// orientation.GetEulerAngles gives (normalising it in place). For a turn about several axes
// this product differs from the orientation's own rotation; what hosts see drawn depends on
// exactly these calls, so they stay.
void ApplyTransform(const CEng_Vector3D &position, CEng_Quaternion &orientation);
