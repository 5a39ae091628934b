// The closed-sub-mesh pass on 2,048 triangles in 40 closed pieces that all
// sit in one group: 40 floods and 40 new groups.

#include <benchmark/benchmark.h>

#include <memory>

#include "CharacterFixture.h"
#include "LiteralSubMeshGroups.h"
#include "groups/SubMeshGroups.h"

namespace {

// Times two passes that split a group into its closed pieces, the literal one and
// CreateSubMeshGroups, on equal input. FortyPieces builds the mesh once, RunSubMeshGroups gives
// each iteration its own copy, and the two benchmarks differ only in the pass they hand over.
std::unique_ptr<ModelMesh> FortyPieces()
{
    auto mesh = std::make_unique<ModelMesh>();
    for (int i = 0; i < 40; ++i) {
        // 32 tubes of 48 triangles and 8 of 64: 2,048 in all.
        Vec3d from(3.0 * (i % 8), 3.0 * (i / 8), 0), to = from + Vec3d(0, 0, 5);
        characterfixture::AddTube(*mesh, from, to, 1.0, 8, i < 32 ? 2 : 3);
    }
    TriangleSet all;
    all.SetRange(0, mesh->triangleCount);
    mesh->AddGroup("body", &all);
    return mesh;
}

template <typename Pass>
void RunSubMeshGroups(benchmark::State& state, Pass pass)
{
    const std::unique_ptr<ModelMesh> source = FortyPieces();
    // The callbacks answer yes and drop the text, so no question holds up the loop.
    auto yes = [](const std::string&) { return true; };
    auto quiet = [](const std::string&) {};
    for (auto _ : state) {
        state.PauseTiming();
        // A pass adds groups to the mesh it is given, so a second run on the same copy would not
        // start from the single group. Copying and freeing stay outside the clock.
        auto mesh = std::make_unique<ModelMesh>(*source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pass(*mesh, yes, quiet));
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = source->triangleCount;
}

void SubMeshGroups_Literal(benchmark::State& state)
{
    RunSubMeshGroups(state, LiteralCreateSubMeshGroups);
}
BENCHMARK(SubMeshGroups_Literal)->Unit(benchmark::kMillisecond);

void SubMeshGroups(benchmark::State& state)
{
    RunSubMeshGroups(state, CreateSubMeshGroups);
}
BENCHMARK(SubMeshGroups)->Unit(benchmark::kMillisecond);

}  // namespace
