// The engine's 4x4 float matrix. Every operation is defined by element index k = 0..15 of m.
// Read column-major as OpenGL does (row r, column c at m[4c + r], column vectors), operator*
// is the ordinary product A·B (B applied first) and CEng_Vector3D::mul is M·v. Read
// row-major (row r, column c at m[4r + c]) the matrix is the rotation that
// CEng_Quaternion::GetMatrix writes and that GetEulerAngles decomposes. Angles are degrees.
#pragma once

#include <Engine/Export.h>

class ENGINE_API CEng_Matrix4X4
{
public:
    // The identity.
    CEng_Matrix4X4() { LoadIdentity(); }
    // Copies sixteen floats; src must hold at least that many.
    explicit CEng_Matrix4X4(const float *src)
    {
        for (int k = 0; k < 16; ++k)
            m[k] = src[k];
    }
    CEng_Matrix4X4(const CEng_Matrix4X4 &) = default;
    CEng_Matrix4X4 &operator=(const CEng_Matrix4X4 &) = default;

    // Rows of four: (*this)[i][j] is m[4i + j].
    float *operator[](int i) { return m + 4 * i; }
    const float *operator[](int i) const { return m + 4 * i; }

    void LoadZero()
    {
        for (float &e : m)
            e = 0;
    }
    // m[0] = m[5] = m[10] = m[15] = 1, the rest 0.
    void LoadIdentity()
    {
        LoadZero();
        m[0] = m[5] = m[10] = m[15] = 1;
    }
    // In place, across the diagonal.
    void Transpose();
    // Decomposes the upper-left 3x3 block, read row-major as a rotation R, into degrees with
    // R = Rz(az)·Ry(ay)·Rx(ax); ax and az lie in -180..180 and ay in -90..90. At the poles
    // (m[8] = ±1) ay is ∓90, az is 0 and ax carries the combined turn. Computed in double;
    // NaN elements give NaN angles.
    void GetEulerAngles(float &ax, float &ay, float &az) const;

    float m[16];
};

// Free operators, inline so that they stay out of the library's exported interface. Each
// fills a plain array first, so that no identity is written only to be overwritten.
inline CEng_Matrix4X4 operator+(const CEng_Matrix4X4 &a, const CEng_Matrix4X4 &b)
{
    float r[16];
    for (int k = 0; k < 16; ++k)
        r[k] = a.m[k] + b.m[k];
    return CEng_Matrix4X4(r);
}
inline CEng_Matrix4X4 operator-(const CEng_Matrix4X4 &a, const CEng_Matrix4X4 &b)
{
    float r[16];
    for (int k = 0; k < 16; ++k)
        r[k] = a.m[k] - b.m[k];
    return CEng_Matrix4X4(r);
}
inline CEng_Matrix4X4 operator*(const CEng_Matrix4X4 &a, float s)
{
    float r[16];
    for (int k = 0; k < 16; ++k)
        r[k] = s * a.m[k];
    return CEng_Matrix4X4(r);
}
namespace EngineDetail
{
// Column c of a·b, from column c of b: the four terms added in the order of the formula below.
inline void MultiplyColumn(const float *a, const float *bColumn, float *rColumn)
{
    for (int row = 0; row < 4; ++row)
        rColumn[row] = a[row] * bColumn[0] + a[4 + row] * bColumn[1] + a[8 + row] * bColumn[2] +
                       a[12 + row] * bColumn[3];
}
} // namespace EngineDetail

// R[4c + r] = A[r]·B[4c] + A[4 + r]·B[4c + 1] + A[8 + r]·B[4c + 2] + A[12 + r]·B[4c + 3],
// the four terms added in that order. The columns are spelt out because compilers vectorise
// them better than a loop over columns.
inline CEng_Matrix4X4 operator*(const CEng_Matrix4X4 &a, const CEng_Matrix4X4 &b)
{
    float r[16];
    EngineDetail::MultiplyColumn(a.m, b.m, r);
    EngineDetail::MultiplyColumn(a.m, b.m + 4, r + 4);
    EngineDetail::MultiplyColumn(a.m, b.m + 8, r + 8);
    EngineDetail::MultiplyColumn(a.m, b.m + 12, r + 12);
    return CEng_Matrix4X4(r);
}
