#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/UndoHistory.h"

namespace {

// A piece of some kind holding one number, `bytes` large.
class NumberPiece : public WorkPiece {
public:
    NumberPiece(int kind, int value, std::size_t bytes = 100) : kind_(kind), value_(value), bytes_(bytes) {}
    int Kind() const override { return kind_; }
    std::size_t Bytes() const override { return bytes_; }
    bool SameAs(const WorkPiece& other) const override
    {
        return value_ == static_cast<const NumberPiece&>(other).value_;
    }
    int Value() const { return value_; }

private:
    int kind_;
    int value_;
    std::size_t bytes_;
};

WorkPiecePtr Piece(int kind, int value, std::size_t bytes = 100)
{
    return std::make_shared<NumberPiece>(kind, value, bytes);
}

int ValueOf(const WorkPiecePtr& piece)
{
    return static_cast<const NumberPiece&>(*piece).Value();
}

// The work is a counter (kind 0) and a label (kind 1); each step sets one.
struct Work {
    WorkPiecePtr counter = Piece(0, 0);
    WorkPiecePtr label = Piece(1, 0);
};

bool Step(UndoHistory& history, Work& work, const std::string& name, int counter, int label)
{
    UndoStep step{name, {work.counter, work.label}, {}};
    if (counter != ValueOf(work.counter))
        work.counter = Piece(0, counter);
    if (label != ValueOf(work.label))
        work.label = Piece(1, label);
    step.after = {work.counter, work.label};
    return history.Record(std::move(step));
}

void Restore(Work& work, const std::vector<WorkPiecePtr>& pieces)
{
    for (const WorkPiecePtr& piece : pieces)
        (piece->Kind() == 0 ? work.counter : work.label) = piece;
}

}  // namespace

TEST(UndoHistory, UndoAndRedoWalkTheStepsAndANewStepEndsTheRedos)
{
    UndoHistory history(100, 200, 100 << 20);
    Work work;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    ASSERT_TRUE(Step(history, work, "Count", 1, 0));
    ASSERT_TRUE(Step(history, work, "Label", 1, 7));
    ASSERT_TRUE(Step(history, work, "Both", 2, 8));
    EXPECT_EQ(history.NextUndo()->name, "Both");

    // Only the pieces a step changed are kept: "Label" holds the label alone.
    const UndoStep* both = history.Undo();
    ASSERT_NE(both, nullptr);
    Restore(work, both->before);
    EXPECT_EQ(ValueOf(work.counter), 1);
    EXPECT_EQ(ValueOf(work.label), 7);
    const UndoStep* label = history.Undo();
    EXPECT_EQ(label->before.size(), 1u);
    Restore(work, label->before);
    EXPECT_EQ(ValueOf(work.label), 0);
    EXPECT_EQ(history.NextUndo()->name, "Count");
    EXPECT_EQ(history.NextRedo()->name, "Label");

    const UndoStep* again = history.Redo();
    Restore(work, again->after);
    EXPECT_EQ(ValueOf(work.label), 7);
    EXPECT_EQ(history.NextRedo()->name, "Both");

    // A new step after an undo: "Both" can no longer be redone.
    ASSERT_TRUE(Step(history, work, "Other", 5, 7));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.StepCount(), 3u);
    while (history.CanUndo())
        Restore(work, history.Undo()->before);
    EXPECT_EQ(ValueOf(work.counter), 0);
    EXPECT_EQ(ValueOf(work.label), 0);
    EXPECT_EQ(history.Undo(), nullptr);
}

TEST(UndoHistory, AStepThatChangedNothingIsNotRecorded)
{
    UndoHistory history(100, 200, 100 << 20);
    Work work;
    // A cancelled dialog: the same pieces, or equal new ones.
    EXPECT_FALSE(Step(history, work, "Nothing", 0, 0));
    EXPECT_FALSE(history.Record({"Equal copies", {work.counter}, {Piece(0, 0)}}));
    EXPECT_FALSE(history.CanUndo());
}

TEST(UndoHistory, OldStepsGoPastTheLimitsButTheLeastAreKept)
{
    Work work;
    // By count.
    UndoHistory counted(3, 5, 100 << 20);
    for (int n = 1; n <= 8; ++n)
        Step(counted, work, "Step " + std::to_string(n), n, 0);
    EXPECT_EQ(counted.StepCount(), 5u);
    int undone = 0;
    while (counted.CanUndo())
        counted.Undo(), ++undone;
    EXPECT_EQ(undone, 5);
    EXPECT_EQ(counted.NextRedo()->name, "Step 4");

    // By memory: a piece shared by two neighbouring steps is counted once.
    Work small;
    UndoHistory sized(2, 100, 1000);
    Step(sized, small, "A", 1, 0);  // pieces 0 -> 1
    Step(sized, small, "B", 2, 0);  // 1 -> 2: piece 1 shared
    EXPECT_EQ(sized.Bytes(), 300u);
    for (int n = 3; n <= 12; ++n)
        Step(sized, small, "S", n, 0);
    EXPECT_LE(sized.Bytes(), 1000u);
    EXPECT_EQ(sized.StepCount(), 9u);  // 9 steps hold 10 pieces of 100 bytes

    // The least number of steps stays, however large.
    UndoHistory least(2, 100, 10);
    Work big;
    big.counter = Piece(0, 0, 5000);
    for (int n = 1; n <= 4; ++n) {
        UndoStep step{"Big", {big.counter}, {}};
        big.counter = Piece(0, n, 5000);
        step.after = {big.counter};
        least.Record(std::move(step));
    }
    EXPECT_EQ(least.StepCount(), 2u);
}
