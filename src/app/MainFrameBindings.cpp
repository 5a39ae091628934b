// The commands that bind triangles of the imported mesh to bones: by hand,
// by guess and from a binding file, and the view of a bone's bindings.

#include "app/CMainFrame.h"
#include "groups/BindingFile.h"

// OnLoadBindings and OnSaveBindings fill one pointer per bone, so a different record count would
// leave entries unset or run past the array.
static_assert(kBindingRecordCount == kBoneCount, "a binding file holds one record per bone");

void CMainFrame::OnBindToBone()
{
    if (selectedBone < 0 || selectedBone >= kBoneCount) {
        host.ShowMessage("Please select a bone first.");
        return;
    }
    TriangleSet& temp = model.importedModel.mesh.tempGroup;
    if (temp.Count() == 0) {
        host.ShowMessage("Please activate a group of triangles first.");
        return;
    }
    SetTempGroup(temp);
    Bone& bone = model.bones[selectedBone];
    // Only a bone that already holds triangles needs the question; answering no leaves its binding
    // as it was.
    if (bone.boundTriangles.Count() > 0) {
        const std::string name = bone.Shape() ? bone.Shape()->GetName() : BoneName(selectedBone);
        if (!host.AskYesNo("OK to overwrite '" + name + "'?"))
            return;
    }
    bone.SetBoundTriangles(temp);
    SetTempGroup(temp);
}

void CMainFrame::OnUnbindBone()
{
    if (selectedBone < 0 || selectedBone >= kBoneCount) {
        host.ShowMessage("Please select a bone first.");
        return;
    }
    model.bones[selectedBone].ClearBoundTriangles();
    SetTempGroup(TriangleSet());
}

void CMainFrame::OnUnbindAllBones()
{
    for (Bone& bone : model.bones)
        bone.ClearBoundTriangles();
}

void CMainFrame::OnViewBoneBindings()
{
    // The switch flips even when no bone is selected, so a call without one still changes what the
    // next call shows.
    showBindings = !showBindings;
    Bone* bone = model.FindBoneByShape(selectedElement);
    if (!bone)
        return;
    SetTempGroup(showBindings ? bone->boundTriangles : TriangleSet());
}

void CMainFrame::OnGuessBindings()
{
    BodyElement& imported = model.importedModel;
    if (!imported.Shape()) {
        host.ShowMessage("No imported mesh to assign.");
        return;
    }
    // The mesh is refreshed from the shape, relative to the scene frame, before the guess, so that
    // it works on the vertices as they now stand.
    imported.Shape()->ReadIntoMesh(imported.mesh, model.sceneFrame, false);
    model.GuessBindings(imported.mesh.tempGroup);
}

void CMainFrame::OnLoadBindings()
{
    BindingSets sets;
    // Each entry points at the bone's own set, so what the loader writes lands in the bones
    // without a copy back.
    for (int b = 0; b < kBoneCount; ++b)
        sets[b] = &model.bones[b].boundTriangles;
    if (LoadBindingFile(*loggingHost_, sets))
        LogLine("Ready.");
}

void CMainFrame::OnSaveBindings()
{
    ConstBindingSets sets;
    for (int b = 0; b < kBoneCount; ++b)
        sets[b] = &model.bones[b].boundTriangles;
    if (SaveBindingFile(*loggingHost_, sets))
        LogLine("Ready.");
}
