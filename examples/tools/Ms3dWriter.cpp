// Encoder behind Ms3dWriter.h.
#include "Ms3dWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace
{
// Serialises an in-memory MS3D model to its little-endian binary layout, and builds two kinds of
// synthetic model to feed it. The generators fill an Ms3dModel, EncodeMs3d walks it section by
// section through the Put helpers, and WriteMs3d sends the finished buffer to disk. The helpers
// share one growing byte buffer and append to it without offsets or padding, so the order of calls
// is the file layout: moving or dropping a write shifts everything after it.
class Bytes
{
public:
    void U8(std::uint8_t value) { out.push_back(value); }
    // Splits by arithmetic rather than copying memory, so the low byte comes first on any host:
    // 0x1234 becomes 34 12. U32 builds on this and puts its low half first.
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
    // Copies the bit pattern through memcpy, which avoids the aliasing trouble of a pointer cast,
    // and lets U32 fix the byte order.
    void Float(float value)
    {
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
        // Exactly width bytes go out whatever the length of the text, which keeps the fields after
        // it in place. A text of width characters or more fills the field and leaves no
        // terminating NUL.
        for (std::size_t i = 0; i < width; ++i)
            U8(i < text.size() ? std::uint8_t(text[i]) : 0);
    }
    std::vector<std::uint8_t> out;
};

void PutVertex(Bytes &bytes, const Ms3dVertex &vertex)
{
    bytes.U8(0); // flags
    bytes.Floats(vertex.location, 3);
    // The signed id keeps its bit pattern, so -1 is stored as 255.
    bytes.U8(std::uint8_t(vertex.boneId));
    bytes.U8(0); // reference count
}

void PutTriangle(Bytes &bytes, const Ms3dTriangle &triangle)
{
    bytes.U16(0); // flags
    for (std::uint16_t index : triangle.vertexIndices)
        bytes.U16(index);
    // Reads the three normals as one run of nine floats, corner by corner; this relies on the rows
    // of the array being contiguous.
    bytes.Floats(&triangle.vertexNormals[0][0], 9);
    bytes.Floats(triangle.s, 3);
    bytes.Floats(triangle.t, 3);
    bytes.U8(1); // smoothing group
    bytes.U8(0); // group index
}

void PutGroup(Bytes &bytes, const Ms3dGroup &group)
{
    bytes.U8(0); // flags
    bytes.Field(group.name, 32);
    // The count has to precede the indices because the list has no end marker. It is a 16-bit
    // field, as are the indices themselves.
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

void PutKeyframes(Bytes &bytes, const std::vector<Ms3dKeyframe> &keys)
{
    for (const Ms3dKeyframe &key : keys)
    {
        bytes.Float(key.time);
        bytes.Floats(key.value, 3);
    }
}

void PutJoint(Bytes &bytes, const Ms3dJoint &joint)
{
    bytes.U8(0); // flags
    bytes.Field(joint.name, 32);
    bytes.Field(joint.parentName, 32);
    bytes.Floats(joint.rotation, 3);
    bytes.Floats(joint.position, 3);
    // Both counts come before either list of keys. Writing each count next to its own list would
    // break the layout.
    bytes.U16(std::uint16_t(joint.rotationKeys.size()));
    bytes.U16(std::uint16_t(joint.positionKeys.size()));
    PutKeyframes(bytes, joint.rotationKeys);
    PutKeyframes(bytes, joint.positionKeys);
}

void PutAnimation(Bytes &bytes, const Ms3dModel &model)
{
    bytes.Float(model.frameRate);
    bytes.Float(model.currentTime);
    bytes.U32(std::uint32_t(model.totalFrames));
    bytes.U16(std::uint16_t(model.joints.size()));
    for (const Ms3dJoint &joint : model.joints)
        PutJoint(bytes, joint);
}

// Length-prefixed text with no terminator: "abc" takes seven bytes, four for the length and three
// for the characters.
void PutText(Bytes &bytes, const std::string &text)
{
    bytes.U32(std::uint32_t(text.size()));
    for (char c : text)
        bytes.U8(std::uint8_t(c));
}

void PutComments(Bytes &bytes, const Ms3dModel &model)
{
    bytes.U32(1); // sub-version
    // The three lists share one shape, a count followed by index and text pairs, and are told
    // apart only by this order. An empty list still writes its zero count.
    for (const auto *comments :
         {&model.groupComments, &model.materialComments, &model.jointComments})
    {
        bytes.U32(std::uint32_t(comments->size()));
        for (const Ms3dComment &comment : *comments)
        {
            bytes.U32(std::uint32_t(comment.index));
            PutText(bytes, comment.text);
        }
    }
    // The model's own comment carries no index.
    bytes.U32(std::uint32_t(model.modelComment.size()));
    for (const std::string &text : model.modelComment)
        PutText(bytes, text);
}

// Later sections need this one before them; they get sub-version 2 if none was asked for.
void PutVertexExtras(Bytes &bytes, const Ms3dModel &model)
{
    const std::int32_t version = model.vertexExtraVersion ? model.vertexExtraVersion : 2;
    bytes.U32(std::uint32_t(version));
    // No count is written here: the records match the vertex section one for one and in the same
    // order, so a reader takes the number from there.
    for (const Ms3dVertex &vertex : model.vertices)
    {
        for (std::int8_t bone : vertex.extraBoneIds)
            bytes.U8(std::uint8_t(bone));
        for (std::uint8_t weight : vertex.weights)
            bytes.U8(weight);
        // Sub-version 2 lengthens each record by four bytes, so the version written above must
        // agree with this test or a reader loses its place after the first vertex.
        if (version >= 2)
            bytes.U32(0); // extra
    }
}

void PutJointExtras(Bytes &bytes, const Ms3dModel &model)
{
    bytes.U32(1); // sub-version
    // Only the number of joints matters; each gets the same fixed colour.
    for (std::size_t i = 0; i < model.joints.size(); ++i)
    {
        const float colour[3] = {1, 0.5f, 0};
        bytes.Floats(colour, 3);
    }
}

void PutModelExtras(Bytes &bytes)
{
    bytes.U32(1);      // sub-version
    bytes.Float(1);    // joint size
    bytes.U32(0);      // transparency mode
    bytes.Float(0.5f); // alpha reference
}
} // namespace

// Builds the whole file in memory. The sections after the materials can be told apart only by
// position, so asking for a late one forces out those before it: with modelExtras alone set,
// comments, vertex extras and joint extras are written first.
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
    // Without an animation section the file ends after the materials, even if flags for later
    // sections are set.
    if (!model.animationSection)
        return std::move(bytes.out);
    PutAnimation(bytes, model);
    const bool vertexExtras = model.vertexExtraVersion != 0;
    if (model.commentsSection || vertexExtras || model.jointExtras || model.modelExtras)
        PutComments(bytes, model);
    if (vertexExtras || model.jointExtras || model.modelExtras)
        PutVertexExtras(bytes, model);
    if (model.jointExtras || model.modelExtras)
        PutJointExtras(bytes, model);
    if (model.modelExtras)
        PutModelExtras(bytes);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // buffer would be copied.
    return std::move(bytes.out);
}

// Replaces an existing file. If the file cannot be opened, the stream is already in a failed
// state, the write does nothing and the result is false.
bool WriteMs3d(const std::string &path, const Ms3dModel &model)
{
    const std::vector<std::uint8_t> bytes = EncodeMs3d(model);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// Lays the vertices out on a flat grid and strings triangles over them by index, to give a model
// with chosen counts rather than a meaningful shape. If triangleCount is above zero, vertexCount
// and groupCount must be too, since both are used as divisors.
Ms3dModel GenerateMs3d(int vertexCount, int triangleCount, int groupCount)
{
    Ms3dModel model;
    // The grid is as wide as the whole part of the square root: 10 vertices give 3 columns, and
    // vertex 7 lands at x 1, y 2.
    const int columns = std::max(1, int(std::sqrt(double(vertexCount))));
    for (int i = 0; i < vertexCount; ++i)
    {
        Ms3dVertex vertex;
        vertex.location[0] = float(i % columns);
        vertex.location[1] = float(i / columns);
        model.vertices.push_back(vertex);
    }
    model.groups.resize(std::size_t(groupCount));
    for (int i = 0; i < triangleCount; ++i)
    {
        Ms3dTriangle triangle;
        for (int k = 0; k < 3; ++k)
        {
            // Wraps round so that the last triangles stay in range: with 4 vertices, triangle 3
            // uses 3, 0 and 1.
            const int vertex = (i + k) % vertexCount;
            triangle.vertexIndices[k] = std::uint16_t(vertex);
            triangle.vertexNormals[k][2] = 1;
            triangle.s[k] = float(vertex % columns) / float(columns);
            triangle.t[k] = float(vertex / columns) / float(columns);
        }
        model.triangles.push_back(triangle);
        // Deals triangles out in turn: with 2 groups, group 0 gets 0, 2, 4 and group 1 gets 1, 3.
        model.groups[std::size_t(i % groupCount)].triangleIndices.push_back(std::uint16_t(i));
    }
    for (int g = 0; g < groupCount; ++g)
    {
        model.groups[std::size_t(g)].name = "group" + std::to_string(g);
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

// Builds the joint chain first, then rings of vertices bound to it, then the triangles between
// neighbouring rings. At least one joint is needed, because the bend is divided by the count and
// joint 0 is adjusted afterwards.
Ms3dModel GenerateTube(const Ms3dTube &tube)
{
    constexpr float Pi = 3.14159265f;
    Ms3dModel model;
    const float height = tube.segmentLength * float(tube.joints);
    // Each joint inherits the rotation of its parents, so equal shares add up along the chain: 0.9
    // radians over 3 joints is 0.3 each.
    const float bend = tube.bendRadians / float(tube.joints);
    for (int j = 0; j < tube.joints; ++j)
    {
        Ms3dJoint joint;
        joint.name = "joint" + std::to_string(j);
        if (j > 0)
        {
            joint.parentName = "joint" + std::to_string(j - 1);
            joint.position[1] = tube.segmentLength;
        }
        // Every joint bends the same way, half the period out and back.
        joint.rotationKeys = {
            {0, {0, 0, 0}}, {tube.seconds / 2, {0, 0, bend}}, {tube.seconds, {0, 0, 0}}};
        model.joints.push_back(joint);
    }
    model.joints[0].rotation[1] = 0.25f; // a turned rest pose about Y
    model.joints[0].positionKeys = {{0, {0, 0, 0}}, {tube.seconds / 2, {0.5f, 0, 0}}};
    model.frameRate = 24;
    // Adding a half rounds to the nearest frame instead of cutting down: 2 seconds at 24 frames
    // per second give 48.
    model.totalFrames = int(tube.seconds * model.frameRate + 0.5f);

    // The rest pose's root turn applies to the vertices too: they lie on the tube as posed at
    // rest, in model space.
    const float c = std::cos(0.25f), s = std::sin(0.25f);
    for (int r = 0; r < tube.rings; ++r)
    {
        // Rings run from 0 to the full height inclusive; the max avoids dividing by zero when
        // there is a single ring.
        const float y = height * float(r) / float(std::max(1, tube.rings - 1));
        // The top ring lies at the end of the last segment, where the division gives one past the
        // last joint. With 3 segments of length 1, y = 3 gives 3 and is clamped to 2.
        const int joint = std::min(tube.joints - 1, int(y / tube.segmentLength));
        for (int k = 0; k < tube.sides; ++k)
        {
            const float angle = 2 * Pi * float(k) / float(tube.sides);
            const float x = tube.radius * std::cos(angle), z = tube.radius * std::sin(angle);
            Ms3dVertex vertex;
            vertex.location[0] = c * x + s * z;
            vertex.location[1] = y;
            vertex.location[2] = -s * x + c * z;
            vertex.boneId = std::int8_t(joint);
            // Past the middle of its segment a vertex leans towards the next joint.
            const float along = y / tube.segmentLength - float(joint);
            // The last joint has no successor to blend with, so vertices there keep a single bone.
            if (tube.blend && joint + 1 < tube.joints && along > 0.5f)
            {
                vertex.extraBoneIds[0] = std::int8_t(joint + 1);
                // Weights are percentages that sum to 100. At along = 0.75 the vertex's own joint
                // gets 100 - 15 = 85 and the next one 15; the own joint's share falls to about 70
                // at the segment's end.
                vertex.weights[0] = std::uint8_t(100 - int(60 * (along - 0.5f)));
                vertex.weights[1] = std::uint8_t(100 - vertex.weights[0]);
            }
            model.vertices.push_back(vertex);
        }
    }
    Ms3dGroup group;
    group.name = "tube";
    group.materialIndex = 0;
    for (int r = 0; r + 1 < tube.rings; ++r)
        for (int k = 0; k < tube.sides; ++k)
        {
            // The modulo closes the tube: with 16 sides, side 15 joins back to side 0 of the same
            // ring.
            const int a = r * tube.sides + k, b = r * tube.sides + (k + 1) % tube.sides;
            // Both triangles share the diagonal from a to b + sides and are wound
            // counter-clockwise as seen from outside, in agreement with the outward normals.
            const int quad[2][3] = {{a, b + tube.sides, b}, {a, a + tube.sides, b + tube.sides}};
            for (const auto &corners : quad)
            {
                Ms3dTriangle triangle;
                for (int i = 0; i < 3; ++i)
                {
                    const Ms3dVertex &vertex = model.vertices[std::size_t(corners[i])];
                    triangle.vertexIndices[i] = std::uint16_t(corners[i]);
                    // Outwards from the axis.
                    triangle.vertexNormals[i][0] = vertex.location[0] / tube.radius;
                    // Vertices lie tube.radius away from the Y axis, and the root's turn keeps
                    // that distance, so the division yields unit length.
                    triangle.vertexNormals[i][2] = vertex.location[2] / tube.radius;
                    triangle.s[i] = float(corners[i] % tube.sides) / float(tube.sides);
                    triangle.t[i] = vertex.location[1] / height;
                }
                // Must come before the push below: the current size is the index the new triangle
                // is about to take.
                group.triangleIndices.push_back(std::uint16_t(model.triangles.size()));
                model.triangles.push_back(triangle);
            }
        }
    model.groups.push_back(group);
    Ms3dMaterial material;
    material.name = "tube";
    const float colour[4] = {0.85f, 0.75f, 0.3f, 1};
    std::copy(colour, colour + 4, material.diffuse);
    std::copy(colour, colour + 4, material.ambient);
    material.specular[3] = material.emissive[3] = 1;
    model.materials.push_back(material);
    // Zero leaves the blend weights out of the file unless a later section is requested, so each
    // vertex then follows just its boneId.
    model.vertexExtraVersion = tube.blend ? 2 : 0;
    return model;
}
