// The math types through the shared library, each beside glm's equivalent on the same inputs:
// quaternion product, Slerp, SquadSlerp, GetEulerAngles and the matrix product. Compare the
// time per item of each Engine/glm pair; the closing lines give their ratios.
#include "GoalReport.h"

#include <Engine/Engine.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// Number of entries in each input array; the index arithmetic below wraps at it, so the arrays
// must all have this length.
constexpr size_t Count = 1024;

// The same random values in both libraries' types: entry i of an Engine array and entry i of its
// glm counterpart hold equal numbers, which is what makes a pair of cases comparable.
struct Inputs
{
    std::vector<CEng_Quaternion> quaternions;
    std::vector<glm::quat> glmQuaternions;
    std::vector<CEng_Matrix4X4> matrices;
    std::vector<glm::mat4> glmMatrices;
    std::vector<float> ts;

    Inputs()
    {
        // A fixed seed gives the same inputs on every run of a build, so figures from separate
        // runs can be compared.
        std::mt19937 generator(7);
        std::normal_distribution<float> normal;
        std::uniform_real_distribution<float> uniform(0, 1);
        for (size_t i = 0; i < Count; ++i)
        {
            CEng_Quaternion q;
            // Four normally distributed components, once normalised, give rotations spread evenly
            // over all orientations. The comma operators fix the order of the draws as w, x, y, z.
            q.w = normal(generator), q.x = normal(generator), q.y = normal(generator),
            q.z = normal(generator);
            q.Normalize();
            quaternions.push_back(q);
            // This glm constructor takes w first. The values are copied after Normalize, so both
            // sides start from the same unit quaternion.
            glmQuaternions.push_back(glm::quat(q.w, q.x, q.y, q.z));
            CEng_Matrix4X4 m;
            for (float &e : m.m)
                e = uniform(generator);
            matrices.push_back(m);
            // Copies the 16 floats in the order they are stored, so both matrices have the same
            // memory layout.
            glmMatrices.push_back(glm::make_mat4(m.m));
            ts.push_back(uniform(generator));
        }
    }
};

const Inputs &Data()
{
    // Built on the first call and shared by all cases. Each case calls Data before its timed loop,
    // so filling the arrays is not measured.
    static const Inputs inputs;
    return inputs;
}

// Runs body(i, j) over the inputs, with j the next index, counting one item per call.
template <typename Body> void Run(benchmark::State &state, Body body)
{
    size_t i = 0;
    for (auto _ : state)
    {
        // The index wraps at the end: i = 1023 is paired with j = 0, and the next call starts
        // again at i = 0.
        body(i, (i + 1) % Count);
        i = (i + 1) % Count;
    }
    state.SetItemsProcessed(state.iterations());
}

void QuaternionProduct_Engine(benchmark::State &state)
{
    const auto &q = Data().quaternions;
    Run(state,
        [&](size_t i, size_t j)
        {
            CEng_Quaternion r;
            r.MultAndSet(q[i], q[j]);
            // Makes the compiler treat the result as used; without it the whole calculation could
            // be dropped from the loop.
            benchmark::DoNotOptimize(r);
        });
}
void QuaternionProduct_glm(benchmark::State &state)
{
    const auto &q = Data().glmQuaternions;
    Run(state,
        [&](size_t i, size_t j)
        {
            // The factors stand in the opposite order to the arguments of MultAndSet above; both
            // cases multiply the same pair.
            glm::quat r = q[j] * q[i];
            benchmark::DoNotOptimize(r);
        });
}

void Slerp_Engine(benchmark::State &state)
{
    const auto &q = Data().quaternions;
    const auto &t = Data().ts;
    Run(state,
        [&](size_t i, size_t j)
        {
            CEng_Quaternion r;
            r.Slerp(q[i], q[j], t[i]);
            benchmark::DoNotOptimize(r);
        });
}
void Slerp_glm(benchmark::State &state)
{
    const auto &q = Data().glmQuaternions;
    const auto &t = Data().ts;
    Run(state,
        [&](size_t i, size_t j)
        {
            glm::quat r = glm::slerp(q[i], q[j], t[i]);
            benchmark::DoNotOptimize(r);
        });
}

void SquadSlerp_Engine(benchmark::State &state)
{
    const auto &q = Data().quaternions;
    const auto &t = Data().ts;
    Run(state,
        [&](size_t i, size_t j)
        {
            CEng_Quaternion r;
            // Takes four consecutive quaternions, wrapping at the end: i = 1022 uses entries 1022,
            // 1023, 0 and 1.
            r.SquadSlerp(q[i], q[j], q[(j + 1) % Count], q[(j + 2) % Count], t[i]);
            benchmark::DoNotOptimize(r);
        });
}
void SquadSlerp_glm(benchmark::State &state)
{
    const auto &q = Data().glmQuaternions;
    const auto &t = Data().ts;
    Run(state,
        [&](size_t i, size_t j)
        {
            // glm::squad takes the two end points first and the two control points after them, so
            // the same four entries are passed as first, last, second, third. Passing them in
            // sequence would interpolate a different curve.
            glm::quat r = glm::squad(q[i], q[(j + 2) % Count], q[j], q[(j + 1) % Count], t[i]);
            benchmark::DoNotOptimize(r);
        });
}

// Quaternion to rotation matrix to three angles in degrees, as a frame does before drawing.
void GetEulerAngles_Engine(benchmark::State &state)
{
    const auto &q = Data().quaternions;
    Run(state,
        [&](size_t i, size_t)
        {
            // The shared inputs are const, so the call works on a copy; making that copy is part
            // of the measured time.
            CEng_Quaternion copy = q[i];
            float ax, ay, az;
            copy.GetEulerAngles(ax, ay, az);
            benchmark::DoNotOptimize(ax);
            benchmark::DoNotOptimize(ay);
            benchmark::DoNotOptimize(az);
        });
}
void GetEulerAngles_glm(benchmark::State &state)
{
    const auto &q = Data().glmQuaternions;
    Run(state,
        [&](size_t i, size_t)
        {
            float az, ay, ax;
            // The angles come out in the order z, y, x and in radians, hence the order of the
            // arguments and the conversion to degrees below. The normalisation is timed as well.
            glm::extractEulerAngleZYX(glm::mat4_cast(glm::normalize(q[i])), az, ay, ax);
            glm::vec3 degrees = glm::degrees(glm::vec3(ax, ay, az));
            benchmark::DoNotOptimize(degrees);
        });
}

void MatrixProduct_Engine(benchmark::State &state)
{
    const auto &m = Data().matrices;
    Run(state,
        [&](size_t i, size_t j)
        {
            // Consecutive matrices are multiplied in the same order here and in the glm case, as a
            // matrix product depends on the order of its factors.
            CEng_Matrix4X4 r = m[i] * m[j];
            benchmark::DoNotOptimize(r);
        });
}
void MatrixProduct_glm(benchmark::State &state)
{
    const auto &m = Data().glmMatrices;
    Run(state,
        [&](size_t i, size_t j)
        {
            glm::mat4 r = m[i] * m[j];
            benchmark::DoNotOptimize(r);
        });
}
} // namespace

// The function names registered here are the keys under which the reporter stores the times. main
// builds them from a base name plus _Engine or _glm, so renaming a function means changing its
// name there too.
BENCHMARK(QuaternionProduct_Engine);
BENCHMARK(QuaternionProduct_glm);
BENCHMARK(Slerp_Engine);
BENCHMARK(Slerp_glm);
BENCHMARK(SquadSlerp_Engine);
BENCHMARK(SquadSlerp_glm);
BENCHMARK(GetEulerAngles_Engine);
BENCHMARK(GetEulerAngles_glm);
BENCHMARK(MatrixProduct_Engine);
BENCHMARK(MatrixProduct_glm);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoalHeading("math against glm (CPU time ratios)");
    // These three have a target of 1, meaning the Engine may take at most as long as glm: 8 ns
    // against 10 ns gives 0.80 and is met, 12 ns against 10 ns gives 1.20 and is missed.
    for (const char *name : {"QuaternionProduct", "Slerp", "MatrixProduct"})
        PrintGoal(std::string(name) + " Engine / glm",
                  reporter.Ratio(std::string(name) + "_Engine", std::string(name) + "_glm"), 1);
    // These two ratios are printed for comparison only and are not judged. If a command-line
    // filter leaves out either half of a pair, its line says not measured.
    for (const char *name : {"SquadSlerp", "GetEulerAngles"})
        PrintFigure(std::string(name) + " Engine / glm",
                    reporter.Ratio(std::string(name) + "_Engine", std::string(name) + "_glm"));
    benchmark::Shutdown();
    return 0;
}
