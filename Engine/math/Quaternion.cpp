// Quaternion algebra and the conversions to and from angles, axes, matrices and directions.
#include <Engine/math/Quaternion.h>

#include <cmath>

namespace
{
// Radians per degree, as a single-precision constant.
constexpr float RadiansPerDegree = 0.017453292f;

// Components need this helper because the four-float constructor reads its arguments as an angle
// and an axis, not as w, x, y, z.
CEng_Quaternion MakeQuaternion(float w, float x, float y, float z)
{
    CEng_Quaternion q;
    q.w = w;
    q.x = x;
    q.y = y;
    q.z = z;
    return q;
}

// The Hamilton product p ⊗ q, inlined into MultAndSet and Mult, where it is all the work.
inline CEng_Quaternion Product(const CEng_Quaternion &p, const CEng_Quaternion &q)
{
    return MakeQuaternion(p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
                          p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                          p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
                          p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x);
}

// The body of Normalize, which other members use without a call through the library's
// exported (interposable) entry point.
inline void NormalizeInPlace(CEng_Quaternion &q)
{
    const float s = 1 / std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    q.w *= s;
    q.x *= s;
    q.y *= s;
    q.z *= s;
}

// R(q) of a unit quaternion, row-major, with no translation.
inline void WriteRotation(const CEng_Quaternion &q, CEng_Matrix4X4 *out)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    float *m = out->m;
    // The formula gives a rotation only at unit length. A quarter turn about Z, w = z = 0.7071,
    // gives m[0] = 1 - 2 * 0.5 = 0, m[1] = -1, m[4] = 1 and m[5] = 0.
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y - w * z);
    m[2] = 2 * (x * z + w * y);
    m[3] = 0;
    m[4] = 2 * (x * y + w * z);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z - w * x);
    m[7] = 0;
    m[8] = 2 * (x * z - w * y);
    m[9] = 2 * (y * z + w * x);
    m[10] = 1 - 2 * (x * x + y * y);
    m[11] = 0;
    m[12] = 0;
    m[13] = 0;
    m[14] = 0;
    m[15] = 1;
}

// The body of GetMatrix: normalise q in place, then write R(q).
inline void NormalizeAndWriteRotation(CEng_Quaternion &q, CEng_Matrix4X4 *out)
{
    NormalizeInPlace(q);
    WriteRotation(q, out);
}
} // namespace

CEng_Quaternion::CEng_Quaternion(float ax, float ay, float az)
{
    Set(ax, ay, az);
}

CEng_Quaternion::CEng_Quaternion(float angle, float vx, float vy, float vz)
{
    Set(angle, vx, vy, vz);
}

CEng_Quaternion &CEng_Quaternion::Reset()
{
    *this = MakeQuaternion(1, 0, 0, 0);
    return *this;
}

CEng_Quaternion &CEng_Quaternion::Set(const CEng_Quaternion &q)
{
    *this = q;
    return *this;
}

CEng_Quaternion &CEng_Quaternion::Set(float ax, float ay, float az)
{
    const CEng_Quaternion xQ(ax, 1, 0, 0);
    const CEng_Quaternion yQ(ay, 0, 1, 0);
    const CEng_Quaternion zQ(az, 0, 0, 1);
    *this = xQ;
    // PostMult puts each new factor on the left, so *this goes from xQ to yQ ⊗ xQ and then to zQ ⊗
    // yQ ⊗ xQ; swapping these calls changes the orientation.
    PostMult(yQ);
    PostMult(zQ);
    return *this;
}

CEng_Quaternion &CEng_Quaternion::Set(float angle, float vx, float vy, float vz)
{
    float n = vx * vx + vy * vy + vz * vz;
    if (n == 0)
        n = 1e-12f;
    const float s = 1 / std::sqrt(n);
    const float h = std::sin(angle / 2);
    w = std::cos(angle / 2);
    x = vx * s * h;
    y = vy * s * h;
    z = vz * s * h;
    return *this;
}

CEng_Quaternion &CEng_Quaternion::MultAndSet(const CEng_Quaternion &a, const CEng_Quaternion &b)
{
    *this = Product(b, a);
    return *this;
}

CEng_Quaternion &CEng_Quaternion::PostMult(const CEng_Quaternion &q)
{
    // The copy is needed because MultAndSet does not allow its target as an argument.
    const CEng_Quaternion tempQ = *this;
    return MultAndSet(tempQ, q);
}

void CEng_Quaternion::Mult(CEng_Quaternion a, CEng_Quaternion b)
{
    *this = Product(a, b);
}

CEng_Quaternion &CEng_Quaternion::Normalize()
{
    NormalizeInPlace(*this);
    return *this;
}

// This undoes the turn exactly only at unit length: q ⊗ conj(q) is the squared length, so a
// quaternion of length 2 leaves a factor of 4.
CEng_Quaternion CEng_Quaternion::Inversed() const
{
    return MakeQuaternion(w, -x, -y, -z);
}

float CEng_Quaternion::GetLength() const
{
    return std::sqrt(w * w + x * x + y * y + z * z);
}

float CEng_Quaternion::DotProduct() const
{
    return x * x + y * y + z * z + w * w;
}

float CEng_Quaternion::DotProduct(CEng_Quaternion q) const
{
    return x * q.x + y * q.y + z * q.z + w * q.w;
}

void CEng_Quaternion::GetMatrix(CEng_Matrix4X4 *out)
{
    NormalizeAndWriteRotation(*this, out);
}

void CEng_Quaternion::GetInvertedMatrix(CEng_Matrix4X4 *out)
{
    NormalizeAndWriteRotation(*this, out);
    // Transposing inverts the matrix only because the normalisation above has made its 3x3 block
    // orthonormal.
    out->Transpose();
}

void CEng_Quaternion::SetMatrix(CEng_Matrix4X4 mat)
{
    const float tr = mat[0][0] + mat[1][1] + mat[2][2];
    if (tr > 0)
    {
        // For a rotation tr + 1 is 4w², so s is first 2w and then 1 / (4w), while each difference
        // below is 4w times a component. A quarter turn about Z has tr = 1: s = 1.4142, w =
        // 0.7071, then s = 0.35355 and z = (1 - -1) * 0.35355 = 0.7071.
        float s = std::sqrt(tr + 1);
        w = s / 2;
        s = 0.5f / s;
        x = (mat[2][1] - mat[1][2]) * s;
        y = (mat[0][2] - mat[2][0]) * s;
        z = (mat[1][0] - mat[0][1]) * s;
        return;
    }
    // Build from the largest diagonal element, where the root is best conditioned.
    static const int nxt[3] = {1, 2, 0};
    int i = 0;
    if (mat[1][1] > mat[0][0])
        i = 1;
    if (mat[2][2] > mat[i][i])
        i = 2;
    // i, j, k run cyclically, which keeps the signs of the differences right. A half turn about Y
    // has the diagonal (-1, 1, -1), so i = 1, j = 2, k = 0, s = 2 and y = 1.
    const int j = nxt[i];
    const int k = nxt[j];
    float q[4]; // x, y, z, w
    // With a trace of at most 0 and i the largest diagonal element, the value under the root is at
    // least 1 for finite input, up to rounding.
    float s = std::sqrt((mat[i][i] - (mat[j][j] + mat[k][k])) + 1);
    q[i] = 0.5f * s;
    if (s != 0)
        s = 0.5f / s;
    q[3] = (mat[k][j] - mat[j][k]) * s;
    q[j] = (mat[i][j] + mat[j][i]) * s;
    q[k] = (mat[i][k] + mat[k][i]) * s;
    x = q[0];
    y = q[1];
    z = q[2];
    w = q[3];
}

void CEng_Quaternion::GetAxisAngle(float &vx, float &vy, float &vz, float &angle) const
{
    const float n = x * x + y * y + z * z;
    if (n > 0)
    {
        const float s = 1 / std::sqrt(n);
        vx = s * x;
        vy = s * y;
        vz = s * z;
        // The angle comes from w alone, so the quaternion must already be unit; w outside -1..1
        // gives NaN. A negative w gives more than half a turn: w = -0.5 gives 2 * 2.094 = 4.189
        // radians.
        angle = 2 * std::acos(w);
    }
    else
    {
        vx = 1;
        vy = 0;
        vz = 0;
        angle = 0;
    }
}

void CEng_Quaternion::GetDirectionVector(CEng_Vector3D *out)
{
    NormalizeInPlace(*this);
    // These are the elements WriteRotation puts in m[8], m[9] and m[10], computed without building
    // the matrix.
    out->Set(2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y));
}

void CEng_Quaternion::EulerToQuat(float ax, float ay, float az)
{
    const double hx = double(ax) * RadiansPerDegree / 2;
    const double hy = double(ay) * RadiansPerDegree / 2;
    const double hz = double(az) * RadiansPerDegree / 2;
    const double cx = std::cos(hx), cy = std::cos(hy), cz = std::cos(hz);
    const double sx = std::sin(hx), sy = std::sin(hy), sz = std::sin(hz);
    // The product zQ ⊗ yQ ⊗ xQ multiplied out, in half angles and double precision. With ax = 90
    // and the others 0, w and x are both 0.7071.
    w = static_cast<float>(cx * (cy * cz) + sx * (sy * sz));
    x = static_cast<float>(sx * (cy * cz) - cx * (sy * sz));
    y = static_cast<float>(cx * sy * cz + sx * cy * sz);
    z = static_cast<float>(cx * cy * sz - sx * sy * cz);
    NormalizeInPlace(*this);
}

void CEng_Quaternion::GetEulerAngles(float &ax, float &ay, float &az)
{
    CEng_Matrix4X4 mT;
    // The matrix decomposition expects a pure rotation, hence the normalisation first.
    NormalizeAndWriteRotation(*this, &mT);
    mT.GetEulerAngles(ax, ay, az);
}
