// The options and window rectangle kept in the user's profile, the default
// pose read at start-up and at File New, and the files looked up by name in
// the start-up directory.

#include <cstdio>
#include <cstring>

#include "app/CMainFrame.h"
#include "app/MainFrameFiles.h"
#include "platform/FileRead.h"
#include "platform/StartupFile.h"

namespace {

const char* const kSettings = "Settings";
const char* const kWindow = "Settings\\Window";
const char* const kOptions = "Settings\\Options";
const char* const kModel = "Settings\\Model";
const char* const kSkeleton = "Settings\\Skeleton";
// Each node's switch is stored as four bytes.
constexpr std::size_t kActiveNodesSize = 4 * kMeshNodeCount;
constexpr int kFirstWindowWidth = 1024;
constexpr int kFirstWindowHeight = 768;

}  // namespace

// The result tells only whether the default pose was read. The options are loaded in either case,
// and a missing entry takes the default given in its call.
bool CMainFrame::LoadSettings()
{
    controlDevice = profile.GetProfileInt(kSettings, "ControlDevice", 0);
    windowRect.top = profile.GetProfileInt(kWindow, "Top", 50);
    windowRect.left = profile.GetProfileInt(kWindow, "Left", 50);
    // A first run opens large enough for the whole menu bar and a useful view.
    windowRect.width = profile.GetProfileInt(kWindow, "Width", kFirstWindowWidth);
    windowRect.height = profile.GetProfileInt(kWindow, "Height", kFirstWindowHeight);
    // Asks for the width again with -1 as the default, since the value read above cannot show
    // whether it was stored or is the first-run width.
    windowRectStored = profile.GetProfileInt(kWindow, "Width", -1) != -1;
    showSelectionBox = profile.GetProfileInt(kOptions, "ViewSel", 1);
    showHitPoint = profile.GetProfileInt(kOptions, "ViewHit", 1);
    liveUpdate = profile.GetProfileInt(kModel, "LiveUpdate", 0);
    model.normalizePoses = profile.GetProfileInt(kSkeleton, "NormalizePoses", 0);
    model.SetRigidBones(profile.GetProfileInt(kSkeleton, "RigidBones", 0));
    model.importedModel.SetSolid(profile.GetProfileInt(kModel, "SolidBody", 0));

    auto nodes = profile.GetProfileBinary(kSkeleton, "ActiveNodes");
    // Data that is missing or of another length is ignored as a whole, and the model keeps its
    // present switches.
    if (nodes && nodes->size() == kActiveNodesSize) {
        int switches[kMeshNodeCount];
        for (int n = 0; n < kMeshNodeCount; ++n) {
            const std::uint8_t* b = nodes->data() + 4 * n;
            // The lowest byte comes first, as SaveSettings writes it: 1, 0, 0, 0 gives 1. Widening
            // to unsigned before shifting keeps the top byte from running into the sign bit.
            switches[n] = static_cast<int>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                           std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
        }
        model.SetActiveMeshNodes(switches);
    }

    const std::string defaultPose = StartupFilePath("default.spz");
    if (!CanOpenForReading(defaultPose))
        return false;
    const std::string wanted = "default";
    std::string recordName;
    PoseRecord pose;
    // Only the record named "default" is wanted. If it cannot be read, the work pose stays as it
    // is.
    if (!files_->poses.ReadPose(*loggingHost_, defaultPose, &wanted, recordName, pose))
        return false;
    model.SetWorkPose(pose);
    return true;
}

// The sections and names must match those in LoadSettings, or a value would silently fall back to
// its default at the next start.
void CMainFrame::SaveSettings()
{
    profile.WriteProfileInt(kSettings, "ControlDevice", controlDevice);
    // The position comes from the host because the window may have been moved or resized since
    // windowRect was loaded.
    WindowRect rect = host.CurrentWindowRect();
    profile.WriteProfileInt(kWindow, "Top", rect.top);
    profile.WriteProfileInt(kWindow, "Left", rect.left);
    profile.WriteProfileInt(kWindow, "Width", rect.width);
    profile.WriteProfileInt(kWindow, "Height", rect.height);
    profile.WriteProfileInt(kOptions, "ViewSel", showSelectionBox);
    profile.WriteProfileInt(kOptions, "ViewHit", showHitPoint);
    profile.WriteProfileInt(kModel, "LiveUpdate", liveUpdate);
    profile.WriteProfileInt(kSkeleton, "NormalizePoses", model.normalizePoses);
    profile.WriteProfileInt(kSkeleton, "RigidBones", model.rigidBones);
    profile.WriteProfileInt(kModel, "SolidBody", model.importedModel.solid);

    int switches[kMeshNodeCount];
    model.GetActiveMeshNodes(switches);
    std::vector<std::uint8_t> bytes;
    // Written byte by byte, so the stored form does not depend on the machine's byte order: 258
    // becomes 2, 1, 0, 0.
    for (int value : switches)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(std::uint32_t(value) >> shift));
    profile.WriteProfileBinary(kSkeleton, "ActiveNodes", bytes);
}

// The log line tells the user when a sample stands in for a file of their own.
std::string CMainFrame::StartupFilePath(const std::string& name)
{
    const StartupFile file = FindStartupFile(startupDirectory, samplesDirectory, name);
    if (file.fromSamples)
        LogLine("No \"%s\" in the start-up directory: using the sample %s.", name.c_str(), file.path.c_str());
    return file.path;
}
