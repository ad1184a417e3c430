// Writes MS3D model files for the asset tools, tests, fuzz seeds and benchmarks, field by field
// in the format's little-endian layout, independently of the engine's reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Ms3dVertex
{
    float location[3] = {};
    std::int8_t boneId = -1; // no bone
    // Written only in a vertex extra section: three more bones and the weights, in percent,
    // of boneId and the first two of them (the last bone takes what is left of 100).
    std::int8_t extraBoneIds[3] = {-1, -1, -1};
    std::uint8_t weights[3] = {};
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

// A keyframe: time in seconds, then Euler angles in radians or a position, relative to the
// joint's rest pose.
struct Ms3dKeyframe
{
    float time = 0;
    float value[3] = {};
};

struct Ms3dJoint
{
    std::string name;
    std::string parentName; // empty for a root
    float rotation[3] = {}; // rest pose relative to the parent: Euler angles in radians
    float position[3] = {};
    std::vector<Ms3dKeyframe> rotationKeys;
    std::vector<Ms3dKeyframe> positionKeys;
};

// One comment of the comments section: what it belongs to and its text.
struct Ms3dComment
{
    std::int32_t index = 0;
    std::string text;
};

struct Ms3dModel
{
    std::string identifier = "MS3D000000"; // the first 10 bytes are written
    std::int32_t version = 4;
    std::vector<Ms3dVertex> vertices;
    std::vector<Ms3dTriangle> triangles;
    std::vector<Ms3dGroup> groups;
    std::vector<Ms3dMaterial> materials;
    // The animation section that real files carry after the materials: its settings and the
    // joints.
    bool animationSection = true;
    float frameRate = 24;
    float currentTime = 0;
    std::int32_t totalFrames = 1;
    std::vector<Ms3dJoint> joints;
    // The optional sections after it, each written only with the ones before it. The comments
    // section is written when asked for or when a later section is.
    bool commentsSection = false;
    std::vector<Ms3dComment> groupComments, materialComments, jointComments;
    std::vector<std::string> modelComment; // at most one
    std::int32_t vertexExtraVersion = 0;   // 1 or 2 writes the vertex extras; 0 none
    bool jointExtras = false;              // a colour per joint
    bool modelExtras = false;              // joint size, transparency mode, alpha reference
};

std::vector<std::uint8_t> EncodeMs3d(const Ms3dModel &model);
bool WriteMs3d(const std::string &path, const Ms3dModel &model);

// A model of vertexCount vertices (on a grid in the z = 0 plane) and triangleCount triangles,
// dealt round-robin into groupCount groups, each with a material of its own.
Ms3dModel GenerateMs3d(int vertexCount, int triangleCount, int groupCount);

// A rigged tube standing up the Y axis: rings of sides vertices each, a chain of joints (each
// segmentLength above its parent, the root's rest pose turned about Y) that bends the tube to
// bendRadians in all about Z over half of seconds and back, the root sliding along X meanwhile.
// With blend, the upper half of each segment's vertices share their weight with the next
// joint (in a vertex extra section).
struct Ms3dTube
{
    int rings = 8;
    int sides = 6;
    int joints = 3;
    float radius = 0.3f;
    float segmentLength = 1;
    float bendRadians = 1.5f;
    float seconds = 2;
    bool blend = true;
};
Ms3dModel GenerateTube(const Ms3dTube &tube);
