// The per-vertex blend of joint matrices.
#include <Engine/assets/SkinBlend.h>

#include <cmath>
#include <vector>

namespace
{
SkinRows RowsOf(const CEng_Matrix4X4 &skin)
{
    SkinRows rows;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows.m[4 * r + c] = skin.m[4 * c + r];
    return rows;
}

const SkinRows Unmoved = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

// Works on copies in locals throughout: the compiler cannot tell that the output arrays do not
// overlap the inputs, and would otherwise reload every value after each store.
SkinRows Blend(const std::vector<SkinRows> &joints, const BoneInfluences &influence)
{
    if (influence.count == 0)
        return Unmoved;
    if (influence.count == 1)
        return joints[std::size_t(influence.joints[0])];
    SkinRows blend = {};
    for (int b = 0; b < influence.count; ++b)
    {
        const SkinRows &joint = joints[std::size_t(influence.joints[b])];
        const float weight = influence.weights[b];
        for (int e = 0; e < 12; ++e)
            blend.m[e] += weight * joint.m[e];
    }
    return blend;
}
} // namespace

void SkinVertices(const Skeleton &skeleton, const BoneInfluences *influences,
                  const Model::Vertex *rest, int vertexCount, Model::Vertex *posed, SkinRows *rows)
{
    std::vector<SkinRows> joints;
    joints.reserve(skeleton.joints.size());
    for (const Skeleton::Joint &joint : skeleton.joints)
        joints.push_back(RowsOf(joint.skinMatrix));
    for (int i = 0; i < vertexCount; ++i)
    {
        const SkinRows blend = Blend(joints, influences[i]);
        rows[i] = blend;
        const float x = rest[i].location[0], y = rest[i].location[1], z = rest[i].location[2];
        float *out = posed[i].location;
        out[0] = blend.m[0] * x + blend.m[1] * y + blend.m[2] * z + blend.m[3];
        out[1] = blend.m[4] * x + blend.m[5] * y + blend.m[6] * z + blend.m[7];
        out[2] = blend.m[8] * x + blend.m[9] * y + blend.m[10] * z + blend.m[11];
    }
}

void SkinNormals(const SkinRows *rows, const BoneInfluences *influences,
                 const Model::Triangle *rest, int triangleCount, Model::Triangle *posed)
{
    for (int t = 0; t < triangleCount; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const int vertex = rest[t].vertexIndices[k];
            const SkinRows &blend = rows[vertex];
            const float x = rest[t].vertexNormals[k][0], y = rest[t].vertexNormals[k][1],
                        z = rest[t].vertexNormals[k][2];
            const float nx = blend.m[0] * x + blend.m[1] * y + blend.m[2] * z;
            const float ny = blend.m[4] * x + blend.m[5] * y + blend.m[6] * z;
            const float nz = blend.m[8] * x + blend.m[9] * y + blend.m[10] * z;
            // One joint turns the normal rigidly; a blend of turns shortens it, so it is
            // brought back to unit length (a zero normal stays zero rather than NaN).
            float scale = 1;
            if (influences[vertex].count > 1)
            {
                const float lengthSquared = nx * nx + ny * ny + nz * nz;
                scale = lengthSquared > 0 ? 1 / std::sqrt(lengthSquared) : 0;
            }
            float *out = posed[t].vertexNormals[k];
            out[0] = nx * scale;
            out[1] = ny * scale;
            out[2] = nz * scale;
        }
}
