// Converting Debian's copy of CMU capture 01_01 (2,752 frames, 31 joints):
// the whole program as a process, the conversion in-process, and its parts.
//
//   mocap_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bvh2spz/BvhConversion.h"
#include "mocap/BvhFile.h"
#include "mocap/JointMap.h"
#include "mocap/Retarget.h"

namespace {

// Measures one conversion at three depths: as a child process, through ConvertBvhToPoseFile in
// this process, and as reading and retargeting alone. The benchmarks each ask HaveCapture first
// and return at once when the capture is absent. The two that write share the path from ScratchSpz
// and delete the file after their loop. Their argument, 4 or 1, is the step handed to the
// converter.
const char* const kCapture = "/usr/share/assimp/models/BVH/01_01.bvh";

std::string ScratchSpz()
{
    return (std::filesystem::temp_directory_path() / ("mocap-bench-" + std::to_string(::getpid()) + ".spz"))
        .string();
}

// A false result has already marked the benchmark as skipped; the caller still has to return by
// itself.
bool HaveCapture(benchmark::State& state)
{
    if (std::filesystem::exists(kCapture))
        return true;
    state.SkipWithError("01_01.bvh is missing (Debian package assimp-testmodels)");
    return false;
}

// Runs bvh2spz with its output thrown away; its exit status, or -1.
int RunProgram(std::vector<std::string> args)
{
    // execv wants writable pointers, so they point into args, taken by value to leave the caller's
    // strings alone.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips the exit handlers and buffered output copied
    // from the parent. Status 120 means the redirection failed, 121 that the program could not be
    // started.
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0)
            ::_exit(120);
        ::execv(args[0].c_str(), argv.data());
        ::_exit(121);
    }
    int status = 0;
    // A failed fork never reaches waitpid, and a child ended by a signal has no exit status; both
    // give -1.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// bvh2spz --step N 01_01.bvh out.spz, start to exit.
void WholeProcess(benchmark::State& state)
{
    if (!HaveCapture(state))
        return;
    const std::string out = ScratchSpz();
    const std::vector<std::string> args = {BVH2SPZ_PATH, "--step", std::to_string(state.range(0)), kCapture, out};
    for (auto _ : state)
        if (RunProgram(args) != 0)
            state.SkipWithError("bvh2spz failed");
    std::filesystem::remove(out);
}
// The work is done in a child, whose processor time is not counted for this process, so wall time
// is used.
BENCHMARK(WholeProcess)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same conversion in-process: read, retarget, write.
void InProcess(benchmark::State& state)
{
    if (!HaveCapture(state))
        return;
    BvhConversionOptions options;
    options.input = kCapture;
    options.output = ScratchSpz();
    options.step = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BvhConversionReport report;
        std::string error;
        if (!ConvertBvhToPoseFile(options, report, error))
            state.SkipWithError(error.c_str());
    }
    std::filesystem::remove(options.output);
}
BENCHMARK(InProcess)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);

void ReadCapture(benchmark::State& state)
{
    if (!HaveCapture(state))
        return;
    for (auto _ : state) {
        BvhFile bvh;
        BvhError error;
        if (!ReadBvhFile(kCapture, bvh, error))
            state.SkipWithError(error.message.c_str());
        benchmark::DoNotOptimize(bvh.values.data());
    }
}
BENCHMARK(ReadCapture)->Unit(benchmark::kMillisecond);

// Forward kinematics and retargeting of every frame, no file work.
void RetargetEveryFrame(benchmark::State& state)
{
    if (!HaveCapture(state))
        return;
    BvhFile bvh;
    BvhError bvhError;
    JointMap map;
    std::string error;
    Retargeter retargeter;
    // The order matters: the joint map is detected from the capture just read, and Prepare needs
    // both.
    if (!ReadBvhFile(kCapture, bvh, bvhError) || !DetectJointMap(bvh, map, error) ||
        !retargeter.Prepare(bvh, map, {}, error)) {
        state.SkipWithError("cannot prepare the capture");
        return;
    }
    PoseRecord record;
    for (auto _ : state)
        for (int f = 0; f < bvh.frameCount; ++f) {
            retargeter.MakeRecord(f, record);
            benchmark::DoNotOptimize(record.boneAngles[0][0]);
        }
    // Counts frames, so the rate reads as frames per second: 10 iterations over 2,752 frames are
    // 27,520 items.
    state.SetItemsProcessed(state.iterations() * bvh.frameCount);
}
BENCHMARK(RetargetEveryFrame)->Unit(benchmark::kMillisecond);

}  // namespace
