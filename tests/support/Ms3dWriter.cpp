// Encoder behind Ms3dWriter.h.
#include "Ms3dWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace
{
// Append-only byte buffer behind the encoder. Wider values break down into U8 calls, so U16 and
// U32 alone fix the byte order, whatever the host's is, and no struct padding can reach the file.
class Bytes
{
public:
    void U8(std::uint8_t value) { out.push_back(value); }
    // Low byte first: 0x1234 is stored as 34 12.
    void U16(std::uint16_t value)
    {
        U8(std::uint8_t(value & 0xFF));
        U8(std::uint8_t(value >> 8));
    }
    void U32(std::uint32_t value)
    {
        U16(std::uint16_t(value & 0xFFFF));
        U16(std::uint16_t(value >> 16));
    }
    void Float(float value)
    {
        // Copying the bits keeps the exact float pattern and avoids reading a float through an
        // integer pointer, which the aliasing rules forbid.
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    void Floats(const float *values, int count)
    {
        for (int i = 0; i < count; ++i)
            Float(values[i]);
    }
    // text in a field of width bytes, NUL-padded (and cut off if longer).
    void Field(const std::string &text, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            U8(i < text.size() ? std::uint8_t(text[i]) : 0);
    }
    std::vector<std::uint8_t> out;
};

// A vertex record is 15 bytes: flags 1, location 12, bone 1, reference count 1.
void PutVertex(Bytes &bytes, const Ms3dVertex &vertex)
{
    bytes.U8(0); // flags
    bytes.Floats(vertex.location, 3);
    // The cast keeps the bit pattern, so -1 (no bone) is stored as 0xFF.
    bytes.U8(std::uint8_t(vertex.boneId));
    bytes.U8(0); // reference count
}

// A triangle record is 70 bytes: 2 + 6 + 36 + 12 + 12 + 1 + 1.
void PutTriangle(Bytes &bytes, const Ms3dTriangle &triangle)
{
    bytes.U16(0); // flags
    for (std::uint16_t index : triangle.vertexIndices)
        bytes.U16(index);
    // The 3 x 3 array is contiguous, so nine floats from its first element give x, y, z of corner
    // 0, then of corners 1 and 2.
    bytes.Floats(&triangle.vertexNormals[0][0], 9);
    // All three s come before all three t; they are not stored as s, t pairs.
    bytes.Floats(triangle.s, 3);
    bytes.Floats(triangle.t, 3);
    bytes.U8(1); // smoothing group
    bytes.U8(0); // group index
}

// The only record of varying length: 36 bytes plus 2 for each triangle index.
void PutGroup(Bytes &bytes, const Ms3dGroup &group)
{
    bytes.U8(0); // flags
    bytes.Field(group.name, 32);
    // The count has 16 bits while the loop writes every index, so a group must stay within 65535
    // triangles for the two to agree.
    bytes.U16(std::uint16_t(group.triangleIndices.size()));
    for (std::uint16_t index : group.triangleIndices)
        bytes.U16(index);
    bytes.U8(std::uint8_t(group.materialIndex));
}

void PutMaterial(Bytes &bytes, const Ms3dMaterial &material)
{
    bytes.Field(material.name, 32);
    bytes.Floats(material.ambient, 4);
    bytes.Floats(material.diffuse, 4);
    bytes.Floats(material.specular, 4);
    bytes.Floats(material.emissive, 4);
    bytes.Float(material.shininess);
    bytes.Float(1); // transparency: opaque
    bytes.U8(0);    // mode
    bytes.Field(material.texture, 128);
    bytes.Field("", 128); // alpha map
}
} // namespace

// Each section is a 16-bit count followed by its records, in the fixed order vertices, triangles,
// groups, materials. A default model encodes to 36 bytes: a 14-byte header, four zero counts (8)
// and the animation section (14).
std::vector<std::uint8_t> EncodeMs3d(const Ms3dModel &model)
{
    Bytes bytes;
    bytes.Field(model.identifier, 10);
    bytes.U32(std::uint32_t(model.version));
    bytes.U16(std::uint16_t(model.vertices.size()));
    for (const Ms3dVertex &vertex : model.vertices)
        PutVertex(bytes, vertex);
    bytes.U16(std::uint16_t(model.triangles.size()));
    for (const Ms3dTriangle &triangle : model.triangles)
        PutTriangle(bytes, triangle);
    bytes.U16(std::uint16_t(model.groups.size()));
    for (const Ms3dGroup &group : model.groups)
        PutGroup(bytes, group);
    bytes.U16(std::uint16_t(model.materials.size()));
    for (const Ms3dMaterial &material : model.materials)
        PutMaterial(bytes, material);
    if (model.animationSection)
    {
        bytes.Float(24); // frames per second
        bytes.Float(0);  // current time
        bytes.U32(1);    // total frames
        bytes.U16(0);    // joints
    }
    // out is a member rather than a local variable, so without the move the return would copy the
    // buffer.
    return std::move(bytes.out);
}

// A path that cannot be opened leaves the stream failed; the write then does nothing and the
// result is false.
bool WriteMs3d(const std::string &path, const Ms3dModel &model)
{
    const std::vector<std::uint8_t> bytes = EncodeMs3d(model);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// With triangles to make, vertexCount and groupCount must be above zero, as both are used as
// divisors.
Ms3dModel GenerateMs3d(int vertexCount, int triangleCount, int groupCount)
{
    Ms3dModel model;
    // The grid is about square: 10 vertices give 3 columns, so vertex 7 lies at (1, 2).
    const int columns = std::max(1, int(std::sqrt(double(vertexCount))));
    for (int i = 0; i < vertexCount; ++i)
    {
        Ms3dVertex vertex;
        vertex.location[0] = float(i % columns);
        vertex.location[1] = float(i / columns);
        model.vertices.push_back(vertex);
    }
    // The groups must exist before the loop below deals triangles into them by index.
    model.groups.resize(std::size_t(groupCount));
    for (int i = 0; i < triangleCount; ++i)
    {
        Ms3dTriangle triangle;
        for (int k = 0; k < 3; ++k)
        {
            // Consecutive vertices, wrapping at the end: with 4 vertices, triangle 3 uses 3, 0 and
            // 1.
            const int vertex = (i + k) % vertexCount;
            triangle.vertexIndices[k] = std::uint16_t(vertex);
            triangle.vertexNormals[k][2] = 1;
            triangle.s[k] = float(vertex % columns) / float(columns);
            triangle.t[k] = float(vertex / columns) / float(columns);
        }
        model.triangles.push_back(triangle);
        model.groups[std::size_t(i % groupCount)].triangleIndices.push_back(std::uint16_t(i));
    }
    for (int g = 0; g < groupCount; ++g)
    {
        model.groups[std::size_t(g)].name = "group" + std::to_string(g);
        // Material g is appended in this same pass, so g is also its position in the list. The
        // signed byte holds indices up to 127.
        model.groups[std::size_t(g)].materialIndex = std::int8_t(g);
        Ms3dMaterial material;
        material.name = "material" + std::to_string(g);
        material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = material.diffuse[3] = 1;
        material.ambient[3] = material.specular[3] = material.emissive[3] = 1;
        material.shininess = float(g);
        model.materials.push_back(material);
    }
    return model;
}
