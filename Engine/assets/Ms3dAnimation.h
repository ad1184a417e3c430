// Reading what an MS3D file holds after its materials: the animation section (frame rate,
// current time, frame count and the joints with their keyframes), then the optional comments,
// vertex extras (more bones and weights per vertex), joint extras and model extras.
#pragma once

#include <Engine/assets/Model.h>
#include <Engine/assets/Skeleton.h>
#include <Engine/assets/Skinning.h>

#include <cstddef>
#include <vector>

// How far the sections after the materials were read, in file order. Reading stops at the
// first optional section that is missing, ends early or has a sub-version it does not know.
struct Ms3dSectionsRead
{
    bool animation;           // the frame rate, times and joints
    bool comments;            //
    int commentCount;         // group, material, joint and model comments together
    int vertexExtraVersion;   // 1 or 2; 0 when the section was not read
    bool jointExtras;         //
    bool modelExtras;         //
    std::size_t bytesNotRead; // from where reading stopped to the end of the file
};

// Reads the sections in bytes (what follows the materials) for a model with these vertices.
// An empty rest means a file without animation: no joints, every vertex unmoved. False, a
// refusal, when the animation section ends early, a count is larger than the bytes left, a
// joint names a parent that no joint has (or itself) or the parents form a cycle. A vertex
// bone id past the last joint (255 included) is no bone.
bool ReadMs3dAnimation(const unsigned char *bytes, std::size_t size, const Model::Vertex *vertices,
                       int vertexCount, Skeleton &skeleton, std::vector<BoneInfluences> &influences,
                       Ms3dSectionsRead &read);
