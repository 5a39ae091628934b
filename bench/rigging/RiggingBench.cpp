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

// Times the skeleton fit, the binding of left-over triangles and a whole rigging run in a child
// process. The first two share the mesh from Capacity. BindRemaining needs its setup in order:
// mesh, joints from the fit, guess, and then the segments and guessed sets that the loop starts
// from. RigSydney takes no data from the others; it spawns the batch program with this process's
// environment and judges it by exit status.
extern char** environ;

namespace {

// Built on the first call and kept for the rest of the run; that call comes before a loop starts,
// so the building is not timed.
const ModelMesh& Capacity()
{
    static const std::unique_ptr<ModelMesh> mesh = humanoidfamily::BuildAtCapacity();
    return *mesh;
}

void FitSkeleton(benchmark::State& state)
{
    const TriangleSoup soup = TriangleSoup::FromMesh(Capacity());
    state.counters["vertices"] = Capacity().vertexCount;
    state.counters["triangles"] = Capacity().triangleCount;
    for (auto _ : state) {
        // The leading :: picks the library function over the benchmark of the same name.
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
        // A segment holds whether the bone is active and the places of its two joints, read after
        // PlaceJoints has set them.
        segments[b] = {bone.IsActive(), skeleton.JointAt(BoneJointTable[b][0]),
                       skeleton.JointAt(BoneJointTable[b][1])};
        guessed[b] = bone.boundTriangles;
    }
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Binding fills the sets it is pointed to. Starting each iteration from a copy of the
        // guess leaves it the same triangles to bind; otherwise the second would find the work
        // done.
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
    // Only descriptor 1 is redirected, so the program's error output is not thrown away.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        // A failed spawn returns a nonzero error number and cuts the test short before waitpid.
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
