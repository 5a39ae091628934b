// Make Poseable and the Generated Model view.

#include "app/CMainFrame.h"

// Answers true only when body parts were generated. Both failures have told the user by then, so a
// caller need not show a message of its own.
bool CMainFrame::MakePoseable(bool inBuiltPose)
{
    bool anyBound = false;
    for (const Bone& bone : model.bones)
        anyBound = anyBound || bone.boundTriangles.Count() > 0;
    if (!anyBound) {
        host.ShowMessage("Please bind part of the mesh to at least one bone.");
        return false;
    }
    LogLine("Generating body parts - please be patient...");
    // Filled by GenerateBodyParts on failure; it then becomes the temporary group, replacing the
    // user's triangle selection.
    TriangleSet problem;
    if (model.GenerateBodyParts(problem, inBuiltPose)) {
        LogLine("Generation compete.");
        return true;
    }
    SetTempGroup(problem);
    host.ShowMessage(
        "Generation failed - either some triangles are assigned to more than one bone, or some vertices are not "
        "assigned to any bone. The selected triangles indicate the problem area.");
    // The status line says so too, instead of the last step that ran.
    LogLine("Generation failed.");
    return false;
}

void CMainFrame::OnViewGeneratedModel()
{
    // The check applies only to switching the view on; switching it off works even without a
    // generated shape.
    if (!model.showGenerated && !model.generatedModel.Shape()) {
        host.ShowMessage("No model has been generated yet.");
        return;
    }
    model.ShowGeneratedModel(!model.showGenerated);
}
