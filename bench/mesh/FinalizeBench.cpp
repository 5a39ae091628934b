#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "LiteralFinalize.h"
#include "MeshFixtures.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

namespace {

// Finalize of copies of `source`: each iteration finalizes a fresh copy; only
// Finalize itself is timed.
template <typename Run>
void FinalizeCopies(benchmark::State& state, const ModelMesh& source, Run run)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<ModelMesh>(source);
        state.ResumeTiming();
        run(*mesh);
        benchmark::DoNotOptimize(mesh->faces);
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
}

// A closed 2048-triangle mesh whose winding is scrambled: the full ray sweep
// from the viewpoints.
void Finalize_Literal(benchmark::State& state)
{
    FinalizeCopies(state, *meshfixtures::MakeClosedSphere(true), [](ModelMesh& mesh) { LiteralFinalize(mesh); });
}

void Finalize(benchmark::State& state)
{
    FinalizeCopies(state, *meshfixtures::MakeClosedSphere(true), [](ModelMesh& mesh) { mesh.Finalize(); });
}

// 2048 triangles that no ray can reach (a corner at infinity in each, or
// corners on a line): they are set aside before the sweep, so this costs
// less than the sweep of the sphere above.
void Finalize_Unreachable(benchmark::State& state, bool onALine)
{
    FinalizeCopies(state, *meshfixtures::MakeUnreachableMesh(onALine), [](ModelMesh& mesh) { mesh.Finalize(); });
}

// The fuzzed 3D Studio file of 768 triangles, most of them on one hub vertex
// and many with corners that are not finite: the read with its Finalize.
void Read3ds_HubVertexAndNonFiniteCorners(benchmark::State& state)
{
    auto mesh = std::make_unique<ModelMesh>();
    std::string reason;
    for (auto _ : state) {
        if (Read3dsFile(*mesh, VARDELIN_FIXTURES_DIR "/fuzz/3ds-hub-vertex-and-non-finite-corners.3ds", &reason) != 0 ||
            mesh->triangleCount != 768) {
            state.SkipWithError(("read failed: " + reason).c_str());
            break;
        }
        benchmark::DoNotOptimize(mesh->faces);
    }
}

}  // namespace

BENCHMARK(Finalize_Literal)->Unit(benchmark::kMillisecond);
BENCHMARK(Finalize)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Finalize_Unreachable, infinite_corners, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Finalize_Unreachable, corners_on_a_line, true)->Unit(benchmark::kMillisecond);
BENCHMARK(Read3ds_HubVertexAndNonFiniteCorners)->Unit(benchmark::kMillisecond);
