// MS3D model figures on a large generated file (32,767 vertices and triangles, 8 groups and
// materials: the most assimp 5.2 reads, as it takes indices for signed 16-bit numbers):
//  - load time of MilkshapeModel::loadModelData beside assimp's import of the same file;
//  - peak memory: the whole-process maximum resident size of this program re-run as a child
//    that only loads the file once with one reader (or, as the baseline, with none);
//  - Render on Mesa's offscreen context: the display-list replay beside the same geometry sent
//    in immediate mode every frame.
// Run as `bench-model --peak ours|assimp|none FILE` it is that child.
#include "Ms3dWriter.h"

#include <ChildProcess.h>
#include <OffscreenContext.h>

#include <Engine/assets/MilkshapeModel.h>
#include <Engine/platform/GL.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int LargeCount = 32767;
constexpr int LargeGroups = 8;
// Loading the large model takes a second or two; a child still at it after this has hung.
constexpr int PeakRunMs = 120000;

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

// Prints as usual and then the ratios of the pairs that belong together.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, as the library's own reporter does.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintRatio("load: assimp / ours", "BM_LoadAssimp", "BM_LoadOurs");
        PrintRatio("render: immediate mode / display list", "RenderFixture/ImmediateMode",
                   "RenderFixture/DisplayList");
    }

private:
    void PrintRatio(const char *what, const std::string &slow, const std::string &fast)
    {
        if (seconds.count(slow) && seconds.count(fast) && seconds[fast] > 0)
            std::printf("%s = %.1fx\n", what, seconds[slow] / seconds[fast]);
    }
    std::map<std::string, double> seconds;
};
} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0)
        return LoadOnce(argv[2], argv[3]) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    PrintPeakMemory();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(LargeModelPath().c_str());
    return 0;
}
