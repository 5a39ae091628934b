#pragma once
// Records the frame's commands and drags as undo steps and takes them back.
//
// Each step keeps the pieces of the work (WorkPieces.h) it changed, read
// before and after it. Recording whole pieces rather than writing every
// command as a reversible action keeps the commands as they are: a command
// only has to run inside a step, and anything it changes is undone, however
// it got there. Pieces that did not change are shared with the step before,
// so a step costs only what it changed.

#include <cstdint>
#include <string>

#include "app/UndoHistory.h"
#include "app/WorkPieces.h"

class C3dFrame;
class CMainFrame;

class UndoRecorder {
public:
    // At least this many steps are kept, and more while they fit the memory.
    static constexpr std::size_t kMinSteps = 100;
    static constexpr std::size_t kMaxSteps = 1000;
    static constexpr std::size_t kMaxBytes = std::size_t(96) << 20;

    explicit UndoRecorder(CMainFrame& frame);

    // A command's step: what changes between Begin and End is one step under
    // `name`. Steps begun inside a step belong to the outer one.
    void Begin(const std::string& name);
    void End();

    // A drag: the first move of `target` opens a step, the device's stop
    // closes it. Moves of the same target that follow with nothing else in
    // between (a burst of key presses) join that step.
    void MotionMoves(const C3dFrame* target, const std::string& name);
    void MotionStops();
    // Another selection: the next move opens a step of its own.
    void EndBurst() { motionTarget_ = nullptr; }

    // Take back or do again the next step: false when there is none.
    bool Undo();
    bool Redo();
    // The name of the step Undo or Redo would take; empty when none.
    std::string NextUndoName() const;
    std::string NextRedoName() const;

    const UndoHistory& History() const { return history_; }

private:
    // The work as it stands, sharing the pieces that equal the last ones read.
    WorkPieces Capture();
    bool Record(const std::string& name, const WorkPieces& before);
    void Restore(const std::vector<WorkPiecePtr>& pieces);
    // Undo (back) or Redo.
    bool Walk(bool back);

    CMainFrame& frame_;
    UndoHistory history_{kMinSteps, kMaxSteps, kMaxBytes};
    WorkPieces last_{};
    int depth_ = 0;
    std::string name_;
    WorkPieces before_{};

    bool motionOpen_ = false;
    std::string motionName_;
    WorkPieces motionBefore_{};
    const C3dFrame* motionTarget_ = nullptr;
    // RecordedCount() just after the last drag was recorded: the drag's step
    // is still the newest when it has not changed.
    std::uint64_t motionRecorded_ = 0;
};

// Runs a command as one step: the outermost scope names it.
class WorkStep {
public:
    WorkStep(UndoRecorder& recorder, const std::string& name) : recorder_(recorder) { recorder_.Begin(name); }
    ~WorkStep() { recorder_.End(); }
    WorkStep(const WorkStep&) = delete;
    WorkStep& operator=(const WorkStep&) = delete;

private:
    UndoRecorder& recorder_;
};
