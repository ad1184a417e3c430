// Vector arithmetic and the free vector functions, including the one that feeds OpenGL a normal.
#include <Engine/math/Matrix.h>
#include <Engine/math/Vector.h>
#include <Engine/platform/GL.h>

#include <cmath>

CEng_Point3D::CEng_Point3D(float x, float y, float z) : x(x), y(y), z(z) {}

void CEng_Point3D::Set(float x, float y, float z)
{
    this->x = x;
    this->y = y;
    this->z = z;
}

float CEng_Vector3D::ComputeLength() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void CEng_Vector3D::Normalize()
{
    // Taken once, before x changes, so that all three components share one divisor: (3, 0, 4) has
    // length 5 and becomes (0.6, 0, 0.8).
    const float length = ComputeLength();
    x /= length;
    y /= length;
    z /= length;
}

CEng_Vector3D CEng_Vector3D::add(const CEng_Vector3D &v) const
{
    return CEng_Vector3D(x + v.x, y + v.y, z + v.z);
}

CEng_Vector3D CEng_Vector3D::sub(const CEng_Vector3D &v) const
{
    return CEng_Vector3D(x - v.x, y - v.y, z - v.z);
}

CEng_Vector3D CEng_Vector3D::mul(float s) const
{
    return CEng_Vector3D(s * x, s * y, s * z);
}

CEng_Vector3D CEng_Vector3D::mul(const CEng_Vector3D &v) const
{
    return CEng_Vector3D(x * v.x, y * v.y, z * v.z);
}

CEng_Vector3D CEng_Vector3D::mul(const CEng_Matrix4X4 &matrix) const
{
    // With m[1] = 1, m[4] = -1, m[10] = 1 and zeros elsewhere, (1, 0, 0) becomes (0, 1, 0), a
    // quarter turn about z.
    const float *m = matrix.m;
    return CEng_Vector3D(x * m[0] + y * m[4] + z * m[8], x * m[1] + y * m[5] + z * m[9],
                         x * m[2] + y * m[6] + z * m[10]);
}

CEng_Vector3D CEng_Vector3D::div(const CEng_Vector3D &v) const
{
    return CEng_Vector3D(x / v.x, y / v.y, z / v.z);
}

CEng_Vector3D ComputeCrossProduct(const CEng_Vector3D &a, const CEng_Vector3D &b)
{
    // Swapping a and b negates the result, and parallel inputs give zero. (1, 0, 0) and (0, 1, 0)
    // give (0, 0, 1).
    return CEng_Vector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Both pointers are read unchecked, so neither may be null.
float ComputeDotProduct(CEng_Vector3D *a, CEng_Vector3D *b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

void ComputeNormal(CEng_Vector3D *p0, CEng_Vector3D *p1, CEng_Vector3D *p2)
{
    // (p0 - p1) × (p0 - p2) equals (p1 - p0) × (p2 - p0): right-handed in the corner order.
    const CEng_Vector3D n = ComputeCrossProduct(*p0 - *p1, *p0 - *p2);
    // Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give n = (0, 0, 1). OpenGL applies a normal to the
    // vertices sent after it, so the call belongs before the triangle's own.
    const float length = n.ComputeLength();
    glNormal3f(n.x / length, n.y / length, n.z / length);
}
