// Picking, the selection and how it is shown: red highlight, selection box,
// hit-point marker and the status line; stepping through bones.

#include <algorithm>

#include "app/CMainFrame.h"

namespace {

const C3dColor kRed{1, 0, 0};
const C3dColor kWhite{1, 1, 1};
const C3dColor kGreen{0, 1, 0};

// Adds a tube or cone between two points to a shape under construction.
void AddCone(C3dShape& target, const Vec3d& from, double fromRadius, const Vec3d& to, double toRadius,
             const C3dColor& color)
{
    C3dShape piece;
    // A piece that cannot be built is left out and the target stays as it was. Equal radii give a
    // tube, and a radius of 0 gives a point.
    if (!piece.CreateCone(from.ToFloat(), fromRadius, true, to.ToFloat(), toRadius, true, 8))
        return;
    piece.SetColor(color);
    target.AddShapeGeometry(piece);
}

}  // namespace

// The set is copied into the mesh. When a bone's triangles are shown this way, later clicks change
// only the active group and not the bone's bindings.
void CMainFrame::SetTempGroup(const TriangleSet& set)
{
    model.importedModel.mesh.tempGroup = set;
    model.importedModel.ShowSelection(set);
    host.RefreshView();
}

void CMainFrame::Select(C3dFrame* shape)
{
    // Selected by command: no point of it was picked.
    SelectPicked(shape, -1, Vector3{});
}

void CMainFrame::SelectPicked(C3dFrame* shape, int face, const Vector3& point)
{
    // The old selection must lose its marks before selectedElement is overwritten, because
    // ClearSelectionDisplay finds what to unmark through that field.
    ClearSelectionDisplay();
    // Selecting the same shape again, for instance by clicking another triangle of the model, does
    // not end the burst.
    if (shape != selectedElement)
        undo_->EndBurst();
    selectedElement = shape;
    selectedTriangle = face;
    hitPoint = point;
    // The box and the marker are built from the three fields just set. PaintSelected then adds the
    // colour for the kinds of shape that this call does not mark.
    UpdateSelectionDisplay();
    if (!shape) {
        LogLine("No selection");
        return;
    }
    PaintSelected();
    const std::string& name = shape->GetName();
    if (shape == model.importedModel.Shape() && selectedTriangle >= 0)
        LogLine("Selected: %s (%d @ %3.1f,%3.1f,%3.1f)", name.c_str(), selectedTriangle, hitPoint.x, hitPoint.y,
                hitPoint.z);
    else
        LogLine("Selected: %s", name.c_str());
}

// Expects selectedElement to be set; both callers check that first. The order of the cases matters
// for the imported model: with a picked face only the active group is highlighted, without one the
// last case marks the whole model.
void CMainFrame::PaintSelected()
{
    C3dFrame* shape = selectedElement;
    BodyElement& imported = model.importedModel;
    if (shape == imported.Shape() && selectedTriangle >= 0) {
        imported.ShowSelection(imported.mesh.tempGroup);
    } else if (Bone* bone = model.FindBoneByShape(shape)) {
        bone->Mark();
        // StepBone starts from this bone. Selecting something that is not a bone leaves the value
        // alone, so stepping goes on from the last bone selected.
        selectedBone = bone->index;
        if (showBindings)
            SetTempGroup(bone->boundTriangles);
    } else if (Joint* joint = model.FindJointByShape(shape)) {
        joint->Mark();
    } else if (shape == model.generatedModel.Shape()) {
        // Its blue texture would turn a red colour black: it wears red instead.
        model.generatedModel.Mark();
    } else if (shape != imported.Shape()) {
        if (auto* other = dynamic_cast<C3dShape*>(shape))
            other->SetColor(kRed);
    } else {
        imported.Mark();
        imported.ShowTriangles(imported.mesh.tempGroup);
    }
}

// Both calls are needed: the first removes all marks and puts back only a bone's, the second
// colours the other kinds of shape.
void CMainFrame::ReshowSelection()
{
    UpdateSelectionDisplay();
    if (selectedElement)
        PaintSelected();
}

// Takes away the marks but keeps selectedElement, so the selection can be drawn again. The box and
// marker go first, even when nothing is selected.
void CMainFrame::ClearSelectionDisplay()
{
    selectionBoxVisual.reset();
    hitPointVisual.reset();
    if (!selectedElement)
        return;
    if (Bone* bone = model.FindBoneByShape(selectedElement))
        bone->Unmark();
    else if (Joint* joint = model.FindJointByShape(selectedElement))
        joint->Unmark();
    else if (selectedElement == model.importedModel.Shape())
        model.importedModel.Unmark();
    else if (selectedElement == model.generatedModel.Shape())
        model.generatedModel.Unmark();
    else if (auto* other = dynamic_cast<C3dShape*>(selectedElement))
        other->SetColor(kWhite);
}

void CMainFrame::UpdateSelectionDisplay()
{
    ClearSelectionDisplay();
    if (!selectedElement) {
        // A face number means nothing without a shape, so it is dropped along with the selection.
        selectedTriangle = -1;
        return;
    }
    if (Bone* bone = model.FindBoneByShape(selectedElement)) {
        bone->Mark();
        selectedBone = bone->index;
        if (showBindings)
            SetTempGroup(bone->boundTriangles);
    }
    if (showSelectionBox)
        BuildSelectionBox();
    if (showHitPoint && selectedTriangle >= 0)
        BuildHitMarker();
}

void CMainFrame::BuildSelectionBox()
{
    auto* selected = dynamic_cast<C3dShape*>(selectedElement);
    Vector3 low, high;
    if (!selected || !selected->GetBox(low, high))
        return;
    // A bone's tube is stretched by its length; its box is taken stretched too.
    if (Bone* bone = model.FindBoneByShape(selected)) {
        // With a bone 12 units long, a z of 1 in the box becomes 12.
        low.z = static_cast<float>(low.z * bone->length);
        high.z = static_cast<float>(high.z * bone->length);
    }
    auto box = std::make_unique<C3dShape>();
    box->SetName("selection box");
    const Vec3d corner[2] = {low, high};
    // Three axes with two ends for each of the other two coordinates make the 12 edges of the box.
    // For axis 0, a1 is 1 and a2 is 2, so four edges run along x at the low and high values of y
    // and z.
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                // The edge along `axis` at the other two coordinates' low/high ends.
                int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
                double from[3], to[3];
                from[axis] = corner[0].Axis(axis);
                to[axis] = corner[1].Axis(axis);
                from[a1] = to[a1] = corner[i].Axis(a1);
                from[a2] = to[a2] = corner[j].Axis(a2);
                AddCone(*box, {from[0], from[1], from[2]}, 0.15, {to[0], to[1], to[2]}, 0.15, kWhite);
            }
        }
    }
    Vec3d centre = (corner[0] + corner[1]) * 0.5;
    // The green arrow rises along y from the middle of the box, sized by the box's upper y: with
    // high.y at 2, the shaft ends 10 units from the centre and the tip 14.
    Vec3d shaftTop(centre.x, centre.y + 5.0 * high.y, centre.z);
    Vec3d arrowTip(centre.x, centre.y + 7.0 * high.y, centre.z);
    AddCone(*box, centre, 0.15, shaftTop, 0.15, kGreen);
    AddCone(*box, shaftTop, 0.45, arrowTip, 0.0, kGreen);

    // Placed at the shape's origin and orientation, then carried by it.
    C3dFrame* reference = scene.get();
    Vector3 direction, up;
    selected->GetOrientation(reference, direction, up);
    box->SetPosition(reference, selected->GetPosition(reference));
    box->SetOrientation(reference, direction, up);
    selected->AddChild(box.get());
    // The shape was given only a plain pointer as its child. The member keeps the box alive, and
    // resetting it in ClearSelectionDisplay ends it.
    selectionBoxVisual = std::move(box);
}

void CMainFrame::BuildHitMarker()
{
    auto* selected = dynamic_cast<C3dShape*>(selectedElement);
    // Guards the normal lookup below against a face number beyond the shape's faces. Negative
    // numbers are kept out by UpdateSelectionDisplay.
    if (!selected || selectedTriangle >= selected->FaceCount())
        return;
    C3dTransform toWorld = selected->LocalToWorld();
    Vec3d tip = toWorld.ApplyToPoint(hitPoint);
    // Normals go through the inverse transpose of the shape's stretch.
    Vec3d normal = Normalize(Inverse(toWorld.linear).Transposed() * selected->FaceNormal(selectedTriangle));
    auto marker = std::make_unique<C3dShape>();
    marker->SetName("hit point");
    // The cone starts half a unit off the surface, along the normal, and narrows to a point
    // exactly at the picked spot.
    AddCone(*marker, tip + normal * 0.5, 0.1, tip, 0.0, kRed);
    selected->AddChild(marker.get());
    hitPointVisual = std::move(marker);
}

bool CMainFrame::IsSelectionDecoration(const C3dFrame* frame) const
{
    return (selectionBoxVisual && frame->IsWithin(selectionBoxVisual.get())) ||
           (hitPointVisual && frame->IsWithin(hitPointVisual.get()));
}

bool CMainFrame::IsPickable(const C3dFrame* frame)
{
    // Hidden skeleton parts, a hidden plane or a hidden model must be seen through.
    const BodyElement* element = model.FindBoneByShape(frame);
    if (!element)
        element = model.FindJointByShape(frame);
    BodyElement* const models[] = {&model.dividingPlane, &model.generatedModel, &model.importedModel};
    for (BodyElement* candidate : models)
        if (!element && frame == candidate->Shape())
            element = candidate;
    // A frame that belongs to none of the known elements can be picked; a known one only while it
    // is enabled.
    return !element || element->enabled;
}

bool CMainFrame::IsDrawnSolid(const C3dFrame* frame) const
{
    auto* shape = dynamic_cast<const C3dShape*>(frame);
    return shape && shape->Quality() == C3dRenderQuality::Gouraud;
}

void CMainFrame::OnStageClick(C3dFrame* hit, int x, int y)
{
    // A click on the selection box or the marker counts as a click on nothing, so it clears the
    // selection.
    if (!hit || IsSelectionDecoration(hit)) {
        Select(nullptr);
        return;
    }
    // The stage passes the nearest object whatever it wears: hidden and
    // wireframe objects are looked through to the first solid, pickable one,
    // whose own face and point under the pixel are the ones picked.
    const std::vector<C3dStage::Hit> under = stage.Pick(x, y);
    auto chosen = std::find_if(under.begin(), under.end(), [this](const C3dStage::Hit& candidate) {
        return IsPickable(candidate.shape) && IsDrawnSolid(candidate.shape) && !IsSelectionDecoration(candidate.shape);
    });
    if (chosen == under.end()) {
        Select(nullptr);
        return;
    }
    // Clicking the imported model switches the clicked triangle in or out of the active group.
    // This happens before SelectPicked, which then paints the group in its new state.
    if (chosen->shape == model.importedModel.Shape()) {
        TriangleSet& temp = model.importedModel.mesh.tempGroup;
        if (temp.Test(chosen->face))
            temp.ClearRange(chosen->face, 1);
        else
            temp.SetRange(chosen->face, 1);
    }
    SelectPicked(chosen->shape, chosen->face, chosen->localPoint.ToFloat());
}

void CMainFrame::StepBone(int step)
{
    if (selectedBone == kNoBone) {
        host.ShowMessage("Please select a bone first.");
        return;
    }
    int bone = selectedBone;
    do {
        // Adding kBoneCount keeps the remainder from going negative: from bone 0, a step of -1
        // leads to kBoneCount - 1. The search skips inactive bones and ends at the starting bone
        // if no other is active, which is then selected again.
        bone = (bone + step + kBoneCount) % kBoneCount;
    } while (bone != selectedBone && !model.bones[bone].IsActive());
    Select(model.bones[bone].Shape());
}

void CMainFrame::OnPreviousBone()
{
    StepBone(-1);
}

void CMainFrame::OnNextBone()
{
    StepBone(+1);
}
