// assimp as the independent reader of rigged files: it reads MS3D joints as nodes under a joint
// root, with one animation channel per joint and one bone per joint in each mesh. The joint
// tree, the rest transforms, the joint transforms at sampled times and the posed vertices
// must agree with ours, the posed vertices computed from assimp's data with glm.
#include "Ms3dFixtures.h"

#include <Engine/assets/AnimatedMilkshapeModel.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
glm::mat4 ToGlm(const aiMatrix4x4 &m)
{
    // assimp's matrices are row-major (a1..a4 the first row); glm's constructor takes columns.
    return glm::transpose(glm::mat4(m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2,
                                    m.c3, m.c4, m.d1, m.d2, m.d3, m.d4));
}

glm::mat4 ToGlm(const CEng_Matrix4X4 &m)
{
    glm::mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c][r] = m.m[4 * c + r];
    return out;
}

void ExpectNear(const glm::mat4 &a, const glm::mat4 &b, const std::string &what)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            ASSERT_NEAR(a[c][r], b[c][r], 2e-5f) << what << ", column " << c << " row " << r;
}

// A channel sampled the plain way: the keys around the tick, glm's slerp and mix.
glm::mat4 Sample(const aiNodeAnim &channel, double tick)
{
    const auto around = [tick](const auto *keys, unsigned count, unsigned &from, float &t)
    {
        unsigned next = 0;
        while (next < count && keys[next].mTime <= tick)
            ++next;
        from = next == 0 ? 0 : next - 1;
        const unsigned to = next < count ? next : count - 1;
        t = to == from ? 0 : float((tick - keys[from].mTime) / (keys[to].mTime - keys[from].mTime));
        return to;
    };
    unsigned from;
    float t;
    unsigned to = around(channel.mRotationKeys, channel.mNumRotationKeys, from, t);
    const aiQuaternion &qa = channel.mRotationKeys[from].mValue,
                       &qb = channel.mRotationKeys[to].mValue;
    const glm::quat rotation =
        glm::slerp(glm::quat(qa.w, qa.x, qa.y, qa.z), glm::quat(qb.w, qb.x, qb.y, qb.z), t);
    to = around(channel.mPositionKeys, channel.mNumPositionKeys, from, t);
    const aiVector3D &pa = channel.mPositionKeys[from].mValue,
                     &pb = channel.mPositionKeys[to].mValue;
    const glm::vec3 position =
        glm::mix(glm::vec3(pa.x, pa.y, pa.z), glm::vec3(pb.x, pb.y, pb.z), t);
    return glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
}

class Referee
{
public:
    explicit Referee(const std::vector<std::uint8_t> &bytes)
        : scene(importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "ms3d"))
    {
        if (!scene)
            return;
        const aiAnimation &animation = *scene->mAnimations[0];
        for (unsigned c = 0; c < animation.mNumChannels; ++c)
            channels[animation.mChannels[c]->mNodeName.C_Str()] = animation.mChannels[c];
        ticksPerSecond = animation.mTicksPerSecond;
    }
    const aiScene *Scene() const { return scene; }

    // A joint's model-space transform: at rest (negative seconds) or posed at a time.
    glm::mat4 Global(const aiNode *node, double seconds) const
    {
        glm::mat4 global(1);
        for (; node; node = node->mParent)
        {
            const auto channel = channels.find(node->mName.C_Str());
            const bool posed = seconds >= 0 && channel != channels.end();
            global = (posed ? Sample(*channel->second, seconds * ticksPerSecond)
                            : ToGlm(node->mTransformation)) *
                     global;
        }
        return global;
    }

private:
    Assimp::Importer importer;
    const aiScene *scene;
    std::map<std::string, const aiNodeAnim *> channels;
    double ticksPerSecond = 0;
};

const float SampleTimes[] = {0, 0.3f, 1, 1.7f, 2};
} // namespace

TEST(MilkshapeAssimpAnimationTest, JointTreeAndJointTransformsAgree)
{
    Ms3dModel file = GenerateTube(Ms3dTube{});
    // Rest turns about every axis and a position key on a joint that is not the root.
    file.joints[1].rotation[0] = 0.3f;
    file.joints[1].rotation[2] = -0.2f;
    file.joints[2].positionKeys = {{0.5f, {0, 0.2f, 0.1f}}, {1.5f, {0.1f, -0.3f, 0}}};
    file.joints[2].rotationKeys[1].value[0] = 0.4f;
    const std::vector<std::uint8_t> bytes = EncodeMs3d(file);
    AnimatedMilkshapeModel ours;
    ASSERT_TRUE(ours.parseModelData(bytes.data(), bytes.size(), "tube.ms3d"));
    const Referee referee(bytes);
    ASSERT_NE(referee.Scene(), nullptr);
    EXPECT_DOUBLE_EQ(referee.Scene()->mAnimations[0]->mDuration, double(ours.skeleton.totalFrames));

    for (const Skeleton::Joint &joint : ours.skeleton.joints)
    {
        const aiNode *node = referee.Scene()->mRootNode->FindNode(joint.name);
        ASSERT_NE(node, nullptr) << joint.name;
        // assimp hangs the root joints under a node of its own.
        const std::string parent =
            joint.parent < 0 ? "<MS3DJointRoot>" : ours.skeleton.joints[size_t(joint.parent)].name;
        EXPECT_EQ(parent, node->mParent->mName.C_Str()) << joint.name;
        ExpectNear(ToGlm(joint.restMatrix), referee.Global(node, -1),
                   std::string("rest of ") + joint.name);
    }
    for (float seconds : SampleTimes)
    {
        ours.setPoseTime(seconds, false);
        for (const Skeleton::Joint &joint : ours.skeleton.joints)
            ExpectNear(ToGlm(joint.posedMatrix),
                       referee.Global(referee.Scene()->mRootNode->FindNode(joint.name), seconds),
                       std::string(joint.name) + " at " + std::to_string(seconds));
    }
}

// assimp gives each triangle corner a vertex of its own and one bone (it does not read the
// extra weights), so the single-bone tube is compared corner by corner; the blended one is
// computed here from assimp's bones and our weights.
TEST(MilkshapeAssimpAnimationTest, PosedVerticesAgreeWithAssimpsBones)
{
    for (bool blend : {false, true})
    {
        Ms3dTube tube;
        tube.blend = blend;
        const std::vector<std::uint8_t> bytes = EncodeMs3d(GenerateTube(tube));
        AnimatedMilkshapeModel ours;
        ASSERT_TRUE(ours.parseModelData(bytes.data(), bytes.size(), "tube.ms3d"));
        const Referee referee(bytes);
        ASSERT_NE(referee.Scene(), nullptr);
        const aiMesh &mesh = *referee.Scene()->mMeshes[0];
        std::map<std::string, const aiBone *> bones;
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
            bones[mesh.mBones[b]->mName.C_Str()] = mesh.mBones[b];
        for (float seconds : SampleTimes)
        {
            ours.setPoseTime(seconds, false);
            // Each joint's skinning matrix as assimp has it: its posed transform times the
            // bone's offset (the inverse of its rest transform).
            std::vector<glm::mat4> skin;
            for (const Skeleton::Joint &joint : ours.skeleton.joints)
                skin.push_back(
                    referee.Global(referee.Scene()->mRootNode->FindNode(joint.name), seconds) *
                    ToGlm(bones.at(joint.name)->mOffsetMatrix));
            std::vector<glm::vec3> theirs(mesh.mNumVertices, glm::vec3(0));
            for (unsigned b = 0; b < mesh.mNumBones; ++b)
            {
                const int joint = int(std::distance(
                    ours.skeleton.joints.begin(),
                    std::find_if(ours.skeleton.joints.begin(), ours.skeleton.joints.end(),
                                 [&](const Skeleton::Joint &j)
                                 { return mesh.mBones[b]->mName == aiString(j.name); })));
                for (unsigned w = 0; w < mesh.mBones[b]->mNumWeights; ++w)
                {
                    const aiVertexWeight &weight = mesh.mBones[b]->mWeights[w];
                    const aiVector3D &p = mesh.mVertices[weight.mVertexId];
                    if (!blend)
                        theirs[weight.mVertexId] +=
                            weight.mWeight *
                            glm::vec3(skin[size_t(joint)] * glm::vec4(p.x, p.y, p.z, 1));
                }
            }
            for (unsigned f = 0; f < mesh.mNumFaces; ++f)
                for (int k = 0; k < 3; ++k)
                {
                    const unsigned corner = mesh.mFaces[f].mIndices[k];
                    const int vertex =
                        ours.triangles[ours.meshes[0].triangleIndices[f]].vertexIndices[k];
                    glm::vec3 expected = theirs[corner];
                    if (blend)
                    {
                        const aiVector3D &p = mesh.mVertices[corner];
                        const BoneInfluences &influence = ours.influences[size_t(vertex)];
                        expected = glm::vec3(0);
                        for (int b = 0; b < influence.count; ++b)
                            expected +=
                                influence.weights[b] * glm::vec3(skin[size_t(influence.joints[b])] *
                                                                 glm::vec4(p.x, p.y, p.z, 1));
                    }
                    const float *posed = ours.posedVertices[size_t(vertex)].location;
                    for (int i = 0; i < 3; ++i)
                        ASSERT_NEAR(posed[i], expected[i], 2e-5f)
                            << (blend ? "blended" : "single bones") << " at " << seconds
                            << "s, face " << f << " corner " << k;
                }
        }
    }
}
