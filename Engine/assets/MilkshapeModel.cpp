// MS3D reading: the whole file in one buffer, parsed in place by a bounds-checked cursor into
// a scratch model that replaces this model's arrays only once every section and index checked.
#include <Engine/assets/MilkshapeModel.h>

#include <Engine/assets/ByteCursor.h>
#include <Engine/assets/ModelFile.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

using EngineDetail::Cursor;

namespace
{
// The file's fixed-size records, byte for byte. Numbers are little-endian like every platform
// the engine runs on, so a record is read by copying its bytes.
#pragma pack(push, 1)
struct HeaderRecord
{
    char identifier[10];
    std::int32_t version;
};

struct VertexRecord
{
    std::uint8_t flags;
    float location[3];
    char boneId;
    std::uint8_t referenceCount;
};

struct TriangleRecord
{
    std::uint16_t flags;
    std::uint16_t vertexIndices[3];
    float vertexNormals[3][3];
    float s[3];
    float t[3];
    std::uint8_t smoothingGroup;
    std::uint8_t groupIndex;
};

// A group is this, then its triangle indices (u16 each), then a signed material byte.
struct GroupHeadRecord
{
    std::uint8_t flags;
    char name[32];
    std::uint16_t triangleCount;
};

struct MaterialRecord
{
    char name[32];
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
    float transparency;
    std::uint8_t mode;
    char texture[128];
    char alphaMap[128];
};
#pragma pack(pop)

static_assert(sizeof(HeaderRecord) == 14, "MS3D header is 14 bytes");
static_assert(sizeof(VertexRecord) == 15, "MS3D vertex record is 15 bytes");
static_assert(sizeof(TriangleRecord) == 70, "MS3D triangle record is 70 bytes");
static_assert(sizeof(GroupHeadRecord) == 35, "MS3D group head is 35 bytes");
static_assert(sizeof(MaterialRecord) == 361, "MS3D material record is 361 bytes");

const char Identifier[] = "MS3D000000";
constexpr std::int32_t OldestVersion = 3;

// Reads a u16 count and allocates that many entries, provided the rest of the bytes can hold
// count records of at least minRecordSize bytes (so a lying count cannot make us allocate for
// records that are not there). Entries are zeroed unless every one is overwritten before it can
// be read: meshes and materials hold pointers that a refusal half-way releases.
template <typename T>
bool ReadCountAndAllocate(Cursor &in, std::size_t minRecordSize, int &count, T *&array)
{
    std::uint16_t stored;
    if (!in.Read(stored) || !in.Holds(stored, minRecordSize))
        return false;
    constexpr bool overwritten =
        std::is_same_v<T, Model::Vertex> || std::is_same_v<T, Model::Triangle>;
    array = overwritten ? new (std::nothrow) T[stored] : new (std::nothrow) T[stored]();
    if (!array)
        return false;
    count = stored;
    return true;
}

// Copies the field at offset of a record into to.
template <typename Field> void ReadField(Field &to, const unsigned char *record, std::size_t offset)
{
    std::memcpy(&to, record + offset, sizeof to);
}

bool ReadVertices(Cursor &in, Model &model)
{
    if (!ReadCountAndAllocate(in, sizeof(VertexRecord), model.vertexCount, model.vertices))
        return false;
    for (int i = 0; i < model.vertexCount; ++i)
    {
        const unsigned char *record = in.TakeRecord<VertexRecord>();
        Model::Vertex &vertex = model.vertices[i];
        ReadField(vertex.boneId, record, offsetof(VertexRecord, boneId));
        ReadField(vertex.location, record, offsetof(VertexRecord, location));
    }
    return true;
}

bool ReadTriangles(Cursor &in, Model &model)
{
    if (!ReadCountAndAllocate(in, sizeof(TriangleRecord), model.triangleCount, model.triangles))
        return false;
    for (int i = 0; i < model.triangleCount; ++i)
    {
        const unsigned char *record = in.TakeRecord<TriangleRecord>();
        Model::Triangle &triangle = model.triangles[i];
        // The normals and s lie side by side in both, so they go in one copy.
        static_assert(offsetof(TriangleRecord, s) - offsetof(TriangleRecord, vertexNormals) ==
                          sizeof triangle.vertexNormals,
                      "s follows the normals in the record");
        static_assert(offsetof(Model::Triangle, s) - offsetof(Model::Triangle, vertexNormals) ==
                          sizeof triangle.vertexNormals,
                      "s follows the normals in the triangle");
        std::memcpy(reinterpret_cast<unsigned char *>(&triangle) +
                        offsetof(Model::Triangle, vertexNormals),
                    record + offsetof(TriangleRecord, vertexNormals),
                    sizeof triangle.vertexNormals + sizeof triangle.s);
        for (int k = 0; k < 3; ++k)
        {
            float t;
            std::uint16_t vertexIndex;
            ReadField(t, record, offsetof(TriangleRecord, t) + k * sizeof t);
            ReadField(vertexIndex, record,
                      offsetof(TriangleRecord, vertexIndices) + k * sizeof vertexIndex);
            // Stored with t running down the image; GL's t runs up.
            triangle.t[k] = 1.0f - t;
            if (vertexIndex >= model.vertexCount)
                return false;
            triangle.vertexIndices[k] = vertexIndex;
        }
    }
    return true;
}

bool ReadGroup(Cursor &in, int triangleCount, Model::Mesh &mesh)
{
    GroupHeadRecord head;
    if (!in.Read(head))
        return false;
    // The indices and the material byte.
    if (!in.Holds(std::size_t(head.triangleCount) * sizeof(std::uint16_t) + 1, 1))
        return false;
    mesh.triangleIndices = new (std::nothrow) int[head.triangleCount];
    if (!mesh.triangleIndices)
        return false;
    mesh.triangleCount = head.triangleCount;
    for (int i = 0; i < mesh.triangleCount; ++i)
    {
        const std::uint16_t index = in.Take<std::uint16_t>();
        if (index >= triangleCount)
            return false;
        mesh.triangleIndices[i] = index;
    }
    // Every negative value means "no material"; the upper bound is checked once the material
    // count is known.
    mesh.materialIndex = in.Take<std::int8_t>();
    return true;
}

bool ReadGroups(Cursor &in, Model &model)
{
    const std::size_t smallestGroup = sizeof(GroupHeadRecord) + 1;
    if (!ReadCountAndAllocate(in, smallestGroup, model.meshCount, model.meshes))
        return false;
    for (int i = 0; i < model.meshCount; ++i)
        if (!ReadGroup(in, model.triangleCount, model.meshes[i]))
            return false;
    return true;
}

bool MaterialIndicesInRange(const Model &model)
{
    for (int i = 0; i < model.meshCount; ++i)
        if (model.meshes[i].materialIndex >= model.materialCount)
            return false;
    return true;
}

// Where the model file's directory ends: the position of its last '/' or '\'.
constexpr std::size_t NoSeparator = std::size_t(-1);

std::size_t LastSeparator(const char *filename)
{
    std::size_t last = NoSeparator;
    for (std::size_t i = 0; filename[i] != '\0'; ++i)
        if (filename[i] == '/' || filename[i] == '\\')
            last = i;
    return last;
}

char *CopyOf(const char *first, std::size_t firstLength, const char *second,
             std::size_t secondLength)
{
    char *copy = new (std::nothrow) char[firstLength + secondLength + 1];
    if (!copy)
        return nullptr;
    std::memcpy(copy, first, firstLength);
    std::memcpy(copy + firstLength, second, secondLength);
    copy[firstLength + secondLength] = '\0';
    return copy;
}

// The texture path a material names, as a new string. Only a leading ".\" is relative to the
// model's directory: it becomes that directory, a backslash and the rest. The path is built at
// its full length, so a long directory cannot overflow anything; a name that fills its field
// without a NUL ends at the field's end.
char *ResolveTexturePath(const char (&field)[128], const char *filename)
{
    const void *nul = std::memchr(field, '\0', sizeof field);
    const std::size_t length =
        nul ? std::size_t(static_cast<const char *>(nul) - field) : sizeof field;
    if (length < 2 || field[0] != '.' || field[1] != '\\')
        return CopyOf(field, length, "", 0);
    const std::size_t separator = LastSeparator(filename);
    // With no directory in the model's name it lies in the current one: drop the ".\".
    if (separator == NoSeparator)
        return CopyOf(field + 2, length - 2, "", 0);
    return CopyOf(filename, separator, field + 1, length - 1);
}

bool ReadMaterials(Cursor &in, Model &model, const char *filename)
{
    if (!ReadCountAndAllocate(in, sizeof(MaterialRecord), model.materialCount, model.materials))
        return false;
    for (int i = 0; i < model.materialCount; ++i)
    {
        const MaterialRecord record = in.Take<MaterialRecord>();
        Model::Material &material = model.materials[i];
        std::memcpy(material.ambient, record.ambient, sizeof material.ambient);
        std::memcpy(material.diffuse, record.diffuse, sizeof material.diffuse);
        std::memcpy(material.specular, record.specular, sizeof material.specular);
        std::memcpy(material.emissive, record.emissive, sizeof material.emissive);
        material.shininess = record.shininess;
        material.textureFile = ResolveTexturePath(record.texture, filename);
        if (!material.textureFile)
            return false;
    }
    return true;
}
} // namespace

MilkshapeModel::~MilkshapeModel() = default;

bool MilkshapeModel::loadModelData(const char *filename)
{
    return LoadModelFile(*this, filename);
}

bool MilkshapeModel::parseModelData(const unsigned char *bytes, std::size_t size,
                                    const char *filename)
{
    // Whatever a refusal leaves half-filled here is released with the scratch model.
    MilkshapeModel parsed;
    if (parseGeometry(bytes, size, filename, parsed) == 0)
        return false;
    swapArrays(parsed);
    return true;
}

std::size_t MilkshapeModel::parseGeometry(const unsigned char *bytes, std::size_t size,
                                          const char *filename, Model &parsed)
{
    Cursor in(bytes, size);
    HeaderRecord header;
    if (!in.Read(header) ||
        std::memcmp(header.identifier, Identifier, sizeof header.identifier) != 0 ||
        header.version < OldestVersion)
        return 0;
    if (!ReadVertices(in, parsed) || !ReadTriangles(in, parsed) || !ReadGroups(in, parsed) ||
        !ReadMaterials(in, parsed, filename ? filename : "") || !MaterialIndicesInRange(parsed))
        return 0;
    return size - in.Left();
}
