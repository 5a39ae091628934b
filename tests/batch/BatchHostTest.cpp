// The batch host: what reaches standard output and standard error, on a
// terminal and off it, and how dialogs are answered from the arguments.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "batch/BatchHost.h"

namespace {

// A host writing into two memory streams.
class CapturedHost {
public:
    // open_memstream() keeps the addresses of the text pointer and the size and updates both on a
    // flush or close, so this object must stay where it is while the streams are open.
    explicit CapturedHost(bool terminal)
    {
        out_ = open_memstream(&outText_, &outSize_);
        err_ = open_memstream(&errText_, &errSize_);
        host = std::make_unique<BatchHost>(out_, err_, terminal);
    }
    // Closing comes first because it writes the last text and settles the buffers, which the
    // caller then has to free. `host` is destroyed only after this body, so its destructor must
    // not write to the streams.
    ~CapturedHost()
    {
        std::fclose(out_);
        std::fclose(err_);
        std::free(outText_);
        std::free(errText_);
    }

    std::string Out()
    {
        // The pointer and the size are valid only after a flush, and later writes may move the
        // buffer, hence the copy.
        std::fflush(out_);
        return std::string(outText_, outSize_);
    }
    std::string Err()
    {
        std::fflush(err_);
        return std::string(errText_, errSize_);
    }

    std::unique_ptr<BatchHost> host;

private:
    std::FILE* out_ = nullptr;
    std::FILE* err_ = nullptr;
    char* outText_ = nullptr;
    char* errText_ = nullptr;
    std::size_t outSize_ = 0;
    std::size_t errSize_ = 0;
};

TEST(BatchHost, OffATerminalEveryStatusLineIsPrinted)
{
    CapturedHost c(false);
    c.host->SetStatusText("Opened: a.obj");
    c.host->SetStatusText("Checking for neighbors of 'head'...");
    // This text already ends in a newline; the expected output shows that no second one is added.
    c.host->SetStatusText("Reading motion capture data (m.spz)...\n");
    c.host->ExpectFrames(2);
    c.host->SetStatusText("Processing frame 'walk1'...");
    c.host->SetStatusText("Processing frame 'walk2'...");
    c.host->SetStatusText("All frames processed.");
    EXPECT_EQ(c.Out(),
              "Opened: a.obj\n"
              "Checking for neighbors of 'head'...\n"
              "Reading motion capture data (m.spz)...\n"
              "Processing frame 'walk1'...\n"
              "Processing frame 'walk2'...\n"
              "All frames processed.\n");
    EXPECT_EQ(c.host->LastStatus(), "All frames processed.");
    EXPECT_EQ(c.Err(), "");
}

TEST(BatchHost, OnATerminalProgressLinesAreOverwrittenAndFramesDrawAsABar)
{
    CapturedHost c(true);
    c.host->SetStatusText("Checking for neighbors of 'head'...");
    c.host->SetStatusText("Ready.");
    c.host->ExpectFrames(2);
    c.host->SetStatusText("Processing frame 'walk1'...");
    c.host->SetStatusText("Processing frame 'walk2'...");
    c.host->SetStatusText("All frames processed.");
    // Carriage return, then the terminal sequence that clears to the end of the line, so a shorter
    // text leaves nothing of a longer one behind.
    const std::string erase = "\r\033[K";
    // A progress line gets no newline, so the next text can overwrite it. The bar has 30 cells:
    // frame 1 of 2 fills 15, frame 2 fills all 30 and ends the line, which is why the last text
    // needs no erase sequence.
    EXPECT_EQ(c.Out(), erase + "Checking for neighbors of 'head'..." + erase + "Ready.\n" +
                           erase + "Exporting [###############---------------] 1/2 walk1" +
                           erase + "Exporting [##############################] 2/2 walk2\n"
                           "All frames processed.\n");
}

TEST(BatchHost, MessageBoxesGoToStandardErrorAndQuestionsTakeTheCurrentAnswer)
{
    CapturedHost c(false);
    // The answer is no until SetYesNo() changes it, and asking does not use it up.
    EXPECT_FALSE(c.host->AskYesNo("OK to overwrite 'a'?"));
    c.host->SetYesNo(true);
    EXPECT_TRUE(c.host->AskYesNo("OK to overwrite 'b'?"));
    // Questions do not count as messages; only ShowMessage() sets this flag.
    EXPECT_FALSE(c.host->MessageShown());
    c.host->ShowMessage("Unable to load object.");
    EXPECT_TRUE(c.host->MessageShown());
    EXPECT_EQ(c.Out(), "question: OK to overwrite 'a'? -> no\nquestion: OK to overwrite 'b'? -> yes\n");
    EXPECT_EQ(c.Err(), "vardelin-batch: Unable to load object.\n");
}

TEST(BatchHost, DialogsTakeTheStepsAnswersOnce)
{
    CapturedHost c(false);
    c.host->BeginStep("--load-pose");
    c.host->AnswerOpenFile("m.spz");
    c.host->AnswerFrameName("walk2");
    EXPECT_EQ(c.host->AskOpenFile({".spz", "", "", true}), "m.spz");
    EXPECT_EQ(c.host->AskFrameName({"walk1", "walk2"}), "walk2");
    EXPECT_FALSE(c.host->Unanswered());

    // An answer is used once, and a new step starts without any.
    EXPECT_EQ(c.host->AskFrameName({"walk1", "walk2"}), std::nullopt);
    EXPECT_TRUE(c.host->Unanswered());
    // The save file answered for this step is never asked for. BeginStep() must drop it, or the
    // next step would write to the wrong file.
    c.host->BeginStep("--save-pose");
    c.host->AnswerSaveFile("p.spz");
    c.host->BeginStep("--save-bones");
    EXPECT_EQ(c.host->AskSaveFile({".bnz", "", "", true}), std::nullopt);
    EXPECT_EQ(c.host->AskGroupName(), std::nullopt);

    EXPECT_EQ(c.Err(),
              "vardelin-batch: --load-pose: the command asks for a frame name; give one with --pose NAME "
              "(the file holds: walk1, walk2)\n"
              "vardelin-batch: --save-bones: the command asks for a file to save (.bnz)\n"
              "vardelin-batch: --save-bones: the command asks for a group name, which no option answers\n");
    // A missing answer is reported on standard error but is tracked by Unanswered(), apart from
    // real message boxes.
    EXPECT_FALSE(c.host->MessageShown());
}

}  // namespace
