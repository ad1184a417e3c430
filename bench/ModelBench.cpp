// MS3D model figures on a large generated file (32,767 vertices and triangles, 8 groups and
// materials: the most assimp 5.2 reads, as it takes indices for signed 16-bit numbers):
//  - load time of MilkshapeModel::loadModelData beside assimp's import of the same file;
//  - peak memory: the whole-process maximum resident size of this program re-run as a child
//    that only loads the file once with one reader (or, as the baseline, with none);
//  - Render on Mesa's offscreen context: the display-list replay beside the same geometry sent
//    in immediate mode every frame;
//  - a rigged tube (10,000 vertices, 30 joints, most vertices blending two): posing it, per
//    vertex, beside a plain glm version of the same blend, and its load time beside assimp's;
//  - on the largest model the format holds (65,535 vertices and triangles): parseModelData of
//    the bytes in memory beside a memcpy of them, and loadModelData of the file beside a read()
//    of it, each into a new buffer.
// The closing lines give the ratios, from CPU time.
// Run as `bench-model --peak ours|assimp|none FILE` it is that child.
#include "GoalReport.h"
#include "Ms3dWriter.h"

#include <ChildProcess.h>
#include <OffscreenContext.h>

#include <Engine/assets/AnimatedMilkshapeModel.h>
#include <Engine/assets/MilkshapeModel.h>
#include <Engine/platform/GL.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int LargeCount = 32767;
constexpr int LargeGroups = 8;
// Loading the large model takes a second or two; a child still at it after this has hung.
constexpr int PeakRunMs = 120000;
constexpr int LargestCount = 65535;

const std::string &LargeModelPath()
{
    static const std::string path = []
    {
        const std::string file = "/tmp/bench-model-" + std::to_string(getpid()) + ".ms3d";
        if (!WriteMs3d(file, GenerateMs3d(LargeCount, LargeCount, LargeGroups)))
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return file;
    }();
    return path;
}

const std::string &LargestModelPath()
{
    static const std::string path = []
    {
        const std::string file = "/tmp/bench-model-largest-" + std::to_string(getpid()) + ".ms3d";
        if (!WriteMs3d(file, GenerateMs3d(LargestCount, LargestCount, LargeGroups)))
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return file;
    }();
    return path;
}

std::vector<unsigned char> FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool LoadOnce(const char *reader, const char *path)
{
    if (std::strcmp(reader, "ours") == 0)
    {
        MilkshapeModel model;
        return model.loadModelData(path);
    }
    if (std::strcmp(reader, "assimp") == 0)
    {
        Assimp::Importer importer;
        return importer.ReadFile(path, 0) != nullptr;
    }
    return std::strcmp(reader, "none") == 0;
}

// The maximum resident size in KiB of this program run as `--peak reader path`; -1 on failure.
long PeakOfChild(const char *reader, const std::string &path)
{
    ChildProcess child;
    std::string error;
    if (!child.Start({"/proc/self/exe", "--peak", reader, path}, false, error) ||
        !child.WaitForExit(PeakRunMs) || child.ExitCode() != 0)
        return -1;
    return child.PeakResidentKiB();
}

void PrintPeakMemory()
{
    const long none = PeakOfChild("none", LargeModelPath());
    const long ours = PeakOfChild("ours", LargeModelPath());
    const long assimp = PeakOfChild("assimp", LargeModelPath());
    std::printf("peak resident size loading the large model: ours %ld KiB, assimp %ld KiB "
                "(the same program loading nothing: %ld KiB; above that: ours %ld, assimp %ld)\n",
                ours, assimp, none, ours - none, assimp - none);
}

void BM_LoadOurs(benchmark::State &state)
{
    const std::string &path = LargeModelPath();
    for (auto _ : state)
    {
        MilkshapeModel model;
        if (!model.loadModelData(path.c_str()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(model.vertices);
    }
}
BENCHMARK(BM_LoadOurs)->Unit(benchmark::kMillisecond);

void BM_LoadAssimp(benchmark::State &state)
{
    const std::string &path = LargeModelPath();
    for (auto _ : state)
    {
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(path, 0);
        if (!scene)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_LoadAssimp)->Unit(benchmark::kMillisecond);

void BM_ParseLargest(benchmark::State &state)
{
    const std::vector<unsigned char> bytes = FileBytes(LargestModelPath());
    for (auto _ : state)
    {
        MilkshapeModel model;
        if (!model.parseModelData(bytes.data(), bytes.size(), "model.ms3d"))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(model.triangles);
    }
}
BENCHMARK(BM_ParseLargest)->Unit(benchmark::kMicrosecond);

void BM_MemcpyLargest(benchmark::State &state)
{
    const std::vector<unsigned char> bytes = FileBytes(LargestModelPath());
    for (auto _ : state)
    {
        void *copy = std::malloc(bytes.size());
        std::memcpy(copy, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
        std::free(copy);
    }
}
BENCHMARK(BM_MemcpyLargest)->Unit(benchmark::kMicrosecond);

void BM_LoadLargest(benchmark::State &state)
{
    const std::string &path = LargestModelPath();
    for (auto _ : state)
    {
        MilkshapeModel model;
        if (!model.loadModelData(path.c_str()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(model.triangles);
    }
}
BENCHMARK(BM_LoadLargest)->Unit(benchmark::kMicrosecond);

// The whole file into a new buffer with one read(), as the least a loader must do.
void BM_ReadLargest(benchmark::State &state)
{
    const std::string &path = LargestModelPath();
    for (auto _ : state)
    {
        const int file = open(path.c_str(), O_RDONLY);
        struct stat about = {};
        if (file < 0 || fstat(file, &about) != 0)
            state.SkipWithError("open failed");
        const size_t size = size_t(about.st_size);
        void *bytes = std::malloc(size);
        if (read(file, bytes, size) != ssize_t(size))
            state.SkipWithError("read failed");
        close(file);
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
    }
}
BENCHMARK(BM_ReadLargest)->Unit(benchmark::kMicrosecond);

// The model on a small offscreen context, every vertex inside the view, so the figures are
// mostly the cost of getting the geometry to GL.
class RenderFixture : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State &) override
    {
        context = new OffscreenContext(64, 64);
        model = new MilkshapeModel;
        model->loadModelData(LargeModelPath().c_str());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 200, -1, 200, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown(const benchmark::State &) override
    {
        delete model;
        delete context;
    }

protected:
    OffscreenContext *context = nullptr;
    MilkshapeModel *model = nullptr;
};

BENCHMARK_DEFINE_F(RenderFixture, DisplayList)(benchmark::State &state)
{
    model->Render(); // records the list
    for (auto _ : state)
    {
        model->Render();
        glFinish();
    }
    state.counters["triangles"] = model->triangleCount;
}
BENCHMARK_REGISTER_F(RenderFixture, DisplayList)->Unit(benchmark::kMillisecond);

// The geometry of the recorded list (with one material call per mesh), sent anew each frame.
BENCHMARK_DEFINE_F(RenderFixture, ImmediateMode)(benchmark::State &state)
{
    for (auto _ : state)
    {
        for (int m = 0; m < model->meshCount; ++m)
        {
            const Model::Mesh &mesh = model->meshes[m];
            const Model::Material &material = model->materials[mesh.materialIndex];
            glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse);
            glBegin(GL_TRIANGLES);
            for (int i = 0; i < mesh.triangleCount; ++i)
            {
                const Model::Triangle &triangle = model->triangles[mesh.triangleIndices[i]];
                for (int k = 0; k < 3; ++k)
                {
                    glNormal3fv(triangle.vertexNormals[k]);
                    glTexCoord2f(triangle.s[k], triangle.t[k]);
                    glVertex3fv(model->vertices[triangle.vertexIndices[k]].location);
                }
            }
            glEnd();
        }
        glFinish();
    }
    state.counters["triangles"] = model->triangleCount;
}
BENCHMARK_REGISTER_F(RenderFixture, ImmediateMode)->Unit(benchmark::kMillisecond);

// The rigged tube: 250 rings of 40 vertices, 30 joints.
const std::string &RiggedModelPath()
{
    static const std::string path = []
    {
        const std::string file = "/tmp/bench-rigged-" + std::to_string(getpid()) + ".ms3d";
        Ms3dTube tube;
        tube.rings = 250;
        tube.sides = 40;
        tube.joints = 30;
        tube.segmentLength = 0.2f;
        if (!WriteMs3d(file, GenerateTube(tube)))
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return file;
    }();
    return path;
}

void BM_LoadRiggedOurs(benchmark::State &state)
{
    for (auto _ : state)
    {
        AnimatedMilkshapeModel model;
        if (!model.loadModelData(RiggedModelPath().c_str()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(model.vertices);
    }
}
BENCHMARK(BM_LoadRiggedOurs)->Unit(benchmark::kMillisecond);

void BM_LoadRiggedAssimp(benchmark::State &state)
{
    for (auto _ : state)
    {
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(RiggedModelPath(), 0);
        if (!scene)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_LoadRiggedAssimp)->Unit(benchmark::kMillisecond);

// Nanoseconds per vertex; each pose also turns every triangle corner's normal.
void CountPerVertex(benchmark::State &state, int vertices)
{
    state.counters["per vertex"] =
        benchmark::Counter(double(vertices), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}

// Times spread over the animation, so that every pose samples other keys.
float PoseTime(std::int64_t step)
{
    return float(step % 97) * 0.031f;
}

void BM_PoseOurs(benchmark::State &state)
{
    AnimatedMilkshapeModel model;
    model.loadModelData(RiggedModelPath().c_str());
    std::int64_t step = 0;
    for (auto _ : state)
    {
        model.setPoseTime(PoseTime(step++), true);
        benchmark::DoNotOptimize(model.posedVertices.data());
    }
    CountPerVertex(state, model.vertexCount);
}
BENCHMARK(BM_PoseOurs)->Unit(benchmark::kMicrosecond);

// The same pose written plainly with glm: the keys sampled with glm's slerp and mix, a mat4
// per joint, the weighted sum of mat4s per vertex and its upper 3x3 for the normals. It takes
// the keys and weights from our reader, and the joints in file order (parents first here).
class GlmPoser
{
public:
    explicit GlmPoser(const AnimatedMilkshapeModel &model) : model(model)
    {
        for (const Skeleton::Joint &joint : model.skeleton.joints)
            inverseRest.push_back(glm::inverse(Local(joint, nullptr, nullptr, 0)));
        for (size_t j = 0; j < inverseRest.size(); ++j)
        {
            const int parent = model.skeleton.joints[j].parent;
            if (parent >= 0)
                inverseRest[j] = inverseRest[j] * inverseRest[size_t(parent)];
        }
        global.resize(inverseRest.size());
        skin.resize(inverseRest.size());
        blends.resize(size_t(model.vertexCount));
        positions.resize(size_t(model.vertexCount));
        normals.resize(size_t(3 * model.triangleCount));
    }

    void Pose(float seconds)
    {
        const float length = model.skeleton.duration();
        seconds = std::fmod(seconds, length);
        for (size_t j = 0; j < global.size(); ++j)
        {
            const Skeleton::Joint &joint = model.skeleton.joints[j];
            const glm::mat4 local = Local(joint, &joint.rotationKeys, &joint.positionKeys, seconds);
            global[j] = joint.parent >= 0 ? global[size_t(joint.parent)] * local : local;
            skin[j] = global[j] * inverseRest[j];
        }
        for (int i = 0; i < model.vertexCount; ++i)
        {
            const BoneInfluences &influence = model.influences[size_t(i)];
            glm::mat4 blend(influence.count == 0 ? 1.0f : 0.0f);
            for (int b = 0; b < influence.count; ++b)
                blend += influence.weights[b] * skin[size_t(influence.joints[b])];
            const float *p = model.vertices[i].location;
            positions[size_t(i)] = glm::vec3(blend * glm::vec4(p[0], p[1], p[2], 1));
            blends[size_t(i)] = glm::mat3(blend);
        }
        for (int t = 0; t < model.triangleCount; ++t)
            for (int k = 0; k < 3; ++k)
            {
                const Model::Triangle &triangle = model.triangles[t];
                const float *n = triangle.vertexNormals[k];
                const int vertex = triangle.vertexIndices[k];
                // As ours: only a blend of several joints needs bringing back to unit length.
                const glm::vec3 turned = blends[size_t(vertex)] * glm::vec3(n[0], n[1], n[2]);
                normals[size_t(3 * t + k)] =
                    model.influences[size_t(vertex)].count > 1 ? glm::normalize(turned) : turned;
            }
    }
    const glm::vec3 *Positions() const { return positions.data(); }

private:
    static glm::quat Turn(const float *angles)
    {
        return glm::angleAxis(angles[2], glm::vec3(0, 0, 1)) *
               glm::angleAxis(angles[1], glm::vec3(0, 1, 0)) *
               glm::angleAxis(angles[0], glm::vec3(1, 0, 0));
    }
    // The pair of keys around a time and how far between them it lies.
    static float Between(const std::vector<Skeleton::Keyframe> &keys, float seconds, size_t &from,
                         size_t &to)
    {
        size_t next = 0;
        while (next < keys.size() && keys[next].time <= seconds)
            ++next;
        from = next == 0 ? 0 : next - 1;
        to = next < keys.size() ? next : keys.size() - 1;
        return to == from ? 0 : (seconds - keys[from].time) / (keys[to].time - keys[from].time);
    }
    static glm::mat4 Local(const Skeleton::Joint &joint,
                           const std::vector<Skeleton::Keyframe> *rotations,
                           const std::vector<Skeleton::Keyframe> *positions, float seconds)
    {
        glm::quat turn = Turn(joint.rotation);
        glm::vec3 position(joint.position[0], joint.position[1], joint.position[2]);
        size_t from, to;
        if (rotations && !rotations->empty())
        {
            const float t = Between(*rotations, seconds, from, to);
            turn =
                turn * glm::slerp(Turn((*rotations)[from].value), Turn((*rotations)[to].value), t);
        }
        if (positions && !positions->empty())
        {
            const float t = Between(*positions, seconds, from, to);
            const float *a = (*positions)[from].value, *b = (*positions)[to].value;
            position += glm::mix(glm::vec3(a[0], a[1], a[2]), glm::vec3(b[0], b[1], b[2]), t);
        }
        return glm::translate(glm::mat4(1), position) * glm::mat4_cast(turn);
    }

    const AnimatedMilkshapeModel &model;
    std::vector<glm::mat4> inverseRest, global, skin;
    std::vector<glm::mat3> blends;
    std::vector<glm::vec3> positions, normals;
};

void BM_PoseGlm(benchmark::State &state)
{
    AnimatedMilkshapeModel model;
    model.loadModelData(RiggedModelPath().c_str());
    GlmPoser poser(model);
    // The two must pose alike for the comparison to mean anything.
    model.setPoseTime(1.3f, true);
    poser.Pose(1.3f);
    for (int i = 0; i < model.vertexCount; ++i)
        if (glm::length(poser.Positions()[i] -
                        glm::make_vec3(model.posedVertices[size_t(i)].location)) > 1e-3f)
        {
            state.SkipWithError("the glm pose differs from ours");
            return;
        }
    std::int64_t step = 0;
    for (auto _ : state)
    {
        poser.Pose(PoseTime(step++));
        benchmark::DoNotOptimize(poser.Positions());
    }
    CountPerVertex(state, model.vertexCount);
}
BENCHMARK(BM_PoseGlm)->Unit(benchmark::kMicrosecond);

void PrintGoals(const GoalReporter &report)
{
    PrintGoalHeading("MS3D against the plain limits (CPU time ratios)");
    PrintGoal("parse of the 65,535-triangle file / memcpy of it",
              report.Ratio("BM_ParseLargest", "BM_MemcpyLargest"), 2);
    PrintGoal("load of the 65,535-triangle file / read() of it",
              report.Ratio("BM_LoadLargest", "BM_ReadLargest"), 1.5);
    PrintFigure("load: assimp / ours (32,767 triangles)",
                report.Ratio("BM_LoadAssimp", "BM_LoadOurs"));
    PrintFigure("render: immediate mode / display list",
                report.Ratio("RenderFixture/ImmediateMode", "RenderFixture/DisplayList"));
    PrintFigure("rigged load: assimp / ours",
                report.Ratio("BM_LoadRiggedAssimp", "BM_LoadRiggedOurs"));
    PrintFigure("pose: glm reference / ours", report.Ratio("BM_PoseGlm", "BM_PoseOurs"));
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0)
        return LoadOnce(argv[2], argv[3]) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    PrintPeakMemory();
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoals(reporter);
    benchmark::Shutdown();
    std::remove(LargeModelPath().c_str());
    std::remove(LargestModelPath().c_str());
    std::remove(RiggedModelPath().c_str());
    return 0;
}
