/*
 * Keeps done and undone steps in one deque, with done_ as the border between them. Record cuts off
 * the undone tail, appends the new step and trims from the front; Undo and Redo only shift the
 * border and return the step, leaving its pieces for the caller to restore.
 */
#include "app/UndoHistory.h"

#include <unordered_set>
#include <utility>

UndoHistory::UndoHistory(std::size_t minSteps, std::size_t maxSteps, std::size_t maxBytes)
    : minSteps_(minSteps), maxSteps_(maxSteps < minSteps ? minSteps : maxSteps), maxBytes_(maxBytes)
{
}

bool UndoHistory::Record(UndoStep step)
{
    // Keep only the pieces that did change.
    UndoStep changed;
    changed.name = std::move(step.name);
    for (std::size_t k = 0; k < step.before.size() && k < step.after.size(); ++k) {
        const WorkPiecePtr& before = step.before[k];
        const WorkPiecePtr& after = step.after[k];
        // Equal pointers settle shared pieces cheaply; SameAs compares content only for distinct
        // ones.
        if (!before || !after || before == after || before->SameAs(*after))
            continue;
        changed.before.push_back(before);
        changed.after.push_back(after);
    }
    if (changed.before.empty())
        return false;
    // With 5 steps and done_ at 3, indices 3 and 4 go, the new step lands at 3 and done_ becomes
    // 4.
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
    steps_.push_back(std::move(changed));
    done_ = steps_.size();
    ++recorded_;
    // minSteps_ wins over both limits. Bytes() walks the whole history, so it is asked only when
    // the count is within maxSteps_.
    while (steps_.size() > minSteps_ && (steps_.size() > maxSteps_ || Bytes() > maxBytes_))
        DropOldest();
    return true;
}

const UndoStep* UndoHistory::Undo()
{
    if (!CanUndo())
        return nullptr;
    return &steps_[--done_];
}

const UndoStep* UndoHistory::Redo()
{
    if (!CanRedo())
        return nullptr;
    return &steps_[done_++];
}

bool UndoHistory::DropLast()
{
    if (done_ == 0 || done_ != steps_.size())
        return false;
    steps_.pop_back();
    --done_;
    return true;
}

std::size_t UndoHistory::Bytes() const
{
    std::unordered_set<const WorkPiece*> counted;
    std::size_t bytes = 0;
    for (const UndoStep& step : steps_)
        for (const auto* pieces : {&step.before, &step.after})
            for (const WorkPiecePtr& piece : *pieces)
                if (counted.insert(piece.get()).second)
                    bytes += piece->Bytes();
    return bytes;
}

void UndoHistory::Clear()
{
    steps_.clear();
    done_ = 0;
}

void UndoHistory::DropOldest()
{
    steps_.pop_front();
    if (done_ > 0)
        --done_;
}
