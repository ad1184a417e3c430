// Moving a mesh with its skeleton: each vertex follows its joints, blended by weight, and each
// triangle corner's normal turns with the vertex it belongs to.
#pragma once

#include <Engine/assets/Model.h>
#include <Engine/assets/Skeleton.h>
#include <Engine/assets/Skinning.h>

// posed[i].location = the blend of the influences' skin matrices applied to rest[i].location;
// rows[i] receives that blend. posed[i].boneId is left alone.
void SkinVertices(const Skeleton &skeleton, const BoneInfluences *influences,
                  const Model::Vertex *rest, int vertexCount, Model::Vertex *posed, SkinRows *rows);
// Each corner's normal turned by its vertex's rows; where the vertex blends several joints,
// brought back to unit length.
void SkinNormals(const SkinRows *rows, const BoneInfluences *influences,
                 const Model::Triangle *rest, int triangleCount, Model::Triangle *posed);
