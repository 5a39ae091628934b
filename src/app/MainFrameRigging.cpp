// Fitting the skeleton into the imported model (turning the model upright
// first when it needs it) and binding the triangles the guess left.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "app/CMainFrame.h"
#include "rigging/BindRemaining.h"
#include "rigging/BodyBinding.h"
#include "rigging/PlaceJoints.h"
#include "rigging/SkeletonFit.h"

namespace {

// DirectX files come from left-handed tools, as the scene is; the other
// formats from right-handed ones, whose models show mirrored here.
bool FileIsRightHanded(const std::string& path)
{
    // An upper-case ".X" counts as ".x" because the extension is lower-cased first. A path without
    // an extension gives an empty string, which differs from ".x" and so counts as right-handed.
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension != ".x";
}

// The separator goes in only once there is text, so two items "a" and "b" give "a, b". An empty
// list gives an empty string, which FitSkeletonToModel takes to mean that nothing was estimated.
std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string JoinTransforms(const std::vector<ModelTransform>& transforms)
{
    std::vector<std::string> names;
    for (ModelTransform transform : transforms)
        names.push_back(TransformName(transform));
    return Joined(names);
}

// How the model stands before the turn, in the present or the past tense.
std::string Stance(const AxisTurn& turn, bool past)
{
    // The turn leads from the model as it stands to the upright pose, so its inverse tells where
    // the upright up (+z) and front (-x) directions point now. If front comes back as +x, the
    // model has its back to the front view.
    const AxisTurn back = turn.Inverse();
    const Vec3d up = back.Apply({0, 0, 1}), front = back.Apply({-1, 0, 0});
    // Up is still up here, so only the facing differs. A turn that changes nothing would also end
    // in the last return of this block, so Stance is meant for a real turn: both calls are made
    // only when the list of turns is not empty.
    if (up.z > 0) {
        if (front.x > 0)
            return past ? "it faced away from the front view" : "faces away from the front view";
        // Screen right in the front view is +y.
        if (front.y > 0)
            return past ? "it faced right in the front view" : "faces right in the front view";
        return past ? "it faced left in the front view" : "faces left in the front view";
    }
    if (up.z < 0)
        return past ? "it stood upside down" : "stands upside down";
    // Up is now horizontal, so the front decides: pointing up means lying on the back, pointing
    // down means face down, and anything else is a side.
    if (front.z > 0)
        return past ? "it lay on its back" : "lies on its back";
    if (front.z < 0)
        return past ? "it lay face down" : "lies face down";
    return past ? "it lay on its side" : "lies on its side";
}

}  // namespace

CommandState CMainFrame::UpdateModelPresent() const
{
    return {model.importedModel.Shape() != nullptr, false};
}

// Each transform runs through its own handler, so a turn made by the fit takes the same path as
// one made by that command. There is no default case: a value outside these six does nothing.
void CMainFrame::ApplyModelTransform(ModelTransform transform)
{
    switch (transform) {
    case ModelTransform::RotateX: OnRotateX(); break;
    case ModelTransform::RotateY: OnRotateY(); break;
    case ModelTransform::RotateZ: OnRotateZ(); break;
    case ModelTransform::FlipX: OnFlipX(); break;
    case ModelTransform::FlipY: OnFlipY(); break;
    case ModelTransform::FlipZ: OnFlipZ(); break;
    }
}

// Both questions are asked before the first transform is applied, so a refused turn or a failed
// fit leaves the model and the joints where they were. The result is true only when the joints
// have been placed. With request.ask false, the turn and the mirror are made without asking.
bool CMainFrame::FitSkeletonToModel(const FitRequest& request)
{
    BodyElement& imported = model.importedModel;
    if (!imported.Shape()) {
        host.ShowMessage("No imported mesh to fit the skeleton to.");
        return false;
    }
    if (model.showGenerated) {
        host.ShowMessage("Please exit the Generated Model view before fitting the skeleton.");
        return false;
    }
    LogLine("Fitting the skeleton to the model...");
    // The fit works on the mesh, not on the shape, so the mesh is first brought up to date with
    // the shape's position in the scene frame. The triangle soup below must be taken after this.
    imported.Shape()->ReadIntoMesh(imported.mesh, model.sceneFrame, false);
    const TriangleSoup soup = TriangleSoup::FromMesh(imported.mesh);

    // Only FromFile looks at the file name. An explicit choice overrides it, and any choice other
    // than Right counts as left-handed.
    const bool rightHanded = request.handedness == Handedness::FromFile ? FileIsRightHanded(modelPath)
                                                                        : request.handedness == Handedness::Right;
    // A right-handed model shows mirrored until it is flipped once; flips the
    // user made since it was opened count.
    const bool mirrorWanted = rightHanded != (modelMirrored != 0);
    // The sign asks for a fit with a mirror (-1) or without one (1). A right-handed file with
    // modelMirrored at 0 gives true != false, so -1; after one flip it gives true != true, so 1. A
    // left-handed file that was flipped once gives -1 again.
    SkeletonFit fit = FitSkeleton(soup, mirrorWanted ? -1 : 1);
    if (!fit.fitted) {
        host.ShowMessage("Can't fit the skeleton to this model: " + fit.reason + ".");
        return false;
    }

    // The turn as rotations, then the mirror (a flip across, left to right).
    const AxisTurn flipAcross = AxisTurn::Of(ModelTransform::FlipY);
    // A negative determinant means that the turn contains a reflection, which no series of
    // rotations can produce. Putting a Y flip after it makes the determinant positive, leaving a
    // pure rotation. As two equal flips cancel, doing this rotation and then Flip Y gives exactly
    // fit.turn, provided the flip comes last.
    bool mirror = fit.turn.Determinant() < 0;
    AxisTurn rotation = mirror ? flipAcross.After(fit.turn) : fit.turn;
    std::vector<ModelTransform> turns = TransformsFor(rotation);
    if (request.ask && !turns.empty() &&
        !host.AskYesNo("The model " + Stance(rotation, false) + ". Turn it upright to face the front view (" +
                       JoinTransforms(turns) + ") before fitting the skeleton?")) {
        LogLine("Fit To Model cancelled; the model and the skeleton are as they were.");
        return false;
    }
    if (mirror && request.ask &&
        !host.AskYesNo("This model comes from a right-handed tool, so it shows mirrored here: upright, its own "
                       "left side would be on the skeleton's right. Mirror it (Flip Y) so that its left is the "
                       "skeleton's left?")) {
        // Declining the mirror needs a new fit with the opposite sign, not just a skipped flip:
        // the turn and joints of the first fit belong to the mirrored model. The soup can be used
        // again because nothing has been moved yet.
        fit = FitSkeleton(soup, mirrorWanted ? 1 : -1);
        if (!fit.fitted) {
            host.ShowMessage("Can't fit the skeleton to this model: " + fit.reason + ".");
            return false;
        }
        // These three must change together with the fit, since the steps below read them and not
        // fit.turn.
        mirror = false;
        rotation = fit.turn;
        turns = TransformsFor(rotation);
    }

    if (!turns.empty()) {
        // The list order must be kept: quarter turns about different axes give another result when
        // swapped.
        for (ModelTransform transform : turns)
            ApplyModelTransform(transform);
        LogLine("Turned the model upright to face the front view (%s): %s.", JoinTransforms(turns).c_str(),
                Stance(rotation, true).c_str());
    }
    if (mirror) {
        // The flip follows the rotations because the rotation was worked out above with the flip
        // as the last step.
        ApplyModelTransform(ModelTransform::FlipY);
        LogLine("Mirrored the model (Flip Y) so that its own left is the skeleton's left: %s.",
                request.handedness == Handedness::FromFile ? "its file type comes from right-handed tools"
                                                           : "it is right-handed");
    }

    // The mesh holds the model as it stands: read at the start, and each
    // transform rebuilt the shape from it.
    TurnTrianglesOutward();
    // The joints are handed over just as the fit returned them, so the model must already have had
    // the turn and mirror of that same fit. Placing them earlier would let the transforms above
    // come between the skeleton and the model.
    PlaceJoints(model, fit.joints);
    ShowWholeModel(fit.height);
    const std::string estimated = Joined(fit.estimated);
    if (estimated.empty())
        LogLine("Skeleton fitted to a body %.4g units tall.", fit.height);
    else
        LogLine("Skeleton fitted to a body %.4g units tall; estimated from proportions: %s.", fit.height,
                estimated.c_str());
    host.RefreshView();
    return true;
}

// Moves the camera without changing its direction, and only when the height lies outside 20 to 90
// units.
void CMainFrame::ShowWholeModel(double height)
{
    // The camera views stand 100 units from the origin and show about as
    // much from top to bottom: a figure far smaller or larger than that is
    // brought into view from where the camera looks now.
    if (!scene || (height >= 20 && height <= 90))
        return;
    Vec3d low, high;
    // Without bounds there is no centre to aim at, so the camera stays where it is.
    if (!TriangleSoup::FromMesh(model.importedModel.mesh).Bounds(low, high))
        return;
    Vector3 direction, up;
    scene->Camera().GetOrientation(scene.get(), direction, up);
    const Vec3d centre = (low + high) * 0.5;
    // The camera backs away from the middle of the model, against its viewing direction, by 1.3
    // times the height: a model 200 units tall is seen from 260 units away.
    scene->SetCameraPosition((centre - Normalize(Vec3d(direction)) * (1.3 * height)).ToFloat());
    LogLine("Moved the camera to show the whole model.");
}

void CMainFrame::TurnTrianglesOutward()
{
    BodyElement& imported = model.importedModel;
    // The sign of the enclosed volume tells which way the triangles face as a whole. Zero, as for
    // a flat or empty mesh, gives no answer, and such a mesh is left alone.
    if (TriangleSoup::FromMesh(imported.mesh).SignedVolume() >= 0)
        return;
    // Inside out (a mirror reverses every winding): the bindings' guess and
    // the game both need the triangles facing outward.
    for (int t = 0; t < imported.mesh.SafeTriangleCount(); ++t)
        imported.mesh.FlipTriangle(t);
    // Noted before the rebuild, because afterwards the shape can no longer be relied on for the
    // comparison. If the model was not selected before, the selection is cleared below.
    const bool wasSelected = selectedElement == imported.Shape();
    RebuildModelShape();
    if (!wasSelected)
        Select(nullptr);
    LogLine("Turned the model's triangles to face outward again.");
}

// Adds to the bindings only for triangles in the active group, and keeps what the bones already
// hold. BindToFittedSkeleton, in contrast, binds the whole mesh anew.
bool CMainFrame::BindRemainingTriangles()
{
    BodyElement& imported = model.importedModel;
    if (!imported.Shape()) {
        host.ShowMessage("No imported mesh to assign.");
        return false;
    }
    const TriangleSet& selection = imported.mesh.tempGroup;
    if (selection.Count() == 0) {
        host.ShowMessage("Please activate a group of triangles first.");
        return false;
    }
    imported.Shape()->ReadIntoMesh(imported.mesh, model.sceneFrame, false);
    std::array<BoneSegment, kBoneCount> segments;
    std::array<TriangleSet*, kBoneCount> bound;
    for (int b = 0; b < kBoneCount; ++b) {
        Bone& bone = model.bones[b];
        // The bones' own sets are passed by pointer, so BindRemaining works directly on the
        // model's bindings and no copying back is needed.
        bound[b] = &bone.boundTriangles;
        // A bone takes part only if it is active and both its joints exist and have shapes, since
        // its ends are read from those shapes. The other segments keep their place in the array,
        // so index b means the same bone throughout.
        segments[b].active = bone.IsActive() && bone.startJoint && bone.endJoint && bone.startJoint->Shape() &&
                             bone.endJoint->Shape();
        if (segments[b].active) {
            segments[b].start = bone.startJoint->Shape()->GetPosition(model.sceneFrame);
            segments[b].end = bone.endJoint->Shape()->GetPosition(model.sceneFrame);
        }
    }
    const BindRemainingResult result = BindRemaining(imported.mesh, selection, segments, bound);
    for (int b = 0; b < kBoneCount; ++b)
        if (result.added[b] > 0)
            LogLine("Bound %d triangles to '%s'.", result.added[b], BoneName(b).c_str());
    if (result.left > 0) {
        host.ShowMessage("No active bone to bind the remaining triangles to.");
        return false;
    }
    if (result.Total() == 0)
        LogLine("Every selected triangle is bound already.");
    else
        LogLine("Bound %d remaining triangles: %d to the bone of their neighbours, %d in loose pieces to the "
                "nearest bone.",
                result.Total(), result.byNeighbours, result.byNearness);
    // This comes last because, with a bone selected, it replaces the active group by that bone's
    // triangles, and the selection used above is a reference to that very group.
    if (showBindings)
        UpdateSelectionDisplay();
    return true;
}

// Gathers the mesh, the joints and the usable bones into one input, lets BindToBody choose a bone
// for each triangle, and then replaces all earlier bindings. The old ones are cleared only after
// the result has been checked.
bool CMainFrame::BindToFittedSkeleton()
{
    BodyElement& imported = model.importedModel;
    if (!imported.Shape()) {
        host.ShowMessage("No imported mesh to assign.");
        return false;
    }
    imported.Shape()->ReadIntoMesh(imported.mesh, model.sceneFrame, false);
    const ModelMesh& mesh = imported.mesh;
    BodyBindingInput input;
    const int vertexCount = mesh.SafeVertexCount();
    input.points.reserve(static_cast<std::size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v)
        input.points.emplace_back(mesh.vertices[v]);
    const int triangleCount = mesh.SafeTriangleCount();
    for (int t = 0; t < triangleCount; ++t) {
        int a = 0, b = 0, c = 0;
        mesh.GetTriangle(t, a, b, c);
        // A triangle that points outside the vertex list is replaced by 0, 0, 0 instead of being
        // skipped. That keeps the positions equal: if triangle 3 were dropped, result.bone[3]
        // would speak about triangle 4 of the mesh.
        const bool valid = a >= 0 && b >= 0 && c >= 0 && a < vertexCount && b < vertexCount && c < vertexCount;
        input.triangles.push_back(valid ? std::array<int, 3>{a, b, c} : std::array<int, 3>{0, 0, 0});
    }
    for (int j = 0; j < kJointCount; ++j)
        if (const C3dShape* shape = model.joints[j].Shape())
            input.joints[j] = shape->GetPosition(model.sceneFrame);
    for (int b = 0; b < kBoneCount; ++b) {
        const Bone& bone = model.bones[b];
        input.active[b] = bone.IsActive() && bone.startJoint && bone.endJoint && bone.startJoint->Shape() &&
                          bone.endJoint->Shape();
    }
    const BodyBindingResult result = BindToBody(input);
    // A single triangle without a bone rejects the whole result. This must be tested before the
    // loops below, which use each entry as an index into the bones.
    if (std::count(result.bone.begin(), result.bone.end(), kNoBone) > 0) {
        host.ShowMessage("No active bone of the body to bind the triangles to.");
        return false;
    }

    TriangleSet all;
    all.SetRange(0, triangleCount);
    SetTempGroup(all);
    // Every bone is emptied first, the inactive ones too, so that each triangle ends up with
    // exactly one bone.
    for (int b = 0; b < kBoneCount; ++b)
        model.bones[b].ClearBoundTriangles();
    for (int t = 0; t < triangleCount; ++t)
        model.bones[result.bone[static_cast<std::size_t>(t)]].boundTriangles.SetRange(t, 1);
    for (int b = 0; b < kBoneCount; ++b)
        if (const int count = model.bones[b].boundTriangles.Count(); count > 0)
            LogLine("Bound %d triangles to '%s'.", count, BoneName(b).c_str());
    if (result.loosePieces > 0)
        LogLine("Bound all %d triangles to the body's bones, %d of them in %d loose pieces to the bone nearest to "
                "each.",
                triangleCount, result.looseTriangles, result.loosePieces);
    else
        LogLine("Bound all %d triangles to the body's bones.", triangleCount);
    if (showBindings)
        UpdateSelectionDisplay();
    return true;
}

namespace {

// How far from the origin a scaled model may reach: beyond this, single
// precision leaves too few steps across a body for its shape.
constexpr double kFarthest = 1e6;

}  // namespace

bool CMainFrame::ScaleModel(double factor)
{
    BodyElement& imported = model.importedModel;
    if (!imported.Shape()) {
        host.ShowMessage("No imported mesh to scale.");
        return false;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%g", factor);
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // factors; infinity is caught by the second test.
    if (!(factor > 0) || !std::isfinite(factor)) {
        host.ShowMessage(std::string("Can't scale the model by ") + text + ": the factor must be a number above 0.");
        return false;
    }
    imported.Shape()->ReadIntoMesh(imported.mesh, model.sceneFrame, false);
    // The largest distance along any single axis, in either direction. Coordinates that are not
    // finite are passed over, so one bad vertex does not decide the limit.
    double farthest = 0;
    const ModelMesh& mesh = imported.mesh;
    for (int v = 0; v < mesh.SafeVertexCount(); ++v)
        for (float c : {mesh.vertices[v].x, mesh.vertices[v].y, mesh.vertices[v].z})
            if (std::isfinite(c))
                farthest = std::max(farthest, std::fabs(double(c)));
    // A model reaching 80 units may grow 10000 times (800000) but not 20000 times (1600000). Near
    // the limit, neighbouring float values are already 0.0625 apart.
    if (!(farthest * factor <= kFarthest)) {
        host.ShowMessage(std::string("Can't scale the model by ") + text +
                         ": it would reach beyond a million units from the origin.");
        return false;
    }
    TransformModel([factor](BodyElement& element) { element.ScaleMesh(factor); });
    LogLine("Scaled the model by %g.", factor);
    return true;
}

bool CMainFrame::ScaleModelToHeight(double height)
{
    BodyElement& imported = model.importedModel;
    if (!imported.Shape()) {
        host.ShowMessage("No imported mesh to scale.");
        return false;
    }
    imported.Shape()->ReadIntoMesh(imported.mesh, model.sceneFrame, false);
    Vec3d low, high;
    const bool any = TriangleSoup::FromMesh(imported.mesh).Bounds(low, high);
    // Height is measured along z. A mesh without bounds counts as having height 0 and is turned
    // away below, after the wanted height has been checked.
    const double now = any ? high.z - low.z : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%g", height);
    if (!(height > 0) || !std::isfinite(height)) {
        host.ShowMessage(std::string("Can't scale the model to a height of ") + text +
                         ": the height must be a number above 0.");
        return false;
    }
    // A flat or empty model would make the division below divide by zero.
    if (!(now > 0)) {
        host.ShowMessage(std::string("Can't scale the model to a height of ") + text + ": it has no height.");
        return false;
    }
    // Going from 20 units to 60 gives a factor of 3. ScaleModel applies its own limit on the
    // reach, so a valid height can still be refused there.
    return ScaleModel(height / now);
}
