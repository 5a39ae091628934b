#include <benchmark/benchmark.h>

#include <memory>

#include "LiteralFinalize.h"
#include "MeshFixtures.h"
#include "mesh/ModelMesh.h"

namespace {

// Finalize of a closed 2048-triangle mesh whose winding is scrambled: the full
// ray sweep from the viewpoints. Each iteration finalizes a fresh copy; only
// Finalize itself is timed.
template <typename Run>
void FinalizeScrambledSphere(benchmark::State& state, Run run)
{
    const std::unique_ptr<ModelMesh> source = meshfixtures::MakeClosedSphere(true);
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<ModelMesh>(*source);
        state.ResumeTiming();
        run(*mesh);
        benchmark::DoNotOptimize(mesh->faces);
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
}

void Finalize_Literal(benchmark::State& state)
{
    FinalizeScrambledSphere(state, [](ModelMesh& mesh) { LiteralFinalize(mesh); });
}

void Finalize(benchmark::State& state)
{
    FinalizeScrambledSphere(state, [](ModelMesh& mesh) { mesh.Finalize(); });
}

}  // namespace

BENCHMARK(Finalize_Literal)->Unit(benchmark::kMillisecond);
BENCHMARK(Finalize)->Unit(benchmark::kMillisecond);
