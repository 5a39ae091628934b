#pragma once
// The history of the steps that changed the work, for Edit > Undo and Redo.
//
// A step keeps the pieces of the work it changed (the skeleton, the bindings,
// the groups, ...) as they stood before and after it. Pieces are immutable and
// shared: when nothing touched a piece between two steps, the "after" of the
// first is the "before" of the second, so it is held once. Undoing a step puts
// its "before" pieces back, redoing it its "after" pieces; which piece is which
// part of the work is the caller's business (WorkPiece::Kind).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// One part of the work as it stood at some moment.
class WorkPiece {
public:
    virtual ~WorkPiece() = default;
    // Which part of the work this is; a step holds at most one of each kind.
    virtual int Kind() const = 0;
    // The memory it holds, for the history's limit.
    virtual std::size_t Bytes() const = 0;
    // Whether `other` (of the same kind) holds the same state.
    virtual bool SameAs(const WorkPiece& other) const = 0;
};

using WorkPiecePtr = std::shared_ptr<const WorkPiece>;

struct UndoStep {
    std::string name;  // what the menu names: "Guess Bindings", "Move Joint", ...
    // Of each kind the step changed, the piece before and the piece after it,
    // in the same order.
    std::vector<WorkPiecePtr> before;
    std::vector<WorkPiecePtr> after;
};

class UndoHistory {
public:
    // At least `minSteps` steps are kept, whatever they hold; older ones go once
    // there are more than `maxSteps` or the pieces held pass `maxBytes`.
    UndoHistory(std::size_t minSteps, std::size_t maxSteps, std::size_t maxBytes);

    // Records a step that has just been done: the steps undone before it can
    // no longer be redone. A step whose pieces are all the same before and
    // after changed nothing and is not recorded (false).
    bool Record(UndoStep step);

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // The step Undo and Redo would take back or do again; null when none.
    const UndoStep* NextUndo() const { return CanUndo() ? &steps_[done_ - 1] : nullptr; }
    const UndoStep* NextRedo() const { return CanRedo() ? &steps_[done_] : nullptr; }

    // Moves back over the last step done and returns it (its `before` pieces
    // are the work to restore); null when there is none.
    const UndoStep* Undo();
    // Moves forward over the next step undone and returns it (its `after`
    // pieces are the work to restore); null when there is none.
    const UndoStep* Redo();

    // Removes the newest step when it is the last one done (nothing undone
    // after it), so that an action that goes on can record itself again as
    // one step; false when there is no such step.
    bool DropLast();
    // How many steps were ever recorded: tells whether the newest step is
    // still the one a caller recorded.
    std::uint64_t RecordedCount() const { return recorded_; }

    std::size_t StepCount() const { return steps_.size(); }
    // The memory the history holds, each shared piece counted once.
    std::size_t Bytes() const;
    void Clear();

private:
    void DropOldest();

    std::size_t minSteps_;
    std::size_t maxSteps_;
    std::size_t maxBytes_;
    std::deque<UndoStep> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are done, the rest undone
    std::uint64_t recorded_ = 0;
};
