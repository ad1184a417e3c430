// Posing a joint tree: keyframe sampling and the joint matrices.
#include <Engine/assets/Skeleton.h>

#include <Engine/math/Quaternion.h>

namespace
{
// The keyframes around a time: the last at or before it and the one after (both the same key
// before the first and after the last), with how far between them the time lies.
struct Span
{
    const Skeleton::Keyframe *from;
    const Skeleton::Keyframe *to;
    float t;
};

Span SpanAt(const std::vector<Skeleton::Keyframe> &keys, float seconds)
{
    std::size_t next = 0;
    while (next < keys.size() && keys[next].time <= seconds)
        ++next;
    if (next == 0)
        return {&keys.front(), &keys.front(), 0};
    if (next == keys.size())
        return {&keys.back(), &keys.back(), 0};
    const Skeleton::Keyframe &from = keys[next - 1], &to = keys[next];
    const float gap = to.time - from.time;
    return {&from, &to, gap > 0 ? (seconds - from.time) / gap : 1};
}

CEng_Quaternion RotationAt(const std::vector<Skeleton::Keyframe> &keys, float seconds)
{
    if (keys.empty())
        return CEng_Quaternion();
    const Span span = SpanAt(keys, seconds);
    CEng_Quaternion turn;
    turn.Slerp(CEng_Quaternion(span.from->value[0], span.from->value[1], span.from->value[2]),
               CEng_Quaternion(span.to->value[0], span.to->value[1], span.to->value[2]), span.t);
    return turn;
}

void PositionAt(const std::vector<Skeleton::Keyframe> &keys, float seconds, float out[3])
{
    out[0] = out[1] = out[2] = 0;
    if (keys.empty())
        return;
    const Span span = SpanAt(keys, seconds);
    for (int i = 0; i < 3; ++i)
        out[i] = span.from->value[i] + (span.to->value[i] - span.from->value[i]) * span.t;
}

// T(position) · R(turn), column-major. GetMatrix writes R row-major, so it is transposed here.
CEng_Matrix4X4 Placement(CEng_Quaternion turn, const float position[3])
{
    CEng_Matrix4X4 rows;
    turn.GetMatrix(&rows);
    CEng_Matrix4X4 placement;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            placement.m[4 * c + r] = rows.m[4 * r + c];
    for (int i = 0; i < 3; ++i)
        placement.m[12 + i] = position[i];
    return placement;
}

// The inverse of a turn followed by a move: Rᵀ and -Rᵀ·t.
CEng_Matrix4X4 RigidInverse(const CEng_Matrix4X4 &a)
{
    CEng_Matrix4X4 inverse;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            inverse.m[4 * c + r] = a.m[4 * r + c];
        inverse.m[12 + r] =
            -(a.m[4 * r] * a.m[12] + a.m[4 * r + 1] * a.m[13] + a.m[4 * r + 2] * a.m[14]);
    }
    return inverse;
}
} // namespace

bool Skeleton::link()
{
    const int count = int(joints.size());
    // 0: not placed yet, 1: on the path being placed, 2: placed.
    std::vector<unsigned char> state(joints.size(), 0);
    std::vector<int> placed;
    placed.reserve(joints.size());
    for (int first = 0; first < count; ++first)
    {
        // Walk up to a placed joint or a root, then place the path on the way back down.
        std::vector<int> path;
        for (int j = first; j >= 0; j = joints[std::size_t(j)].parent)
        {
            if (j >= count || state[std::size_t(j)] == 1)
                return false;
            if (state[std::size_t(j)] == 2)
                break;
            state[std::size_t(j)] = 1;
            path.push_back(j);
        }
        for (auto j = path.rbegin(); j != path.rend(); ++j)
        {
            state[std::size_t(*j)] = 2;
            placed.push_back(*j);
        }
    }
    order.swap(placed);
    for (int j : order)
    {
        Joint &joint = joints[std::size_t(j)];
        restJoint(joint, joint.parent >= 0 ? &joints[std::size_t(joint.parent)] : nullptr);
    }
    return true;
}

void Skeleton::restJoint(Joint &joint, const Joint *parent)
{
    const CEng_Matrix4X4 local = Placement(
        CEng_Quaternion(joint.rotation[0], joint.rotation[1], joint.rotation[2]), joint.position);
    joint.restMatrix = parent ? parent->restMatrix * local : local;
    joint.posedMatrix = joint.restMatrix;
    joint.skinMatrix = CEng_Matrix4X4();
}

float Skeleton::duration() const
{
    return frameRate > 0 && totalFrames > 0 ? float(totalFrames) / frameRate : 0;
}

void Skeleton::pose(float seconds)
{
    for (int j : order)
    {
        Joint &joint = joints[std::size_t(j)];
        // The key turns first, then the rest turn: rest ⊗ key.
        CEng_Quaternion turn = RotationAt(joint.rotationKeys, seconds);
        turn.PostMult(CEng_Quaternion(joint.rotation[0], joint.rotation[1], joint.rotation[2]));
        float position[3];
        PositionAt(joint.positionKeys, seconds, position);
        for (int i = 0; i < 3; ++i)
            position[i] += joint.position[i];
        const CEng_Matrix4X4 local = Placement(turn, position);
        joint.posedMatrix =
            joint.parent >= 0 ? joints[std::size_t(joint.parent)].posedMatrix * local : local;
        joint.skinMatrix = joint.posedMatrix * RigidInverse(joint.restMatrix);
    }
}
