// Moving a mesh with its skeleton: each vertex follows up to four joints, blended by weight,
// and each triangle corner's normal turns with the vertex it belongs to.
#pragma once

#include <Engine/assets/Model.h>
#include <Engine/assets/Skeleton.h>

// The joints a vertex follows. weights add up to 1; a vertex with count 0 stays where it is.
struct BoneInfluences
{
    int count;
    int joints[4];
    float weights[4];
};

// A vertex's blended skin matrix, the upper three rows of a column-major 4x4 matrix laid out
// row by row: x' = m[0]·x + m[1]·y + m[2]·z + m[3], and so on.
struct SkinRows
{
    float m[12];
};

// posed[i].location = the blend of the influences' skin matrices applied to rest[i].location;
// rows[i] receives that blend. posed[i].boneId is left alone.
void SkinVertices(const Skeleton &skeleton, const BoneInfluences *influences,
                  const Model::Vertex *rest, int vertexCount, Model::Vertex *posed, SkinRows *rows);
// Each corner's normal turned by its vertex's rows; where the vertex blends several joints,
// brought back to unit length.
void SkinNormals(const SkinRows *rows, const BoneInfluences *influences,
                 const Model::Triangle *rest, int triangleCount, Model::Triangle *posed);
