#pragma once
// A placed node of the scene graph. Each frame has a parent (or none), child
// frames, and a local transform: a rotation and a position relative to its
// parent, with an optional stretch combined before them (world point of a
// local point p is R * (S * p) + t, composed up the parent chain).
//
// Orientation follows the kit's left-handed convention: a frame's direction
// is its local +z, its up vector its local +y, and its x axis up x direction.
// Placement can be set and read relative to any frame (null = the world);
// the kit converts through world space. Frames do not own their children.

#include <string>
#include <vector>

#include "kit/C3dTransform.h"
#include "kit/Vector3.h"

class C3dFrame {
public:
    C3dFrame();
    virtual ~C3dFrame();
    C3dFrame(const C3dFrame&) = delete;
    C3dFrame& operator=(const C3dFrame&) = delete;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    C3dFrame* GetParent() const { return parent_; }
    const std::vector<C3dFrame*>& Children() const { return children_; }
    // Makes child a child of this frame, taking it from its old parent; the
    // child keeps its place in the world. False for null, this frame or one of
    // its ancestors.
    bool AddChild(C3dFrame* child);
    // Detaches a child, which keeps its place in the world. False when it is
    // not a child of this frame.
    bool DeleteChild(C3dFrame* child);
    // True when this frame is frame or lies below it.
    bool IsWithin(const C3dFrame* frame) const;

    void SetPosition(const C3dFrame* reference, const Vector3& position);
    Vector3 GetPosition(const C3dFrame* reference) const;
    // Rebuilds the rotation from a direction and an up vector (neither need be
    // unit length) and drops any stretch. A zero direction keeps the current
    // one; an up vector along the direction is replaced by any perpendicular.
    void SetOrientation(const C3dFrame* reference, const Vector3& direction, const Vector3& up);
    // Unit direction and up vector relative to reference.
    void GetOrientation(const C3dFrame* reference, Vector3& direction, Vector3& up) const;
    // Combines a linear transform (a stretch) before the frame's own placement.
    void AddTransformBefore(const C3dMatrix& linear);
    void AddScale(double sx, double sy, double sz);

    const C3dTransform& LocalTransform() const { return local_; }
    void SetLocalTransform(const C3dTransform& transform);
    // Composed up the parent chain; kept once found, until this frame's or an
    // ancestor's placement or parent changes. (Reading keeps it, so a scene is
    // not to be read from two threads at once.)
    C3dTransform LocalToWorld() const;
    // Its inverse, kept likewise.
    C3dTransform WorldToLocal() const;
    // A local point in world coordinates, and back.
    Vec3d Transform(const Vec3d& local) const { return LocalToWorld().ApplyToPoint(local); }
    Vec3d InverseTransform(const Vec3d& world) const { return WorldToLocal().ApplyToPoint(world); }

private:
    static C3dTransform WorldOf(const C3dFrame* frame);
    static C3dTransform WorldInverseOf(const C3dFrame* frame);
    // Forgets the kept transforms of this frame and of every frame below it;
    // called after every change of local_ or parent_.
    void PlacementChanged();

    std::string name_;
    C3dFrame* parent_ = nullptr;
    std::vector<C3dFrame*> children_;
    C3dTransform local_;
    mutable C3dTransform world_;
    mutable bool worldKnown_ = false;
    mutable C3dTransform worldInverse_;
    mutable bool worldInverseKnown_ = false;
};
