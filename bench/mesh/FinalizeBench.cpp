#include <benchmark/benchmark.h>

#include <memory>

#include "MeshFixtures.h"
#include "mesh/ModelMesh.h"

// Finalize of a closed 2048-triangle mesh whose winding is scrambled: the full
// ray sweep from the viewpoints. Each iteration finalizes a fresh copy; only
// Finalize itself is timed.
static void BM_FinalizeScrambledSphere(benchmark::State& state)
{
    const std::unique_ptr<ModelMesh> source = meshfixtures::MakeClosedSphere(true);
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<ModelMesh>(*source);
        state.ResumeTiming();
        mesh->Finalize();
        benchmark::DoNotOptimize(mesh->faces);
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FinalizeScrambledSphere)->Unit(benchmark::kMillisecond);
