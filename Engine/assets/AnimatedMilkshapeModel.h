// An MS3D model that moves: the geometry and materials of MilkshapeModel, plus the skeleton,
// its keyframes and the bones each vertex follows, posed at a time the host chooses.
//
// The static arrays (vertices, triangles) keep the rest pose; posedVertices and
// posedTriangles hold the current pose, the arrays Render draws. A file without joints draws
// like a MilkshapeModel, from its display list; an animated one sends its posed triangles on
// every Render and records no list.
#pragma once

#include <Engine/Export.h>
#include <Engine/assets/MilkshapeModel.h>
#include <Engine/assets/Skeleton.h>
#include <Engine/assets/Skinning.h>

#include <cstddef>
#include <vector>

class ENGINE_API AnimatedMilkshapeModel : public MilkshapeModel
{
public:
    // How far the sections after the materials were read, in file order.
    struct SectionsRead
    {
        bool animation;           // the frame rate, times and joints
        bool comments;            //
        int commentCount;         // group, material, joint and model comments together
        int vertexExtraVersion;   // 1 or 2; 0 when the section was not read
        bool jointExtras;         //
        bool modelExtras;         //
        std::size_t bytesNotRead; // from where reading stopped to the end of the file
    };

    AnimatedMilkshapeModel();
    ~AnimatedMilkshapeModel() override;

    // As MilkshapeModel's, reading the skeleton too; the model is then posed at time 0.
    bool loadModelData(const char *filename) override;
    // As MilkshapeModel::parseModelData, and the sections after the materials. A file that
    // ends after its materials loads without joints. Refused besides (false, the model
    // unchanged): an animation section that ends early or counts more than the bytes left, a
    // parent name that no other joint has, parents that form a cycle. The optional sections
    // after the joints are read as far as they go. A vertex bone id past the last joint (255
    // included) is no bone.
    bool parseModelData(const unsigned char *bytes, std::size_t size, const char *filename);

    // True when the file has joints: Render then draws the pose.
    bool isAnimated() const { return !skeleton.joints.empty(); }
    // Poses the model at this time in seconds. With loop the time wraps round the animation's
    // length (totalFrames / frameRate); without, it is held between 0 and that length.
    void setPoseTime(float seconds, bool loop);
    // The same at a frame number: frame n is n / frameRate seconds.
    void setPoseFrame(float frame, bool loop);

    bool Render() override;

    Skeleton skeleton;
    std::vector<BoneInfluences> influences; // one per vertex
    float poseTime;                         // seconds, after clamping or wrapping
    std::vector<Model::Vertex> posedVertices;
    std::vector<Model::Triangle> posedTriangles;
    SectionsRead sectionsRead;

private:
    std::vector<SkinRows> skinRows; // one per vertex, kept between poses
};
