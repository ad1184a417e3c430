// How a skinned mesh's vertices follow its skeleton: up to four joints each, blended by weight.
#pragma once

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
