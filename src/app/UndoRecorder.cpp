/*
 * Turns commands and drags into history steps by comparing the work captured before and after.
 * Commands nest through depth_, a drag stays open from MotionMoves to MotionStops, and both finish
 * in Record; Walk closes an open drag, then restores one side of a step.
 */
#include "app/UndoRecorder.h"

UndoRecorder::UndoRecorder(CMainFrame& frame) : frame_(frame) {}

WorkPieces UndoRecorder::Capture()
{
    WorkPieces pieces = CaptureWork(frame_);
    for (int k = 0; k < kWorkKindCount; ++k)
        if (last_[k] && last_[k]->SameAs(*pieces[k]))
            pieces[k] = last_[k];
    last_ = pieces;
    return pieces;
}

bool UndoRecorder::Record(const std::string& name, const WorkPieces& before)
{
    const WorkPieces after = Capture();
    UndoStep step;
    step.name = name;
    step.before.assign(before.begin(), before.end());
    step.after.assign(after.begin(), after.end());
    return history_.Record(std::move(step));
}

void UndoRecorder::Begin(const std::string& name)
{
    if (depth_++ > 0)
        return;
    // An open drag is recorded first, so its changes stay out of this command's step.
    MotionStops();
    EndBurst();
    name_ = name;
    before_ = Capture();
}

void UndoRecorder::End()
{
    if (depth_ == 0 || --depth_ > 0)
        return;
    Record(name_, before_);
    before_ = {};
}

void UndoRecorder::MotionMoves(const C3dFrame* target, const std::string& name)
{
    if (motionOpen_ || depth_ > 0)
        return;
    // The same target moved again straight after its last drag: the drag's
    // step is taken out and recorded again, whole, when this move stops.
    const bool continues = target == motionTarget_ && history_.RecordedCount() == motionRecorded_ &&
                           !history_.CanRedo() && history_.DropLast();
    // DropLast stands last in the test because it alters the history. When it succeeds,
    // motionBefore_ still holds the work from before the first drag.
    if (!continues)
        motionBefore_ = Capture();
    motionOpen_ = true;
    motionTarget_ = target;
    motionName_ = name;
}

void UndoRecorder::MotionStops()
{
    if (!motionOpen_)
        return;
    motionOpen_ = false;
    // A joined drag that ends where it began records nothing, though its old step is already gone.
    // The count then still equals motionRecorded_, and without EndBurst the next move would drop
    // an unrelated step.
    if (Record(motionName_, motionBefore_))
        motionRecorded_ = history_.RecordedCount();
    else
        EndBurst();
}

void UndoRecorder::Restore(const std::vector<WorkPiecePtr>& pieces)
{
    // last_ then takes the restored pieces, so the next capture shares them instead of keeping
    // equal copies.
    RestoreWork(frame_, pieces);
    for (const WorkPiecePtr& piece : pieces)
        last_[static_cast<std::size_t>(piece->Kind())] = piece;
}

bool UndoRecorder::Undo()
{
    return Walk(true);
}

bool UndoRecorder::Redo()
{
    return Walk(false);
}

bool UndoRecorder::Walk(bool back)
{
    if (depth_ > 0)
        return false;
    // A drag still open is a step of its own before anything is taken back.
    MotionStops();
    EndBurst();
    const UndoStep* step = back ? history_.Undo() : history_.Redo();
    if (!step)
        return false;
    Restore(back ? step->before : step->after);
    return true;
}

std::string UndoRecorder::NextUndoName() const
{
    if (motionOpen_)
        return motionName_;
    const UndoStep* step = history_.NextUndo();
    return step ? step->name : std::string();
}

std::string UndoRecorder::NextRedoName() const
{
    if (motionOpen_)
        return {};
    const UndoStep* step = history_.NextRedo();
    return step ? step->name : std::string();
}
