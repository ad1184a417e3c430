// The per-vertex blend of joint matrices.
#include <Engine/assets/Skinning.h>

#include <cmath>

namespace
{
// Moves a mesh to its skeleton's current pose. SkinVertices blends the joints' skin matrices for
// each vertex, applies the result to the rest position and keeps it in rows; SkinNormals then
// reads rows by vertex index, so it has to run second, with indices below the vertex count. The
// rest and posed arrays must not overlap, because outputs are written while inputs are still being
// read.
void AddWeighted(SkinRows &rows, const CEng_Matrix4X4 &skin, float weight)
{
    // The source is column-major, so its translation in m[12] to m[14] lands in m[3], m[7] and
    // m[11].
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows.m[4 * r + c] += weight * skin.m[4 * c + r];
}

const SkinRows Unmoved = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
} // namespace

void SkinVertices(const Skeleton &skeleton, const BoneInfluences *influences,
                  const Model::Vertex *rest, int vertexCount, Model::Vertex *posed, SkinRows *rows)
{
    for (int i = 0; i < vertexCount; ++i)
    {
        const BoneInfluences &influence = influences[i];
        SkinRows &blend = rows[i];
        if (influence.count == 0)
            blend = Unmoved;
        else
        {
            // AddWeighted only adds, so what the caller's array held before must be cleared.
            blend = SkinRows{};
            for (int b = 0; b < influence.count; ++b)
                AddWeighted(blend, skeleton.joints[std::size_t(influence.joints[b])].skinMatrix,
                            influence.weights[b]);
        }
        const float *p = rest[i].location;
        float *out = posed[i].location;
        for (int r = 0; r < 3; ++r)
            out[r] = blend.m[4 * r] * p[0] + blend.m[4 * r + 1] * p[1] + blend.m[4 * r + 2] * p[2] +
                     blend.m[4 * r + 3];
    }
}

void SkinNormals(const SkinRows *rows, const Model::Triangle *rest, int triangleCount,
                 Model::Triangle *posed)
{
    for (int t = 0; t < triangleCount; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const SkinRows &blend = rows[rest[t].vertexIndices[k]];
            const float *n = rest[t].vertexNormals[k];
            float *out = posed[t].vertexNormals[k];
            float lengthSquared = 0;
            for (int r = 0; r < 3; ++r)
            {
                // The translation is left out, since a normal is a direction.
                out[r] =
                    blend.m[4 * r] * n[0] + blend.m[4 * r + 1] * n[1] + blend.m[4 * r + 2] * n[2];
                lengthSquared += out[r] * out[r];
            }
            // A zero normal stays zero rather than turning into NaNs.
            if (lengthSquared > 0)
            {
                const float scale = 1 / std::sqrt(lengthSquared);
                for (int r = 0; r < 3; ++r)
                    out[r] *= scale;
            }
        }
}
