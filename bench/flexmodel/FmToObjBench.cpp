// Converting a model at the format's capacity: 2,048 vertices, 2,048
// triangles, 16 mesh nodes and 200 frames, one .obj file per node (/p) and the
// point report (/x).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FlexFixture.h"
#include "flexformat/FlexVertexNormals.h"
#include "flexformat/FlexQuantise.h"
#include "fmtoobj/FmToObj.h"

namespace {

namespace fs = std::filesystem;

// Times RunFmToObj on a model made up in memory. CapacityModel lays out the triangles once,
// derives 200 quantised frames from a moving sheet, then shares the triangles out among the mesh
// nodes. The benchmark writes the result as tris.fm in a directory named by the process id and
// moves there before the loop, because the arguments it passes name no file. Making and writing
// the model stay outside the timed loop.
constexpr int kVertices = kFlexMaxVertices;
constexpr int kTriangles = kFlexMaxTriangles;
constexpr int kFrames = 200;

// A wavy 64 x 32 sheet of vertices, moved a little in every frame; triangle t
// belongs to node t mod 16 and is drawn as one three-vertex fan.
flexfixture::Model CapacityModel()
{
    std::vector<FlexTriangle> triangles;
    for (int t = 0; t < kTriangles; ++t) {
        // The remainders wrap corners past the last vertex, so each index stays in range: triangle
        // 2047 takes vertices 2047, 0 and 63.
        int a = t % kVertices;
        triangles.push_back(FlexTriangle{{static_cast<std::int16_t>(a), static_cast<std::int16_t>((a + 1) % kVertices),
                                          static_cast<std::int16_t>((a + 64) % kVertices)},
                                         {}});
    }

    flexfixture::Model model;
    model.triangleCount = kTriangles;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<FlexVec3> positions;
        for (int i = 0; i < kVertices; ++i) {
            // Vertex 130 sits at column 2, row 2. The frame number only shifts the phase of the
            // wave, so heights stay between -4 and 4.
            float u = static_cast<float>(i % 64), v = static_cast<float>(i / 64);
            positions.push_back({u, v, std::sin(u * 0.3f + static_cast<float>(f) * 0.1f) * 4.0f});
        }
        std::string name = "frame" + std::to_string(f);
        QuantisedFrame q = QuantiseFrame(positions, ComputeNormalIndices(positions, triangles), name.c_str());
        std::vector<FlexPointSet> references(kFlexReferenceCount), skeleton(kFlexSkeletonClusterCount);
        // ArmsFrom reads q.frame, so both sets of points must be made before the frame is moved
        // into the model.
        for (int k = 0; k < kFlexReferenceCount; ++k)
            references[k] = flexfixture::ArmsFrom(q.frame, {float(k), 1.0f, 0.0f}, {3, 0, 0}, {0, 4, 0});
        for (int c = 0; c < kFlexSkeletonClusterCount; ++c)
            skeleton[c] = flexfixture::ArmsFrom(q.frame, {float(c), 2.0f, 0.0f}, {3, 0, 0}, {3, 3, 0});
        model.frames.push_back(std::move(q.frame));
        model.references.push_back(references);
        model.skeleton.push_back(skeleton);
    }

    model.nodes.resize(kFlexMeshNodeCount);
    for (int t = 0; t < kTriangles; ++t) {
        flexfixture::Command fan{-3, {}};
        for (int k = 0; k < 3; ++k) {
            int vertex = triangles[static_cast<std::size_t>(t)].vertex[k];
            // Integer division picks the row: vertex 130 gets 2/64 and 2/32, and no coordinate
            // reaches 1.
            fan.vertices.push_back({static_cast<float>(vertex % 64) / 64.0f, static_cast<float>(vertex / 64) / 32.0f,
                                    vertex});
        }
        model.nodes[static_cast<std::size_t>(t % kFlexMeshNodeCount)].push_back(fan);
    }
    return model;
}

void BM_FmToObjAtCapacity(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / ("fmtoobj-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    if (!flexfixture::Build(CapacityModel()).Write(dir / "tris.fm")) {
        state.SkipWithError("cannot write the model file");
        return;
    }
    fs::current_path(dir);
    std::FILE* console = std::fopen("/dev/null", "w");

    std::string args[] = {"fmtoobj", "/p", "/x"};
    // argv points into args, which must outlive the loop; the closing null is not counted in the 3
    // passed.
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
    for (auto _ : state) {
        int exitCode = RunFmToObj(3, argv, console);
        if (exitCode != 0)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(exitCode);
    }

    std::fclose(console);
    // The working directory belongs to the whole process, so it is put back before the scratch
    // directory is removed.
    fs::current_path(previous);
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_FmToObjAtCapacity)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
