// Fitting the skeleton and binding what the guess left, on a character at
// the mesh's capacity (2,048 vertices, 2,048 triangles), and --rig end to
// end on a real character.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "HumanoidFamily.h"
#include "SkeletonInScene.h"
#include "rigging/BindRemaining.h"
#include "rigging/PlaceJoints.h"
#include "rigging/SkeletonFit.h"

extern char** environ;

namespace {

// The sample character brought to capacity: its longest edges split until
// it has 2,048 triangles, then corners of triangles given vertices of their
// own until it has 2,048 vertices. The shape is the same.
std::unique_ptr<ModelMesh> CapacityCharacter()
{
    auto mesh = std::make_unique<ModelMesh>(*humanoidfamily::Build({"A-pose", 1, 1, 1, 40}).mesh);
    ModelMesh& m = *mesh;
    auto corner = [&](int t, int k) -> std::int32_t& { return m.faces[4 * t + 1 + k]; };
    while (m.triangleCount + 2 <= MaxMeshTriangles) {
        // The longest edge, and the triangles on both sides of it.
        int bestT = 0, bestK = 0;
        double longest = -1;
        for (int t = 0; t < m.triangleCount; ++t)
            for (int k = 0; k < 3; ++k) {
                const double l = Length(Vec3d(m.vertices[corner(t, k)]) - Vec3d(m.vertices[corner(t, (k + 1) % 3)]));
                if (l > longest) {
                    longest = l;
                    bestT = t;
                    bestK = k;
                }
            }
        const int a = corner(bestT, bestK), b = corner(bestT, (bestK + 1) % 3);
        const int middle = m.vertexCount++;
        m.vertices[middle] = ((Vec3d(m.vertices[a]) + Vec3d(m.vertices[b])) * 0.5).ToFloat();
        m.usedVertices.SetRange(middle, 1);
        const int count = m.triangleCount;
        for (int t = 0; t < count; ++t)
            for (int k = 0; k < 3; ++k) {
                const int p = corner(t, k), q = corner(t, (k + 1) % 3), r = corner(t, (k + 2) % 3);
                if (!((p == a && q == b) || (p == b && q == a)))
                    continue;
                corner(t, (k + 1) % 3) = middle;  // (p, middle, r)
                std::int32_t* f = m.faces + 4 * m.triangleCount++;
                f[0] = 3;
                f[1] = middle;
                f[2] = q;
                f[3] = r;
                break;
            }
    }
    for (int t = 0; m.vertexCount < MaxMeshVertices && t < m.triangleCount; ++t) {
        const int v = m.vertexCount++;
        m.vertices[v] = m.vertices[corner(t, 0)];
        m.usedVertices.SetRange(v, 1);
        corner(t, 0) = v;
    }
    return mesh;
}

const ModelMesh& Capacity()
{
    static const std::unique_ptr<ModelMesh> mesh = CapacityCharacter();
    return *mesh;
}

void FitSkeleton(benchmark::State& state)
{
    const TriangleSoup soup = TriangleSoup::FromMesh(Capacity());
    state.counters["vertices"] = Capacity().vertexCount;
    state.counters["triangles"] = Capacity().triangleCount;
    for (auto _ : state) {
        SkeletonFit fit = ::FitSkeleton(soup, 1);
        if (!fit.fitted)
            state.SkipWithError(fit.reason.c_str());
        benchmark::DoNotOptimize(fit);
    }
}
BENCHMARK(FitSkeleton)->Unit(benchmark::kMillisecond);

// The guess on the fitted skeleton, then the rest bound.
void BindRemaining(benchmark::State& state)
{
    SkeletonInScene skeleton;
    SkeletonModel* model = skeleton.model.get();
    model->importedModel.mesh.Assign(Capacity());
    PlaceJoints(*model, ::FitSkeleton(TriangleSoup::FromMesh(Capacity()), 1).joints);
    TriangleSet all;
    all.SetRange(0, Capacity().triangleCount);
    model->GuessBindings(all);

    std::array<BoneSegment, kBoneCount> segments;
    std::array<TriangleSet, kBoneCount> guessed;
    for (int b = 0; b < kBoneCount; ++b) {
        const Bone& bone = model->bones[b];
        segments[b] = {bone.IsActive(), skeleton.JointAt(BoneJointTable[b][0]),
                       skeleton.JointAt(BoneJointTable[b][1])};
        guessed[b] = bone.boundTriangles;
    }
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::array<TriangleSet, kBoneCount> sets = guessed;
        std::array<TriangleSet*, kBoneCount> bound;
        for (int b = 0; b < kBoneCount; ++b)
            bound[b] = &sets[b];
        state.ResumeTiming();
        const BindRemainingResult result = ::BindRemaining(Capacity(), all, segments, bound);
        left = result.Total();
    }
    state.counters["bound"] = left;
}
BENCHMARK(BindRemaining)->Unit(benchmark::kMillisecond);

// vardelin-batch --open sydney.md2 --frame stand1 --rig, as a user runs it:
// the whole program, start-up included.
void RigSydney(benchmark::State& state)
{
    const std::string program = VARDELIN_BATCH_PATH;
    std::vector<std::string> args = {program, "--open", "/usr/share/assimp/models/MD2/sydney.md2", "--frame",
                                     "stand1", "--rig"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("vardelin-batch --rig failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(RigSydney)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
