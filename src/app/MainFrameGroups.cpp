// The Group commands, the dividing plane and the groups offered for the closed
// pieces of an imported mesh. All of them work on the imported mesh: its named
// groups and its temporary group, the triangle selection.

#include <algorithm>
#include <new>
#include <vector>

#include "app/CMainFrame.h"
#include "groups/MeshAdjacency.h"
#include "groups/SubMeshGroups.h"

namespace {

// The group choice: the slot of the chosen group, or -1 after a cancel.
int ChooseGroup(FrameHost& host, const ModelMesh& mesh)
{
    // The clamp keeps the range inside groupNames: a count of -1 gives an empty list, one above
    // MaxGroups stops at MaxGroups.
    std::vector<std::string> names(mesh.groupNames, mesh.groupNames + std::clamp(mesh.groupCount, 0, MaxGroups));
    std::sort(names.begin(), names.end());
    std::optional<std::string> chosen = host.AskGroup(names);
    if (!chosen)
        return -1;
    // Sorting has lost the slot numbers, so the choice is looked up by name again; a slot without
    // a triangle set counts as no choice.
    int g = mesh.FindGroup(*chosen);
    return g >= 0 && mesh.groups[g] ? g : -1;
}

}  // namespace

// Answers false when the group list is full, an overwrite is refused or memory runs out. A
// cancelled name prompt answers true although nothing is stored.
bool CMainFrame::SaveGroup(const TriangleSet& set)
{
    ModelMesh& mesh = model.importedModel.mesh;
    if (mesh.groupCount >= MaxGroups) {
        host.ShowMessage("Too many groups!");
        return false;
    }
    std::optional<std::string> name = host.AskGroupName();
    if (!name)
        return true;
    int existing = mesh.FindGroup(*name);
    if (existing >= 0) {
        if (!host.AskYesNo("OK to overwrite '" + *name + "'?"))
            return false;
        // A slot can have a name but no set, so one is made here; nothrow new gives null on
        // failure, which the next check relies on.
        if (!mesh.groups[existing])
            mesh.groups[existing].reset(new (std::nothrow) TriangleSet());
        if (!mesh.groups[existing]) {
            host.ShowMessage("Unable to create group (out of memory?)");
            return false;
        }
        *mesh.groups[existing] = set;
        return true;
    }
    if (!mesh.AddGroup(*name, &set)) {
        host.ShowMessage("Unable to create group (out of memory?)");
        return false;
    }
    return true;
}

void CMainFrame::CreateSubMeshGroups()
{
    ::CreateSubMeshGroups(
        model.importedModel.mesh, [this](const std::string& question) { return host.AskYesNo(question); },
        [this](const std::string& line) { LogLine(line); });
}

void CMainFrame::OnGroupNew()
{
    SetTempGroup(TriangleSet());
}

void CMainFrame::OnGroupAdd()
{
    BodyElement& imported = model.importedModel;
    int g = ChooseGroup(host, imported.mesh);
    if (g < 0)
        return;
    // The display and the temporary group are changed with the same set, so what is highlighted
    // stays in step with what is selected.
    imported.ShowTriangles(*imported.mesh.groups[g]);
    imported.mesh.tempGroup.Union(*imported.mesh.groups[g]);
    host.RefreshView();
}

void CMainFrame::OnGroupSubtract()
{
    BodyElement& imported = model.importedModel;
    int g = ChooseGroup(host, imported.mesh);
    if (g < 0)
        return;
    imported.PaintTriangles(*imported.mesh.groups[g]);
    imported.mesh.tempGroup.Subtract(*imported.mesh.groups[g]);
    host.RefreshView();
}

void CMainFrame::OnGroupSave()
{
    SaveGroup(model.importedModel.mesh.tempGroup);
}

void CMainFrame::OnGroupRename()
{
    ModelMesh& mesh = model.importedModel.mesh;
    int g = ChooseGroup(host, mesh);
    if (g < 0)
        return;
    std::optional<std::string> name = host.AskGroupName();
    if (!name)
        return;
    for (int other = 0; other < mesh.groupCount; ++other) {
        // Skipping g itself lets a group keep its own name; a clash with another would make a
        // lookup by name ambiguous.
        if (other != g && mesh.groupNames[other] == *name) {
            host.ShowMessage("The name '" + *name + "' is in use by another group!");
            return;
        }
    }
    mesh.groupNames[g] = *name;
}

void CMainFrame::OnGroupDelete()
{
    ModelMesh& mesh = model.importedModel.mesh;
    // Checked before asking: with two groups one may go and one remains, with one the user is not
    // asked at all.
    if (mesh.groupCount < 2) {
        host.ShowMessage("There must always be at least one group!");
        return;
    }
    int g = ChooseGroup(host, mesh);
    if (g >= 0)
        mesh.DeleteGroup(g);
}

void CMainFrame::OnGroupSplit()
{
    BodyElement& imported = model.importedModel;
    C3dShape* plane = model.dividingPlane.Shape();
    if (!model.planeVisible || !plane) {
        host.ShowMessage("Please position the dividing plane before trying to split a group.");
        return;
    }
    // Two slots must be free, one for each side: were MaxGroups 10, a count of 8 would pass and 9
    // would not. Triangles on or across the plane need a third, which SaveGroup checks for itself.
    if (imported.mesh.groupCount >= MaxGroups - 1) {
        host.ShowMessage("Too many groups!");
        return;
    }
    if (!imported.Shape()) {
        host.ShowMessage("No imported mesh to divide.");
        return;
    }
    // Vertices, plane point and plane normal are all taken relative to sceneFrame, so that
    // SplitByPlane compares like with like.
    imported.Shape()->ReadIntoMesh(imported.mesh, model.sceneFrame, false);

    Vector3 direction, up;
    plane->GetOrientation(model.sceneFrame, direction, up);
    const Vector3 point = plane->GetPosition(model.sceneFrame);
    // The plane's normal is its up vector; direction is only fetched because GetOrientation gives
    // both.
    const Vector3 normal = Normalize(Vec3d(up)).ToFloat();
    // In order: the positive side, the negative side, on or across the plane.
    TriangleSet parts[3];
    SplitByPlane(imported.mesh, imported.mesh.tempGroup, normal, point, parts[0], parts[1], parts[2]);
    for (const TriangleSet& part : parts) {
        // Each part is shown before its name is asked for, so the user sees which triangles the
        // prompt means. An empty part asks nothing, and a cancel just moves on to the next.
        imported.ShowSelection(part);
        host.RefreshView();
        if (part.Count() > 0)
            SaveGroup(part);
        imported.PaintTriangles(part);
    }
    imported.mesh.tempGroup.Clear();
    host.RefreshView();
}

void CMainFrame::OnGroupFloodAdd()
{
    FloodTempGroup(true);
}

void CMainFrame::OnGroupFloodSubtract()
{
    FloodTempGroup(false);
}

void CMainFrame::FloodTempGroup(bool add)
{
    BodyElement& imported = model.importedModel;
    ModelMesh& mesh = imported.mesh;
    // The picked face must be a triangle of the imported model: a pick on
    // any other shape leaves the face index of that shape behind.
    int seed = 0, b = 0, c = 0;
    if (selectedTriangle == -1 || !imported.Shape() || selectedElement != imported.Shape() ||
        !mesh.GetTriangle(selectedTriangle, seed, b, c)) {
        host.ShowMessage("Please select a face first.");
        return;
    }
    TriangleSet everything;
    // The fill may use the whole mesh, not just the current selection; piece receives the
    // triangles reached from seed.
    everything.SetRange(0, mesh.SafeTriangleCount());
    TriangleSet piece;
    FloodFill(mesh, piece, everything, seed);
    if (add) {
        mesh.tempGroup.Union(piece);
        imported.ShowTriangles(piece);
    } else {
        mesh.tempGroup.Subtract(piece);
        imported.PaintTriangles(piece);
    }
    host.RefreshView();
}

void CMainFrame::OnViewDividingPlane()
{
    C3dShape* plane = model.dividingPlane.Shape();
    // The selection is dropped first, so that a plane about to be hidden does not stay selected.
    if (plane && selectedElement == plane)
        Select(nullptr);
    model.SetPlaneVisible(!model.planeVisible);
}
