// A closed, smooth path of orientations through a few keys: each key is held for one
// interval, and between keys the orientation follows SquadSlerp with the keys' inner control
// quaternions, so it turns without jerks at the keys.
#pragma once

#include <Engine/math/Quaternion.h>

#include <vector>

struct EulerKey
{
    float ax, ay, az; // degrees about X, Y and Z, as EulerToQuat takes them
};

class OrientationPath
{
public:
    // At least two keys; seconds per key is the time from one key to the next.
    OrientationPath(const std::vector<EulerKey> &keys, float secondsPerKey);

    // The orientation at a time in seconds; the path repeats after the last key.
    CEng_Quaternion At(double seconds) const;

private:
    std::vector<CEng_Quaternion> keys;
    std::vector<CEng_Quaternion> inner; // the control quaternion of each key
    float secondsPerKey;
};
