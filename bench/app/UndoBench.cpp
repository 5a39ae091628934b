// Undo and redo at capacity: a character of 2,048 vertices and triangles,
// rigged (every bone bound, body parts made), then Guess Bindings or a
// whole-model turn taken back and done again. Also the memory the history
// holds for 100 turns.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "HumanoidFamily.h"
#include "ScriptedFrameHost.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "mesh/ModelObjText.h"
#include "platform/MemoryProfileStore.h"

namespace {

// A frame with the capacity character opened and rigged, in a directory of
// its own (the start-up directory's log goes there).
class RiggedFrame {
public:
    RiggedFrame()
        : directory_(std::filesystem::temp_directory_path() / ("vardelin-undo-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(directory_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
        const std::vector<std::uint8_t> obj = ModelObjText(*humanoidfamily::BuildAtCapacity());
        std::ofstream(directory_ / "capacity.obj", std::ios::binary)
            .write(reinterpret_cast<const char*>(obj.data()), static_cast<std::streamsize>(obj.size()));
        frame = std::make_unique<CMainFrame>(host, profile);
        frame->PreCreateWindow();
        frame->OnCreate();
        host.openFileAnswers.push_back((directory_ / "capacity.obj").string());
        frame->OnCommand(ID_FILE_OPEN);
        frame->OnCommand(ID_SKELETON_FIT_TO_MODEL);
        TriangleSet all;
        all.SetRange(0, frame->model.importedModel.mesh.triangleCount);
        frame->SetTempGroup(all);
        frame->OnCommand(ID_SKELETON_GUESS_BINDINGS);
        frame->OnCommand(ID_SKELETON_BIND_REMAINING);
        frame->OnCommand(ID_MODEL_MAKE_POSEABLE);
    }

    ~RiggedFrame()
    {
        frame.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }

    ScriptedFrameHost host;
    MemoryProfileStore profile;
    std::unique_ptr<CMainFrame> frame;

private:
    std::filesystem::path directory_;
    std::filesystem::path previous_;
};

// One iteration: the step undone, then done again.
void UndoRedo(benchmark::State& state, int command, const std::string& step)
{
    RiggedFrame rigged;
    CMainFrame& frame = *rigged.frame;
    frame.OnCommand(command);
    if (frame.UndoSteps().NextUndoName() != step || frame.model.generatedModel.Shape() == nullptr)
        state.SkipWithError("the frame is not rigged, or the command made no step");
    for (auto _ : state) {
        frame.OnCommand(ID_EDIT_UNDO);
        frame.OnCommand(ID_EDIT_REDO);
    }
    state.counters["vertices"] = frame.model.importedModel.mesh.vertexCount;
}

void UndoRedoGuessBindings(benchmark::State& state)
{
    UndoRedo(state, ID_SKELETON_GUESS_BINDINGS, "Guess Bindings");
}
BENCHMARK(UndoRedoGuessBindings)->Unit(benchmark::kMillisecond);

void UndoRedoRotateX(benchmark::State& state)
{
    UndoRedo(state, ID_MODEL_ROTATE_X, "Rotate X");
}
BENCHMARK(UndoRedoRotateX)->Unit(benchmark::kMillisecond);

// 100 turns of the whole model: the history's memory, and the time of a
// command with its step recorded.
void HundredTurns(benchmark::State& state)
{
    RiggedFrame rigged;
    CMainFrame& frame = *rigged.frame;
    for (auto _ : state)
        for (int k = 0; k < 100; ++k)
            frame.OnCommand(k % 2 ? ID_MODEL_ROTATE_X : ID_MODEL_ROTATE_Y);
    state.counters["history_MB"] = frame.UndoSteps().History().Bytes() / 1048576.0;
    state.counters["steps"] = static_cast<double>(frame.UndoSteps().History().StepCount());
}
BENCHMARK(HundredTurns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
