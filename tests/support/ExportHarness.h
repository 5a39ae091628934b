#pragma once
// Running the exporter without a main frame: an owner that answers it from a
// scripted host and makes the model poseable by building the body parts of
// the bones' part vertices in the current pose. Shared by the export tests and
// the export benchmark.

#include <string>
#include <vector>

#include "ScriptedFrameHost.h"
#include "flexmodel/FlexExporter.h"

class ExportOwnerForTests : public ExportOwner, public ModelOwner {
public:
    explicit ExportOwnerForTests(SkeletonModel& model) : model_(model) {}

    ScriptedFrameHost host;
    std::vector<std::string> logLines;
    int viewUpdates = 0;
    bool poseable = true;

    // ExportOwner
    void LogLine(const std::string& text) override { logLines.push_back(text); }
    FrameHost& Host() override { return host; }
    bool MakePoseable() override
    {
        if (!poseable)
            return false;
        // Build the parts in the current pose and follow it, as a generation does.
        int normalize = model_.normalizePoses;
        model_.normalizePoses = 0;
        PoseRecord scratch;
        model_.CapturePose(scratch, 1);
        model_.normalizePoses = normalize;
        model_.UpdateGeneratedModel();
        return true;
    }
    void UpdateView() override { ++viewUpdates; }

    // ModelOwner
    void ShowMessage(const std::string& text) override { host.ShowMessage(text); }
    bool AskYesNo(const std::string&) override { return true; }
    void DetachGenerated() override { model_.generatedModel.ReleaseShape(); }
    void AttachGeneratedShape(C3dShape*) override {}

private:
    SkeletonModel& model_;
};

// Fills the imported mesh with rings of vertices around every bone of the
// skeleton's current pose, vertexCount vertices and as many triangles in all
// (each ring is a closed strip: triangle i uses ring vertices i, i+1, i+2),
// with each ring's vertices in its bone's part.
void BuildRingModel(SkeletonModel& model, const C3dFrame* scene, int vertexCount);
