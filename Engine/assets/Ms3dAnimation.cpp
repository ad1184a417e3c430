// The MS3D sections after the materials, parsed in place like the geometry before them:
// every count is checked against the bytes left before anything is allocated for it.
#include <Engine/assets/Ms3dAnimation.h>

#include <Engine/assets/ByteCursor.h>

#include <cstdint>
#include <cstring>

using EngineDetail::Cursor;

namespace
{
#pragma pack(push, 1)
// Turns the bytes after the materials of an MS3D file into a Skeleton and one BoneInfluences per
// vertex. Packed records mirror the stored layout, and one Cursor passes through the sections in
// file order, so a reader has to consume its section exactly for the next to start at the right
// byte. Joints come first and are required once there are any bytes: a failure there refuses the
// file. A failure in a later section only ends the reading. Influences are worked out last, since
// they need the joint count and any vertex extras.
struct AnimationHeadRecord
{
    float frameRate;
    float currentTime;
    std::int32_t totalFrames;
    std::uint16_t jointCount;
};

// The fixed part of a joint. Its rotation keys and then its position keys follow directly, so
// joints vary in length and cannot be read as one array.
struct JointRecord
{
    std::uint8_t flags;
    char name[32];
    char parentName[32];
    float rotation[3];
    float position[3];
    std::uint16_t rotationKeyCount;
    std::uint16_t positionKeyCount;
};

struct KeyframeRecord
{
    float time;
    float value[3];
};

struct VertexExtraRecord
{
    std::uint8_t boneIds[3];
    std::uint8_t weights[3]; // percent, for the vertex's own bone and the first two here
};

struct ModelExtraRecord
{
    float jointSize;
    std::int32_t transparencyMode;
    float alphaReference;
};
#pragma pack(pop)

// Without the packing, alignment would typically pad this record from 14 to 16 bytes and shift
// everything read after it.
static_assert(sizeof(AnimationHeadRecord) == 14, "MS3D animation head is 14 bytes");
static_assert(sizeof(JointRecord) == 93, "MS3D joint head is 93 bytes");
static_assert(sizeof(KeyframeRecord) == 16, "MS3D keyframe is 16 bytes");
static_assert(sizeof(VertexExtraRecord) == 6, "MS3D vertex extra is 6 bytes");

constexpr std::size_t JointColorSize = 3 * sizeof(float);
// Tested apart from the joint count, because in a model with more than 255 joints 255 would
// otherwise pass as an index.
constexpr std::uint8_t NoBone = 0xFF;

// A name that fills all 32 bytes has no NUL, so the search stops at the field's end and gives 32.
std::size_t NameLength(const char (&field)[32])
{
    const void *nul = std::memchr(field, '\0', sizeof field);
    return nul ? std::size_t(static_cast<const char *>(nul) - field) : sizeof field;
}

bool ReadKeyframes(Cursor &in, std::uint16_t count, std::vector<Skeleton::Keyframe> &keys)
{
    // One check covers the whole list, so the Take calls below need none of their own. A count of
    // 0 passes and leaves the joint without keys.
    if (!in.Holds(count, sizeof(KeyframeRecord)))
        return false;
    keys.resize(count);
    for (Skeleton::Keyframe &key : keys)
    {
        const KeyframeRecord record = in.Take<KeyframeRecord>();
        key.time = record.time;
        std::memcpy(key.value, record.value, sizeof key.value);
    }
    return true;
}

// The joints as stored, with their parents' names kept aside until every joint is known.
bool ReadJoints(Cursor &in, Skeleton &skeleton, std::vector<JointRecord> &records)
{
    AnimationHeadRecord head;
    if (!in.Read(head) || !in.Holds(head.jointCount, sizeof(JointRecord)))
        return false;
    skeleton.frameRate = head.frameRate;
    skeleton.currentTime = head.currentTime;
    skeleton.totalFrames = head.totalFrames;
    skeleton.joints.resize(head.jointCount);
    records.resize(head.jointCount);
    for (std::size_t j = 0; j < records.size(); ++j)
    {
        // The check on the head counted only 93 bytes per joint. Keyframes of earlier joints use
        // up some of those bytes, so a later joint can still run short.
        if (!in.Read(records[j]))
            return false;
        const JointRecord &record = records[j];
        Skeleton::Joint &joint = skeleton.joints[j];
        const std::size_t length = NameLength(record.name);
        std::memcpy(joint.name, record.name, length);
        // The length is at most 32 and joint.name holds 33, so the terminator fits even after a
        // full field.
        joint.name[length] = '\0';
        std::memcpy(joint.rotation, record.rotation, sizeof joint.rotation);
        std::memcpy(joint.position, record.position, sizeof joint.position);
        if (!ReadKeyframes(in, record.rotationKeyCount, joint.rotationKeys) ||
            !ReadKeyframes(in, record.positionKeyCount, joint.positionKeys))
            return false;
    }
    return true;
}

// Each parent name resolved to the first joint of that name; an empty one makes a root.
bool ResolveParents(Skeleton &skeleton, const std::vector<JointRecord> &records)
{
    for (std::size_t j = 0; j < records.size(); ++j)
    {
        const std::size_t length = NameLength(records[j].parentName);
        int &parent = skeleton.joints[j].parent;
        // Here -1 means both a root and not found yet; the search below runs only while it is
        // negative, which makes the first match win.
        parent = -1;
        if (length == 0)
            continue;
        for (std::size_t p = 0; p < records.size() && parent < 0; ++p)
            if (NameLength(records[p].name) == length &&
                std::memcmp(records[p].name, records[j].parentName, length) == 0)
                parent = int(p);
        // A name that matched nothing would otherwise pass as a root. With duplicates the first
        // match counts: if joints 0 and 2 share a name and joint 2 gives it as its parent, it
        // hangs from joint 0 and is accepted.
        if (parent < 0 || parent == int(j))
            return false;
    }
    // Longer cycles, such as two joints naming each other, are found here, where the rest matrices
    // are also built.
    return skeleton.link();
}

// A count of int32 that must be at least 0 and leave room for count records of recordSize.
bool ReadCount(Cursor &in, std::size_t recordSize, std::int32_t &count)
{
    // The sign is tested before the cast, which would turn -1 into a huge size.
    return in.Read(count) && count >= 0 && in.Holds(std::size_t(count), recordSize);
}

bool SkipText(Cursor &in)
{
    std::int32_t length;
    if (!ReadCount(in, 1, length))
        return false;
    in.Skip(std::size_t(length));
    return true;
}

// Group, material and joint comments (an index and a text each), then the model's comment
// (at most one, a text without an index).
bool SkipComments(Cursor &in, int &commentCount)
{
    std::int32_t subVersion;
    // Read only to get past it; unlike the sections after it, comments are accepted with any
    // sub-version.
    if (!in.Read(subVersion))
        return false;
    commentCount = 0;
    for (int kind = 0; kind < 3; ++kind)
    {
        std::int32_t count;
        // The smallest entry is an index and a zero length, 8 bytes, so the bytes left also bound
        // the loop.
        if (!ReadCount(in, 2 * sizeof(std::int32_t), count))
            return false;
        for (std::int32_t i = 0; i < count; ++i)
        {
            std::int32_t index;
            if (!in.Read(index) || !SkipText(in))
                return false;
        }
        commentCount += count;
    }
    std::int32_t modelComments;
    if (!ReadCount(in, sizeof(std::int32_t), modelComments))
        return false;
    for (std::int32_t i = 0; i < modelComments; ++i)
        if (!SkipText(in))
            return false;
    commentCount += modelComments;
    return true;
}

// On success extras has one entry per vertex, on failure it is untouched; the caller tells the two
// apart by whether it is empty.
bool ReadVertexExtras(Cursor &in, int vertexCount, std::vector<VertexExtraRecord> &extras,
                      int &version)
{
    std::int32_t subVersion;
    if (!in.Read(subVersion) || (subVersion != 1 && subVersion != 2))
        return false;
    // Sub-version 2 stores 10 bytes per vertex instead of 6; the additional 4 are stepped over.
    const std::size_t recordSize =
        sizeof(VertexExtraRecord) + (subVersion == 2 ? sizeof(std::int32_t) : 0);
    if (!in.Holds(std::size_t(vertexCount), recordSize))
        return false;
    extras.resize(std::size_t(vertexCount));
    for (VertexExtraRecord &extra : extras)
    {
        extra = in.Take<VertexExtraRecord>();
        in.Skip(recordSize - sizeof(VertexExtraRecord));
    }
    version = subVersion;
    return true;
}

bool SkipJointExtras(Cursor &in, std::size_t jointCount)
{
    std::int32_t subVersion;
    if (!in.Read(subVersion) || subVersion != 1 || !in.Holds(jointCount, JointColorSize))
        return false;
    in.Skip(jointCount * JointColorSize);
    return true;
}

bool SkipModelExtras(Cursor &in)
{
    std::int32_t subVersion;
    ModelExtraRecord record;
    return in.Read(subVersion) && subVersion == 1 && in.Read(record);
}

// The optional sections in order, as far as they go.
void ReadOptionalSections(Cursor &in, std::size_t jointCount, int vertexCount,
                          std::vector<VertexExtraRecord> &extras,
                          AnimatedMilkshapeModel::SectionsRead &read)
{
    read.comments = SkipComments(in, read.commentCount);
    if (!read.comments)
        return;
    // Taken beforehand because a failed reader may already have moved the cursor past the
    // sub-version.
    const std::size_t vertexExtrasAt = in.Left();
    if (!ReadVertexExtras(in, vertexCount, extras, read.vertexExtraVersion))
    {
        read.bytesNotRead = vertexExtrasAt;
        return;
    }
    read.bytesNotRead = in.Left();
    // On failure bytesNotRead keeps the count from the start of this section.
    read.jointExtras = SkipJointExtras(in, jointCount);
    if (!read.jointExtras)
        return;
    read.bytesNotRead = in.Left();
    read.modelExtras = SkipModelExtras(in);
    if (read.modelExtras)
        read.bytesNotRead = in.Left();
}

// The vertex's own bone and the three extra ones, weighted in percent (the last takes what is
// left of 100). Bones that are not there drop out and the rest share the whole weight; a
// vertex whose weights come to nothing follows its own bone alone.
BoneInfluences InfluencesOf(std::uint8_t boneId, const VertexExtraRecord *extra, int jointCount)
{
    BoneInfluences influence = {};
    const auto isBone = [jointCount](std::uint8_t id) { return id != NoBone && id < jointCount; };
    if (extra)
    {
        const std::uint8_t ids[4] = {boneId, extra->boneIds[0], extra->boneIds[1],
                                     extra->boneIds[2]};
        // Stored weights can exceed 100 together, making this negative; it then counts as 0.
        const int rest = 100 - extra->weights[0] - extra->weights[1] - extra->weights[2];
        const int weights[4] = {extra->weights[0], extra->weights[1], extra->weights[2],
                                rest > 0 ? rest : 0};
        int total = 0;
        for (int b = 0; b < 4; ++b)
            if (isBone(ids[b]) && weights[b] > 0)
            {
                influence.joints[influence.count] = ids[b];
                influence.weights[influence.count++] = float(weights[b]);
                total += weights[b];
            }
        // Stored weights 50, 30, 0 leave 20 for the last bone. If the 30 belongs to a missing
        // bone, total is 70 and the others become about 0.71 and 0.29. Only positive weights are
        // counted, so total is never 0 when this loop runs.
        for (int b = 0; b < influence.count; ++b)
            influence.weights[b] /= float(total);
        if (influence.count > 0)
            return influence;
    }
    if (isBone(boneId))
        influence = {1, {boneId}, {1}};
    return influence;
}
} // namespace

// After a refusal skeleton may hold some of the joints, so the caller must not use it.
bool ReadMs3dAnimation(const unsigned char *bytes, std::size_t size, const Model::Vertex *vertices,
                       int vertexCount, Skeleton &skeleton, std::vector<BoneInfluences> &influences,
                       AnimatedMilkshapeModel::SectionsRead &read)
{
    read = AnimatedMilkshapeModel::SectionsRead{};
    Cursor in(bytes, size);
    std::vector<VertexExtraRecord> extras;
    // With no bytes skeleton is not touched, so it has to come in without joints for the vertices
    // to stay unmoved.
    if (size > 0)
    {
        std::vector<JointRecord> records;
        if (!ReadJoints(in, skeleton, records) || !ResolveParents(skeleton, records))
            return false;
        read.animation = true;
        read.bytesNotRead = in.Left();
        ReadOptionalSections(in, skeleton.joints.size(), vertexCount, extras, read);
    }
    influences.resize(std::size_t(vertexCount));
    const int jointCount = int(skeleton.joints.size());
    // The cast turns a bone id of -1 into 255, which is no bone.
    for (int i = 0; i < vertexCount; ++i)
        influences[std::size_t(i)] =
            InfluencesOf(std::uint8_t(vertices[i].boneId),
                         extras.empty() ? nullptr : &extras[std::size_t(i)], jointCount);
    return true;
}
