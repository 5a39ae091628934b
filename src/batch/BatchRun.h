#pragma once
// Runs the steps of a vardelin-batch command line on a main frame of its own:
// the frame is started as the tool starts (settings from an empty in-memory
// profile, so a run never reads or changes a user's settings; "default.spz"
// from the start-up directory), then each step runs the tool's command
// through the command table with the host answering its dialogs.

#include "batch/BatchHost.h"
#include "batch/BatchOptions.h"

// Exit status of a run.
enum BatchExit : int {
    kBatchOk = 0,
    kBatchFailed = 1,    // a message box, or a command that could not run
    kBatchBadUsage = 2,  // bad arguments, or a question the arguments did not answer
};

int RunBatch(const BatchOptions& options, BatchHost& host);

// The number of poses a pose file holds, as the export reads it; 0 when it
// cannot be read or is not a valid pose file.
int PoseFileCount(const std::string& path);
