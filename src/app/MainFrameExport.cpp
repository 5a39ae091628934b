// The export commands and the texture-axis options they read.

#include "app/CMainFrame.h"
#include "flexmodel/FlexExporter.h"

namespace {

// The frame as the exporter sees it.
class FrameExportOwner : public ExportOwner {
public:
    FrameExportOwner(CMainFrame& frame, FrameHost& host) : frame_(frame), host_(host) {}

    void LogLine(const std::string& text) override { frame_.LogLine(text); }
    FrameHost& Host() override { return host_; }
    bool MakePoseable() override { return frame_.MakePoseable(/*inBuiltPose=*/true); }
    void UpdateView() override { frame_.stage.Tick(1.0); }

private:
    CMainFrame& frame_;
    FrameHost& host_;
};

}  // namespace

// poseFile may be null: OnExportFlexFrom passes that, the other two commands the path of
// mocap.spz.
void CMainFrame::Export(const std::string* poseFile)
{
    // Declared before the exporter, so that it is still alive when the exporter is destroyed.
    // Through it the exporter's prompts go to loggingHost_.
    FrameExportOwner owner(*this, *loggingHost_);
    ExportSettings settings{invertU, invertV, quickExport, startupDirectory};
    FlexExporter exporter(model, owner, settings);
    exporter.Export(poseFile);
}

void CMainFrame::OnExportFlex()
{
    const std::string poses = StartupFilePath("mocap.spz");
    Export(&poses);
}

void CMainFrame::OnExportQuickFlex()
{
    // Export reads quickExport when it builds its settings, so the flag is raised only for the
    // call and then gets back its earlier value, whatever that was.
    int saved = quickExport;
    quickExport = 1;
    const std::string poses = StartupFilePath("mocap.spz");
    Export(&poses);
    quickExport = saved;
}

void CMainFrame::OnExportFlexFrom()
{
    Export(nullptr);
}

void CMainFrame::OnInvertU()
{
    invertU = !invertU;
}

void CMainFrame::OnInvertV()
{
    invertV = !invertV;
}
