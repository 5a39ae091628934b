// Exporting a model at the format's capacity (2,048 vertices and triangles,
// every bone carrying part of it) over a long pose file. The peak resident
// memory is reported too: it must not grow with the number of poses.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ExportHarness.h"
#include "SkeletonInScene.h"
#include "flexmodel/PoseFile.h"
#include "kit/C3dScene.h"

namespace {

void ExportAtCapacity(benchmark::State& state, int poses)
{
    std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("vardelin-export-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);

    C3dScene scene;
    auto model = std::make_unique<SkeletonModel>();
    ExportOwnerForTests owner(*model);
    model->owner = &owner;
    model->SetReferenceFrame(&scene);
    model->BuildSkeleton();
    HangSkeleton(*model, scene);
    BuildRingModel(*model, &scene, 2048);

    std::vector<PoseRecord> records;
    for (int i = 0; i < poses; ++i) {
        PoseRecord pose = model->workPose;
        pose.SetName("walk" + std::to_string(i % 1000));
        for (int b = 0; b < kBoneCount; ++b)
            pose.boneAngles[b][2] += 0.001 * ((i * 7 + b) % 100);
        records.push_back(pose);
    }
    std::string posePath = (directory / "poses.spz").string();
    std::vector<std::uint8_t> bytes = EncodePoseFile(records);
    std::ofstream(posePath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    records.clear();
    records.shrink_to_fit();
    bytes.clear();
    bytes.shrink_to_fit();

    ExportSettings settings;
    settings.startupDirectory = directory.string() + "/";
    for (auto _ : state) {
        owner.host.saveFileAnswers.push_back((directory / "out.fm").string());
        FlexExporter exporter(*model, owner, settings);
        exporter.Export(&posePath);
    }
    if (!owner.host.messages.empty())
        state.SkipWithError(owner.host.messages.front().c_str());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
    std::filesystem::remove_all(directory);
}
// 1,000 poses for the time; 10 poses beside it show the memory does not grow
// with the number of poses (run each alone to compare their peaks).
void Export1000(benchmark::State& state)
{
    ExportAtCapacity(state, 1000);
}
BENCHMARK(Export1000)->Unit(benchmark::kMillisecond);

void Export10(benchmark::State& state)
{
    ExportAtCapacity(state, 10);
}
BENCHMARK(Export10)->Unit(benchmark::kMillisecond);

}  // namespace
