// Reading what an MS3D file holds after its materials: the animation section (frame rate,
// current time, frame count and the joints with their keyframes), then the optional comments,
// vertex extras (more bones and weights per vertex), joint extras and model extras.
#pragma once

#include <Engine/assets/AnimatedMilkshapeModel.h>

#include <cstddef>
#include <vector>

// Reads the sections in bytes (what follows the materials) for a model with these vertices.
// An empty rest means a file without animation: no joints, every vertex unmoved. False, a
// refusal, when the animation section ends early, a count is larger than the bytes left, a
// joint names a parent that no joint has (or itself) or the parents form a cycle. Reading
// stops, without refusing, at the first optional section that is missing, ends early or has a
// sub-version it does not know. A vertex bone id past the last joint (255 included) is no bone.
bool ReadMs3dAnimation(const unsigned char *bytes, std::size_t size, const Model::Vertex *vertices,
                       int vertexCount, Skeleton &skeleton, std::vector<BoneInfluences> &influences,
                       AnimatedMilkshapeModel::SectionsRead &read);
