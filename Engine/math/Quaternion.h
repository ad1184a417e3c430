// CEng_Quaternion: an orientation, scalar first (w, x, y, z), not kept normalised.
// Conventions: p ⊗ q is the Hamilton product; R(q) turns v into the vector part of
// q ⊗ (0, v) ⊗ conj(q), so R(p ⊗ q) = R(p)·R(q) and in p ⊗ q the turn q acts first.
// Three angles (ax, ay, az) always mean R = Rz(az)·Ry(ay)·Rx(ax) (X turns first). Angles are
// radians except in EulerToQuat and GetEulerAngles, which take and give degrees. Matrices
// written here are rotations read row-major (row r, column c at m[4r + c]); read column-major
// as OpenGL does they are the inverse turn.
#pragma once

#include <Engine/Export.h>
#include <Engine/math/Matrix.h>
#include <Engine/math/Vector.h>

class ENGINE_API CEng_Quaternion
{
public:
    // The identity (1, 0, 0, 0).
    CEng_Quaternion() : w(1), x(0), y(0), z(0) {}
    CEng_Quaternion(const CEng_Quaternion &) = default;
    // Three angles in radians, as Set(ax, ay, az).
    CEng_Quaternion(float ax, float ay, float az);
    // A turn of angle radians about (vx, vy, vz), as Set(angle, vx, vy, vz).
    CEng_Quaternion(float angle, float vx, float vy, float vz);
    CEng_Quaternion &operator=(const CEng_Quaternion &) = default;

    CEng_Quaternion &Reset();
    CEng_Quaternion &Set(const CEng_Quaternion &q);
    // zQ ⊗ yQ ⊗ xQ from three turns about the axes, in radians.
    CEng_Quaternion &Set(float ax, float ay, float az);
    // The axis need not be unit; a zero axis leaves (cos(angle / 2), 0, 0, 0).
    CEng_Quaternion &Set(float angle, float vx, float vy, float vz);

    // this = b ⊗ a (b on the left, unlike Mult). Neither argument may be this quaternion.
    CEng_Quaternion &MultAndSet(const CEng_Quaternion &a, const CEng_Quaternion &b);
    // this = q ⊗ this: q turns after the current orientation. q may not be this quaternion.
    CEng_Quaternion &PostMult(const CEng_Quaternion &q);
    // Scales to unit length in place; the zero quaternion becomes four NaNs.
    CEng_Quaternion &Normalize();
    // The conjugate (w, -x, -y, -z); this quaternion is unchanged.
    CEng_Quaternion Inversed() const;
    float GetLength() const;
    // The squared length (no root).
    float DotProduct() const;
    // The four-member dot product with q.
    float DotProduct(CEng_Quaternion q) const;

    // Normalises this quaternion, then writes R(q) into out.
    void GetMatrix(CEng_Matrix4X4 *out);
    // Normalises this quaternion, then writes the inverse rotation R(q)^T into out.
    void GetInvertedMatrix(CEng_Matrix4X4 *out);
    // From the upper-left 3x3 block of a rotation; gives q or -q for the matrix of q.
    void SetMatrix(CEng_Matrix4X4 mat);
    // The unit axis and the angle in radians (angle last here, first in Set); the X axis and
    // angle 0 for a zero vector part. This quaternion is unchanged.
    void GetAxisAngle(float &vx, float &vy, float &vz, float &angle) const;
    // Normalises this quaternion, then writes R(q) applied to the Z axis.
    void GetDirectionVector(CEng_Vector3D *out);
    // Degrees; normalised. The inverse of GetEulerAngles for ay strictly inside -90..90.
    void EulerToQuat(float ax, float ay, float az);
    // Degrees with R(q) = Rz(az)·Ry(ay)·Rx(ax); normalises this quaternion as a side effect.
    void GetEulerAngles(float &ax, float &ay, float &az);

    // Interpolation. Every argument is a copy, so this quaternion may be passed as one.
    // Along the shorter arc from `from` (t = 0) to `to` (t = 1); t is not clamped and the
    // result is not normalised.
    void Slerp(CEng_Quaternion from, CEng_Quaternion to, float t);
    // From key a (t = 0) to key b (t = 1) with inner control quaternions p and q.
    void SquadSlerp(CEng_Quaternion a, CEng_Quaternion p, CEng_Quaternion q, CEng_Quaternion b,
                    float t);
    // The conjugate divided by the length (the unit inverse turn); the identity for a
    // near-zero length.
    void Invert();
    // this = a ⊗ b (a on the left, unlike MultAndSet).
    void Mult(CEng_Quaternion a, CEng_Quaternion b);
    // The logarithm: (cos φ, sin φ·n) becomes (0, φ·n).
    void Ln();
    // this = Ln(Invert(a) ⊗ b).
    void LnDif(CEng_Quaternion a, CEng_Quaternion b);
    // The exponential of the vector part, ignoring w: (_, φ·n) becomes (cos φ, sin φ·n).
    void Exp();
    // The inner control quaternion of key cur between prev and next, for SquadSlerp:
    // cur ⊗ exp(-(ln(cur⁻¹ ⊗ next) + ln(cur⁻¹ ⊗ prev)) / 4).
    void InnerPoint(CEng_Quaternion prev, CEng_Quaternion cur, CEng_Quaternion next);

    float w, x, y, z;
};
