#pragma once
// The file stores the frame's commands use; each remembers its last paths for
// the run.

#include "app/CMainFrame.h"
#include "flexmodel/PoseFile.h"
#include "skeleton/BoneLengthFile.h"

class CMainFrame::FileStores {
public:
    PoseFileStore poses;
    BoneLengthFileStore boneLengths;
};
