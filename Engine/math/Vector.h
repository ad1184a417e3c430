// Points, vectors and colours: the engine's smallest value types, passed across the library
// boundary by value and by pointer, so their member order is part of the interface.
// All are trivially copyable plain floats; nothing here allocates.
#pragma once

#include <Engine/Export.h>

class CEng_Matrix4X4;

class ENGINE_API CEng_Point3D
{
public:
    // Leaves the coordinates undefined, like a plain float.
    CEng_Point3D() = default;
    // Defined in the library, so that the class has members in a Windows DLL's export table
    // (inline members of an exported class are not exported there).
    CEng_Point3D(float x, float y, float z);
    CEng_Point3D(const CEng_Point3D &) = default;
    CEng_Point3D &operator=(const CEng_Point3D &) = default;

    void Set(float x, float y, float z);

    float x, y, z;
};

class ENGINE_API CEng_Vector3D
{
public:
    CEng_Vector3D() : x(0), y(0), z(0) {}
    CEng_Vector3D(float x, float y, float z) : x(x), y(y), z(z) {}
    CEng_Vector3D(const CEng_Vector3D &) = default;
    CEng_Vector3D &operator=(const CEng_Vector3D &) = default;

    void Set(float x, float y, float z)
    {
        this->x = x;
        this->y = y;
        this->z = z;
    }
    float ComputeLength() const;
    // Divides by the length on entry; the zero vector becomes three NaNs.
    void Normalize();

    // The arithmetic returns a new vector and leaves both operands alone.
    CEng_Vector3D add(const CEng_Vector3D &v) const;
    CEng_Vector3D sub(const CEng_Vector3D &v) const;
    CEng_Vector3D mul(float s) const;
    // Componentwise, not a dot or cross product.
    CEng_Vector3D mul(const CEng_Vector3D &v) const;
    // M·v on the upper-left 3x3 block of M read column-major (element at 4·column + row):
    // (x·m[0] + y·m[4] + z·m[8], x·m[1] + y·m[5] + z·m[9], x·m[2] + y·m[6] + z·m[10]).
    // No translation, no fourth coordinate.
    CEng_Vector3D mul(const CEng_Matrix4X4 &m) const;
    // Componentwise; a zero divisor component gives an infinite or NaN component there only.
    CEng_Vector3D div(const CEng_Vector3D &v) const;

    float x, y, z;
};

// Colours in the order OpenGL takes them. Plain aggregates: default construction leaves them
// undefined, copies are member by member.
struct CEng_ColorRGB
{
    float r, g, b;
};

struct CEng_ColorRGBA
{
    float r, g, b, a;
};

// Free operators, inline so that they stay out of the library's exported interface.
// There is deliberately no scalar-on-the-left form and nothing that mixes points and vectors.
inline CEng_Point3D operator+(const CEng_Point3D &a, const CEng_Point3D &b)
{
    return CEng_Point3D(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline CEng_Point3D operator-(const CEng_Point3D &a, const CEng_Point3D &b)
{
    return CEng_Point3D(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline CEng_Point3D operator*(const CEng_Point3D &p, float s)
{
    return CEng_Point3D(s * p.x, s * p.y, s * p.z);
}
inline CEng_Point3D operator*(const CEng_Point3D &a, const CEng_Point3D &b)
{
    return CEng_Point3D(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline CEng_Vector3D operator+(const CEng_Vector3D &a, const CEng_Vector3D &b)
{
    return CEng_Vector3D(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline CEng_Vector3D operator-(const CEng_Vector3D &a, const CEng_Vector3D &b)
{
    return CEng_Vector3D(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline CEng_Vector3D operator*(const CEng_Vector3D &v, float s)
{
    return CEng_Vector3D(s * v.x, s * v.y, s * v.z);
}
inline CEng_Vector3D operator*(const CEng_Vector3D &a, const CEng_Vector3D &b)
{
    return CEng_Vector3D(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline CEng_Vector3D operator/(const CEng_Vector3D &a, const CEng_Vector3D &b)
{
    return CEng_Vector3D(a.x / b.x, a.y / b.y, a.z / b.z);
}

// a × b, right-handed.
ENGINE_API CEng_Vector3D ComputeCrossProduct(const CEng_Vector3D &a, const CEng_Vector3D &b);
ENGINE_API float ComputeDotProduct(CEng_Vector3D *a, CEng_Vector3D *b);
// Sends the unit normal (p0 − p1) × (p0 − p2) of the triangle to OpenGL with one glNormal3f:
// towards the viewer for corners given counter-clockwise. Needs a current context; collinear
// corners send a non-finite normal.
ENGINE_API void ComputeNormal(CEng_Vector3D *p0, CEng_Vector3D *p1, CEng_Vector3D *p2);
