// A model's joint tree and its animation: each joint's rest pose relative to its parent, the
// keyframes that move it away from that pose, and the joint matrices at the current pose.
//
// Conventions: a joint's rotation is three Euler angles in radians, R = Rz(az)·Ry(ay)·Rx(ax)
// as everywhere in the engine. At time t a joint sits, relative to its parent, at
// T(position + key position(t)) · R(rotation) · R(key rotation(t)): the key rotation turns
// after the rest turn, and the key position adds to the rest position. Key rotations are
// interpolated as quaternions with CEng_Quaternion::Slerp, key positions linearly; before a
// joint's first key and after its last the nearest key holds, and a joint without keys of a
// kind keeps its rest value. Matrices are CEng_Matrix4X4 read column-major as OpenGL does,
// in model space (the parent's matrices applied).
#pragma once

#include <Engine/Export.h>
#include <Engine/math/Matrix.h>

#include <vector>

class ENGINE_API Skeleton
{
public:
    struct Keyframe
    {
        float time;     // seconds
        float value[3]; // Euler angles in radians, or a position
    };

    struct Joint
    {
        char name[33];     // NUL-terminated
        int parent;        // index into joints; -1 for a root
        float rotation[3]; // rest pose relative to the parent
        float position[3];
        std::vector<Keyframe> rotationKeys; // in the order stored
        std::vector<Keyframe> positionKeys;
        CEng_Matrix4X4 restMatrix;  // the rest pose in model space
        CEng_Matrix4X4 posedMatrix; // the current pose in model space
        // posedMatrix · restMatrix⁻¹: takes a point of the rest mesh to where the joint has
        // carried it.
        CEng_Matrix4X4 skinMatrix;
    };

    // From the file: frames per second, the modeller's current time and the number of frames.
    float frameRate = 0;
    float currentTime = 0;
    int totalFrames = 0;
    std::vector<Joint> joints;

    // Checks the parents (each -1 or another joint, no cycles), puts every joint at rest and
    // works out the rest matrices. False, leaving the matrices as they were, on a bad tree.
    bool link();
    // The length of the animation, totalFrames / frameRate seconds; 0 when either is not
    // positive.
    float duration() const;
    // Poses every joint at this time (seconds, as the keyframes count them; not clamped).
    void pose(float seconds);

private:
    void restJoint(Joint &joint, const Joint *parent);
    // Joint indices with every parent before its children.
    std::vector<int> order;
};
