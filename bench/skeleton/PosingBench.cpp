// Applying and capturing a pose of the whole skeleton: the exporter's per-frame
// work before the mesh is quantised.

#include <benchmark/benchmark.h>

#include <memory>

#include "SkeletonInScene.h"
#include "kit/C3dScene.h"
#include "skeleton/SkeletonModel.h"

namespace {

struct BuiltSkeleton {
    C3dScene scene;
    std::unique_ptr<SkeletonModel> model = std::make_unique<SkeletonModel>();

    BuiltSkeleton()
    {
        model->SetReferenceFrame(&scene);
        model->BuildSkeleton();
        HangSkeleton(*model, scene);
    }
};

void BM_ApplyAndCapturePose(benchmark::State& state)
{
    BuiltSkeleton built;
    PoseRecord bent = built.model->workPose;
    for (int b = 0; b < kBoneCount; ++b)
        bent.boneAngles[b][0] += 0.1 * b;
    PoseRecord captured;
    for (auto _ : state) {
        built.model->ApplyPose(bent);
        built.model->CapturePose(captured, 0);
        benchmark::DoNotOptimize(captured);
    }
}
BENCHMARK(BM_ApplyAndCapturePose)->Unit(benchmark::kMicrosecond);

}  // namespace
