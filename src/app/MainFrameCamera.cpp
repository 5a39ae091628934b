// Free camera moves in the view: turning around the selection or the model,
// zooming, and Frame All. The six fixed views are in MainFrameViews.cpp.

#include "app/CMainFrame.h"
#include "kit/CameraOrbit.h"

namespace {

// Up in the scene: the fixed views stand on +z.
const Vec3d kSceneUp(0, 0, 1);

// Grows [low, high] by a shape's vertices in world coordinates.
void IncludeShape(const C3dShape* shape, Vec3d& low, Vec3d& high, bool& any)
{
    if (!shape)
        return;
    const C3dTransform toWorld = shape->LocalToWorld();
    for (const Vector3& local : shape->Vertices()) {
        const Vec3d p = toWorld.ApplyToPoint(Vec3d(local));
        if (!any) {
            low = high = p;
            any = true;
        }
        low = MinOf(low, p);
        high = MaxOf(high, p);
    }
}

}  // namespace

bool CMainFrame::ShownBounds(Vec3d& low, Vec3d& high) const
{
    bool any = false;
    for (const BodyElement* element : {&model.importedModel, static_cast<const BodyElement*>(&model.generatedModel)})
        if (element->enabled)
            IncludeShape(element->Shape(), low, high, any);
    for (const Joint& joint : model.joints)
        if (joint.enabled)
            IncludeShape(joint.Shape(), low, high, any);
    for (const Bone& bone : model.bones)
        if (bone.enabled)
            IncludeShape(bone.Shape(), low, high, any);
    return any;
}

Vec3d CMainFrame::ViewCentre() const
{
    Vec3d low, high;
    bool any = false;
    if (selectedElement && selectedElement != (scene ? &scene->Camera() : nullptr))
        IncludeShape(dynamic_cast<const C3dShape*>(selectedElement), low, high, any);
    if (!any)
        any = ShownBounds(low, high);
    return any ? (low + high) * 0.5 : Vec3d();
}

void CMainFrame::OrbitView(const Vec3d& centre, double yawDegrees, double pitchDegrees)
{
    if (scene)
        OrbitCamera(scene->Camera(), centre, yawDegrees, pitchDegrees, kSceneUp);
}

void CMainFrame::ZoomView(const Vec3d& centre, double factor)
{
    if (scene)
        DollyCamera(scene->Camera(), centre, factor);
}

void CMainFrame::OnFrameAll()
{
    Vec3d low, high;
    if (!scene || !ShownBounds(low, high))
        return;
    const double aspect = stage.Height() > 0 ? double(stage.Width()) / stage.Height() : 1.0;
    FrameBox(scene->Camera(), low, high, aspect);
}
