// Building the keys' control quaternions and walking the closed path.
#include "OrientationPath.h"

#include <cmath>

OrientationPath::OrientationPath(const std::vector<EulerKey> &eulerKeys, float secondsPerKey)
    : secondsPerKey(secondsPerKey)
{
    for (const EulerKey &e : eulerKeys)
    {
        CEng_Quaternion q;
        q.EulerToQuat(e.ax, e.ay, e.az);
        // q and -q are the same turn; the logarithms in InnerPoint need neighbours on the
        // same side, or the path would swing the long way round.
        if (!keys.empty() && keys.back().DotProduct(q) < 0)
        {
            q.w = -q.w;
            q.x = -q.x;
            q.y = -q.y;
            q.z = -q.z;
        }
        keys.push_back(q);
    }
    const std::size_t n = keys.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        CEng_Quaternion s;
        s.InnerPoint(keys[(i + n - 1) % n], keys[i], keys[(i + 1) % n]);
        inner.push_back(s);
    }
}

CEng_Quaternion OrientationPath::At(double seconds) const
{
    const double span = secondsPerKey * keys.size();
    const double local = std::fmod(std::fmod(seconds, span) + span, span) / secondsPerKey;
    const std::size_t i = std::size_t(local) % keys.size();
    const std::size_t next = (i + 1) % keys.size();
    CEng_Quaternion q;
    q.SquadSlerp(keys[i], inner[i], inner[next], keys[next], float(local - std::floor(local)));
    return q;
}
