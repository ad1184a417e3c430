// A solid-coloured, axis-aligned box centred on the local origin, drawn as six untextured
// quads in immediate mode. Its corners are worked out once, at construction.
#pragma once

#include <Engine/Export.h>
#include <Engine/math/Vector.h>
#include <Engine/scene/Object.h>

class ENGINE_API CEng_Box : public CEng_Object
{
public:
    // The sizes are full extents along x, y and z, unchecked (zero or negative give a flat or
    // inside-out box). point is kept in Point but does not move the box.
    CEng_Box(CEng_Point3D point, CEng_ColorRGB color, float sizeX, float sizeY, float sizeZ);
    CEng_Box(const CEng_Box &) = default;
    CEng_Box &operator=(const CEng_Box &) = default;
    ~CEng_Box() = default;

    // Draws the 24 vertices in Color around the current origin. Leaves GL_TEXTURE_2D enabled
    // whatever it was before; the current colour is restored.
    bool Render() override;

    // 0-3 the face at +z, 4-7 the face at -z, each from (-x, -y) through (-x, +y) and (+x, +y)
    // to (+x, -y).
    CEng_Point3D Corners[8];
    CEng_Point3D Point;
    CEng_ColorRGB Color;
};
