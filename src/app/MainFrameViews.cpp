// The six camera views and moving things with the input devices; the
// generated model following the dragged skeleton.

#include "app/CMainFrame.h"

namespace {

struct CameraView {
    Vector3 position, direction, up;
};

const CameraView kViews[6] = {
    {{-100, 0, 0}, {1, 0, 0}, {0, 0, 1}},   // front
    {{100, 0, 0}, {-1, 0, 0}, {0, 0, 1}},   // rear
    {{0, -100, 0}, {0, 1, 0}, {0, 0, 1}},   // right
    {{0, 100, 0}, {0, -1, 0}, {0, 0, 1}},   // left
    {{0, 0, 100}, {0, 0, -1}, {1, 0, 0}},   // top
    {{0, 0, -100}, {0, 0, 1}, {-1, 0, 0}},  // bottom
};

}  // namespace

void DragController::OnMotion(const C3dInputState& state, C3dFrame* target)
{
    owner->OnMotion(state, target);
}

void DragController::OnMotionEnd()
{
    owner->OnMotionEnd();
}

void CMainFrame::SetCameraView(int view)
{
    currentView = view;
    if (!scene)
        return;
    const CameraView& camera = kViews[view >= 1 && view <= 5 ? view : 0];
    scene->SetCameraPosition(camera.position);
    scene->SetCameraOrientation(camera.direction, camera.up);
}

C3dFrame* CMainFrame::GetControlledFrame()
{
    if (controlTarget == 1)
        return scene ? &scene->Camera() : nullptr;
    return selectedElement;
}

void CMainFrame::MapInputToView(const C3dInputState& state, Vec3d& t, Vec3d& r) const
{
    t = {state.translation[2], state.translation[0], state.translation[1]};
    r = {state.rotation[2], state.rotation[0], state.rotation[1]};
    for (Vec3d* v : {&t, &r}) {
        Vec3d& a = *v;
        switch (currentView) {
        case 1: a = {-a.x, -a.y, a.z}; break;
        case 2: a = {-a.y, a.x, a.z}; break;
        case 3: a = {a.y, -a.x, a.z}; break;
        case 4: a = {a.z, a.y, -a.x}; break;
        case 5: a = {-a.z, a.y, a.x}; break;
        default: break;
        }
    }
}

void CMainFrame::OnMotion(const C3dInputState& state, C3dFrame* target)
{
    Vec3d t, r;
    MapInputToView(state, t, r);
    C3dFrame* reference = scene.get();
    Bone* bone = model.FindBoneByShape(target);
    Joint* joint = bone ? nullptr : model.FindJointByShape(target);
    bool skeletal = bone || joint;
    // A move of anything but the camera may change the work: the first one
    // of a drag opens its undo step.
    if (state.Moves() && !(scene && target == &scene->Camera())) {
        const char* name = joint ? "Move Joint" : bone ? "Turn Bone" : "Move Model";
        undo_->MotionMoves(target, name);
    }

    if (joint) {
        model.TranslateJoint(joint->index, t);
    } else if (!bone && !lockPosition) {
        Vec3d p = target->GetPosition(reference);
        target->SetPosition(reference, (p + t).ToFloat());
    }

    if (skeletal || !lockPosition) {
        Vector3 direction, up;
        target->GetOrientation(reference, direction, up);
        C3dMatrix turn = C3dMatrix::Rotation(-3.0 * r.x, -3.0 * r.y, -3.0 * r.z);
        Vector3 newUp = (turn * Vec3d(up)).ToFloat();
        Vector3 newDirection = bone ? direction : (turn * Vec3d(direction)).ToFloat();
        target->SetOrientation(reference, newDirection, newUp);
    }

    if (joint)
        model.RefitInboundBone(joint->index);
    else if (bone)
        bone->SetLength(bone->length);

    // Rebuilding the generated model is the costly part of a step: without
    // Live Update it waits for the end of the drag.
    if (skeletal && state.Moves()) {
        if (liveUpdate)
            FollowSkeleton();
        else
            generatedBehind = true;
    }
}

void CMainFrame::OnMotionEnd()
{
    if (generatedBehind)
        FollowSkeleton();
    undo_->MotionStops();
}

void CMainFrame::FollowSkeleton()
{
    generatedBehind = false;
    if (model.generatedModel.Shape())
        model.UpdateGeneratedModel();
}
