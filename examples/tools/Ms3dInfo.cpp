// ms3d-info: shows what an MS3D model file holds as the engine reads it: its groups, materials
// and textures, the animation's frame rate and frames, the joints with their parents and
// keyframe counts, and which of the sections after the joints it could not read.
#include "ToolCommandLine.h"

#include <Engine/assets/AnimatedMilkshapeModel.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

const char Usage[] = "Usage: ms3d-info FILE.ms3d\n"
                     "Shows the groups, materials, textures, joints and animation of an MS3D\n"
                     "model file, and what in it the engine cannot read.\n"
                     "\n"
                     "  --help     show this text\n";

const char Program[] = "ms3d-info";

// Names and paths come from the file: anything but printable ASCII (and the quote around
// the text) is shown as \xNN, so that a file cannot send control sequences to the terminal.
std::string Shown(const char *text)
{
    std::string shown = "\"";
    for (const char *c = text; *c; ++c)
    {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"')
            shown += char(byte);
        else
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown + "\"";
}

void PrintGeometry(const AnimatedMilkshapeModel &model)
{
    std::printf("vertices: %d\ntriangles: %d\ngroups: %d\n", model.vertexCount, model.triangleCount,
                model.meshCount);
    for (int m = 0; m < model.meshCount; ++m)
    {
        const Model::Mesh &mesh = model.meshes[m];
        std::printf("  group %d: %d triangles, ", m, mesh.triangleCount);
        if (mesh.materialIndex < 0)
            std::printf("no material\n");
        else
            std::printf("material %d\n", mesh.materialIndex);
    }
    std::printf("materials: %d\n", model.materialCount);
    for (int i = 0; i < model.materialCount; ++i)
    {
        const char *texture = model.materials[i].textureFile;
        std::printf("  material %d: %s%s\n", i, texture[0] ? "texture " : "no texture",
                    texture[0] ? Shown(texture).c_str() : "");
    }
}

void PrintAnimation(const AnimatedMilkshapeModel &model)
{
    const Skeleton &skeleton = model.skeleton;
    if (!model.sectionsRead.animation)
    {
        std::printf("animation: none (the file ends after its materials)\n");
        return;
    }
    std::printf("animation: %g frames per second, %d frames (%g s), current time %g s\n",
                double(skeleton.frameRate), skeleton.totalFrames, double(skeleton.duration()),
                double(skeleton.currentTime));
    std::printf("joints: %zu\n", skeleton.joints.size());
    for (size_t j = 0; j < skeleton.joints.size(); ++j)
    {
        const Skeleton::Joint &joint = skeleton.joints[j];
        const std::string parent =
            joint.parent < 0 ? "a root"
                             : "parent " + Shown(skeleton.joints[size_t(joint.parent)].name);
        std::printf("  joint %zu %s, %s: %zu rotation keys, %zu position keys\n", j,
                    Shown(joint.name).c_str(), parent.c_str(), joint.rotationKeys.size(),
                    joint.positionKeys.size());
    }
    int following = 0, blended = 0;
    for (const BoneInfluences &influence : model.influences)
    {
        following += influence.count > 0;
        blended += influence.count > 1;
    }
    std::printf("vertices following a joint: %d, blending several: %d\n", following, blended);
}

// A section that is not there is "none" when the file ends before it, "not read" when bytes
// are left that could not be read as it.
void PrintSections(const AnimatedMilkshapeModel::SectionsRead &read)
{
    if (!read.animation)
        return;
    const char *missing = read.bytesNotRead == 0 ? "none" : "not read";
    if (read.comments)
        std::printf("comments: %d\n", read.commentCount);
    else
        std::printf("comments: %s\n", missing);
    if (read.vertexExtraVersion)
        std::printf("vertex extras: sub-version %d\n", read.vertexExtraVersion);
    else
        std::printf("vertex extras: %s\n", missing);
    std::printf("joint extras: %s\nmodel extras: %s\n", read.jointExtras ? "read" : missing,
                read.modelExtras ? "read" : missing);
    std::printf("bytes not read: %zu\n", read.bytesNotRead);
}

} // namespace

int main(int argc, char **argv)
{
    std::string input;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-')
            return UsageError(Program, "unknown option " + arg);
        if (!input.empty())
            return UsageError(Program, "only one file can be given");
        input = arg;
    }
    if (input.empty())
        return UsageError(Program, "no file given");

    std::ifstream file(input, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    if (!file.good() && !file.eof())
    {
        std::fprintf(stderr, "ms3d-info: cannot read %s\n", input.c_str());
        return 1;
    }
    // Parsing makes no GL calls: the textures are named, not loaded.
    AnimatedMilkshapeModel model;
    if (!model.parseModelData(bytes.data(), bytes.size(), input.c_str()))
    {
        std::fprintf(stderr, "ms3d-info: %s is not an MS3D model the engine can read\n",
                     input.c_str());
        return 1;
    }
    PrintGeometry(model);
    PrintAnimation(model);
    PrintSections(model.sectionsRead);
    return 0;
}
