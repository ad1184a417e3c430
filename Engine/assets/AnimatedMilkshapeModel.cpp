// Loading the skeleton beside the geometry, posing and drawing the pose.
#include <Engine/assets/AnimatedMilkshapeModel.h>

#include <Engine/assets/ModelFile.h>
#include <Engine/assets/Ms3dAnimation.h>
#include <Engine/assets/SkinBlend.h>

#include <cmath>
#include <utility>

// The empty initialiser of sectionsRead zeroes its flags and counts, so before a successful parse
// it reports nothing read.
AnimatedMilkshapeModel::AnimatedMilkshapeModel() : poseTime(0), sectionsRead() {}

AnimatedMilkshapeModel::~AnimatedMilkshapeModel() = default;

bool AnimatedMilkshapeModel::loadModelData(const char *filename)
{
    return LoadModelFile(*this, filename);
}

bool AnimatedMilkshapeModel::parseModelData(const unsigned char *bytes, std::size_t size,
                                            const char *filename)
{
    // Everything is read into scratch objects and taken over only once all of it is accepted.
    MilkshapeModel parsed;
    // The result doubles as verdict and offset: 0 means refused, anything else is where the
    // animation sections begin.
    const std::size_t geometrySize = parseGeometry(bytes, size, filename, parsed);
    Skeleton parsedSkeleton;
    std::vector<BoneInfluences> parsedInfluences;
    SectionsRead parsedSections;
    if (geometrySize == 0 ||
        !ReadMs3dAnimation(bytes + geometrySize, size - geometrySize, parsed.vertices,
                           parsed.vertexCount, parsedSkeleton, parsedInfluences, parsedSections))
        return false;
    swapArrays(parsed);
    skeleton = std::move(parsedSkeleton);
    influences = std::move(parsedInfluences);
    sectionsRead = parsedSections;
    // The posed arrays start as copies of the rest pose and stay so in a file without joints,
    // where setPoseTime returns early. They and skinRows need their full size before that call,
    // which hands out bare pointers to them.
    posedVertices.assign(vertices, vertices + vertexCount);
    posedTriangles.assign(triangles, triangles + triangleCount);
    skinRows.resize(std::size_t(vertexCount));
    setPoseTime(0, false);
    return true;
}

void AnimatedMilkshapeModel::setPoseTime(float seconds, bool loop)
{
    const float length = skeleton.duration();
    if (loop && length > 0)
    {
        // fmod keeps the sign of its first argument, hence the correction below: with a length of
        // 4, 10 becomes 2, and -1 stays -1 until 4 is added, giving 3.
        seconds = std::fmod(seconds, length);
        if (seconds < 0)
            seconds += length;
    }
    else if (!(seconds > 0))
        seconds = 0; // NaN included
    else if (seconds > length)
        seconds = length;
    poseTime = seconds;
    if (!isAnimated())
        return;
    skeleton.pose(seconds);
    // Skinning starts from the rest arrays each time, so errors do not build up from pose to pose.
    // The order matters: the joints are posed first, and the normals use the skinRows passed
    // through SkinVertices.
    SkinVertices(skeleton, influences.data(), vertices, vertexCount, posedVertices.data(),
                 skinRows.data());
    SkinNormals(skinRows.data(), influences.data(), triangles, triangleCount,
                posedTriangles.data());
}

void AnimatedMilkshapeModel::setPoseFrame(float frame, bool loop)
{
    // At 30 frames a second, frame 45 is 1.5 seconds; a frame rate of 0 gives time 0 instead of a
    // division by zero.
    setPoseTime(skeleton.frameRate > 0 ? frame / skeleton.frameRate : 0, loop);
}

// Draws the pose left by the last setPoseTime and does not advance the time itself.
bool AnimatedMilkshapeModel::Render()
{
    if (!isAnimated())
        return MilkshapeModel::Render();
    drawMeshes(posedVertices.data(), posedTriangles.data());
    return true;
}
