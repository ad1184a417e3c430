// Writes MS3D model files for tests, fuzz seeds and benchmarks, field by field in the
// format's little-endian layout, independently of the engine's reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Ms3dVertex
{
    float location[3] = {};
    std::int8_t boneId = -1; // no bone
};

struct Ms3dTriangle
{
    std::uint16_t vertexIndices[3] = {};
    float vertexNormals[3][3] = {};
    float s[3] = {};
    float t[3] = {}; // as stored: 0 at the top of the image
};

struct Ms3dGroup
{
    std::string name;
    std::vector<std::uint16_t> triangleIndices;
    std::int8_t materialIndex = -1; // no material
};

struct Ms3dMaterial
{
    std::string name;
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float emissive[4] = {};
    float shininess = 0;
    // Up to 128 bytes; at exactly 128 the field holds no NUL.
    std::string texture;
};

struct Ms3dModel
{
    std::string identifier = "MS3D000000"; // the first 10 bytes are written
    std::int32_t version = 4;
    std::vector<Ms3dVertex> vertices;
    std::vector<Ms3dTriangle> triangles;
    std::vector<Ms3dGroup> groups;
    std::vector<Ms3dMaterial> materials;
    // The animation settings and an empty joint list that real files carry after the materials.
    bool animationSection = true;
};

std::vector<std::uint8_t> EncodeMs3d(const Ms3dModel &model);
bool WriteMs3d(const std::string &path, const Ms3dModel &model);

// A model of vertexCount vertices (on a grid in the z = 0 plane) and triangleCount triangles,
// dealt round-robin into groupCount groups, each with a material of its own.
Ms3dModel GenerateMs3d(int vertexCount, int triangleCount, int groupCount);
