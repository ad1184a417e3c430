// The matrix members that are not inline: transposition and the decomposition of a rotation
// into three angles.
#include <Engine/math/Matrix.h>

#include <cmath>
#include <utility>

namespace
{
// Degrees per radian, as a single-precision constant; widened to double where it is used.
constexpr float DegreesPerRadian = 57.29578f;
constexpr double HalfPi = 1.57079632679489661923;
} // namespace

void CEng_Matrix4X4::Transpose()
{
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[3], m[12]);
    std::swap(m[6], m[9]);
    std::swap(m[7], m[13]);
    std::swap(m[11], m[14]);
}

void CEng_Matrix4X4::GetEulerAngles(float &ax, float &ay, float &az) const
{
    const double m9 = m[9];
    const double m10 = m[10];
    double y = std::atan2(double(m[8]), std::sqrt(m9 * m9 + m10 * m10));
    const double c = std::cos(y);
    double x;
    double z;
    // A NaN cosine is no pole: it goes down this branch and makes every angle NaN.
    if (std::fabs(c) > 1e-12 || std::isnan(c))
    {
        x = std::atan2(-m9 / c, m10 / c);
        z = std::atan2(-double(m[4]) / c, double(m[0]) / c);
    }
    else
    {
        // At a pole only the sum of the outer turns is defined: all of it goes into X.
        z = 0;
        if (std::fabs(HalfPi - y) < 1e-12)
        {
            y = HalfPi;
            x = std::atan2(double(m[1]), double(m[5]));
        }
        else
        {
            y = -HalfPi;
            x = std::atan2(-double(m[1]), double(m[5]));
        }
    }
    // Negated, the angles satisfy R = Rz(az)·Ry(ay)·Rx(ax) for the row-major reading of m.
    ax = static_cast<float>(-x * DegreesPerRadian);
    ay = static_cast<float>(-y * DegreesPerRadian);
    az = static_cast<float>(-z * DegreesPerRadian);
}
