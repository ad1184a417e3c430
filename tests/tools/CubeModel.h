// A small OBJ model for the converter tests: a cube of side 2 around the origin, three faces
// in plain red and three textured, written as quads with every corner form (v, v/vt, v//vn,
// v/vt/vn) and with negative indices, its material library beside it and its texture in a
// folder of its own, named with a texture option and a Windows folder separator.
#pragma once

#include <filesystem>

// Writes cube.obj and cube.mtl into folder; the texture is named textures/crate.tga.
// Returns the path of cube.obj.
std::filesystem::path WriteCubeModel(const std::filesystem::path &folder);

// Each face's four corners as the converter must resolve them, in the order the OBJ lists
// them: position, normal (the face's own where the OBJ gives none), texture u, v (0, 0 where
// it gives none). Faces 0 to 2 are red, 3 to 5 textured.
struct CubeCorner
{
    float position[3];
    float normal[3];
    float u, v;
};
extern const CubeCorner CubeFaces[6][4];

constexpr int CubeVertices = 8;
constexpr int CubeTriangles = 12;
constexpr int CubeGroups = 2;    // one object, two materials
constexpr int CubeMaterials = 2; // "red" first, then "crate"
