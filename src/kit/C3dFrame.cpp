/*
 * Keeps a tree of placed frames and converts positions and orientations between them through world
 * space. Each frame stores only its placement relative to its parent; world transforms are
 * composed on demand and cached with their inverses. Any change of placement or parent must
 * therefore end in PlacementChanged, which clears the caches down the subtree. Attaching and
 * detaching rewrite the local transform so that the world placement stays put.
 */
#include "kit/C3dFrame.h"

#include <algorithm>

C3dFrame::C3dFrame() = default;

C3dFrame::~C3dFrame()
{
    // Leaving the parent first removes its pointer to this frame. The children are then detached,
    // not destroyed, and become roots at their present world placement.
    if (parent_)
        parent_->DeleteChild(this);
    while (!children_.empty())
        DeleteChild(children_.back());
}

bool C3dFrame::AddChild(C3dFrame* child)
{
    // Refusing this frame and its ancestors prevents a cycle, on which the walks up the parent
    // chain would never end.
    if (!child || IsWithin(child))
        return false;
    // Must be taken before the parent changes, since it depends on the old chain.
    C3dTransform world = child->LocalToWorld();
    if (child->parent_)
        child->parent_->DeleteChild(child);
    child->parent_ = this;
    children_.push_back(child);
    // Undoes this frame's world transform so that composing it again gives the old placement. With
    // this frame at x = 10 and the child at x = 12, both unrotated and unscaled, the child's local
    // x becomes 2.
    child->local_ = WorldToLocal() * world;
    child->PlacementChanged();
    return true;
}

bool C3dFrame::DeleteChild(C3dFrame* child)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return false;
    C3dTransform world = child->LocalToWorld();
    children_.erase(it);
    child->parent_ = nullptr;
    // Without a parent, local and world coordinates are the same.
    child->local_ = world;
    child->PlacementChanged();
    return true;
}

bool C3dFrame::IsWithin(const C3dFrame* frame) const
{
    for (const C3dFrame* f = this; f; f = f->parent_)
        if (f == frame)
            return true;
    return false;
}

C3dTransform C3dFrame::WorldOf(const C3dFrame* frame)
{
    return frame ? frame->LocalToWorld() : C3dTransform{};
}

C3dTransform C3dFrame::WorldInverseOf(const C3dFrame* frame)
{
    return frame ? frame->WorldToLocal() : C3dTransform{}.Inverse();
}

C3dTransform C3dFrame::LocalToWorld() const
{
    // Composed from the frame outwards, so that the kept transform has the
    // same bits as one composed anew.
    if (!worldKnown_) {
        C3dTransform world = local_;
        for (const C3dFrame* f = parent_; f; f = f->parent_)
            world = f->local_ * world;
        world_ = world;
        worldKnown_ = true;
    }
    return world_;
}

C3dTransform C3dFrame::WorldToLocal() const
{
    if (!worldInverseKnown_) {
        worldInverse_ = LocalToWorld().Inverse();
        worldInverseKnown_ = true;
    }
    return worldInverse_;
}

void C3dFrame::PlacementChanged()
{
    worldKnown_ = false;
    worldInverseKnown_ = false;
    for (C3dFrame* child : children_)
        child->PlacementChanged();
}

void C3dFrame::SetLocalTransform(const C3dTransform& transform)
{
    local_ = transform;
    PlacementChanged();
}

void C3dFrame::SetPosition(const C3dFrame* reference, const Vector3& position)
{
    Vec3d world = WorldOf(reference).ApplyToPoint(Vec3d(position));
    // Only the translation is replaced; rotation and stretch stay as they were.
    local_.translation = WorldInverseOf(parent_).ApplyToPoint(world);
    PlacementChanged();
}

Vector3 C3dFrame::GetPosition(const C3dFrame* reference) const
{
    Vec3d world = LocalToWorld().translation;
    return WorldInverseOf(reference).ApplyToPoint(world).ToFloat();
}

void C3dFrame::SetOrientation(const C3dFrame* reference, const Vector3& direction, const Vector3& up)
{
    // Bring both vectors into the parent's coordinates.
    C3dMatrix toParent = WorldInverseOf(parent_).linear * WorldOf(reference).linear;
    Vec3d z = Normalize(toParent * Vec3d(direction));
    Vec3d u = toParent * Vec3d(up);
    // A zero direction falls back to the current local z axis, then to the parent's z axis if that
    // is zero as well.
    if (z == Vec3d())
        z = Normalize(local_.linear * Vec3d(0, 0, 1));
    if (z == Vec3d())
        z = {0, 0, 1};
    Vec3d x = Normalize(Cross(u, z));
    // The limit scales with the length of u, so a short up vector is not mistaken for a parallel
    // one. The substitute is the parent's y axis, or its x axis when z lies close to y.
    if (x == Vec3d() || Length(Cross(u, z)) < 1e-12 * Length(u))
        x = Normalize(Cross(std::abs(z.y) < 0.9 ? Vec3d(0, 1, 0) : Vec3d(1, 0, 0), z));
    Vec3d y = Cross(z, x);
    C3dMatrix& r = local_.linear;
    // The axes go in as columns, so local +z maps to the direction. Up (0, 1, 0) with direction
    // (0, 0, 1) gives x = (1, 0, 0) and the identity matrix.
    r.m[0][0] = x.x; r.m[0][1] = y.x; r.m[0][2] = z.x;
    r.m[1][0] = x.y; r.m[1][1] = y.y; r.m[1][2] = z.y;
    r.m[2][0] = x.z; r.m[2][1] = y.z; r.m[2][2] = z.z;
    PlacementChanged();
}

void C3dFrame::GetOrientation(const C3dFrame* reference, Vector3& direction, Vector3& up) const
{
    C3dMatrix toReference = WorldInverseOf(reference).linear * LocalToWorld().linear;
    // Normalising removes the effect of any stretch along the chain on the lengths.
    direction = Normalize(toReference * Vec3d(0, 0, 1)).ToFloat();
    up = Normalize(toReference * Vec3d(0, 1, 0)).ToFloat();
}

void C3dFrame::AddTransformBefore(const C3dMatrix& linear)
{
    // Multiplying on the right applies the new transform to a point first, before the existing
    // one. The translation is untouched.
    local_.linear = local_.linear * linear;
    PlacementChanged();
}

void C3dFrame::AddScale(double sx, double sy, double sz)
{
    C3dMatrix scale;
    scale.m[0][0] = sx;
    scale.m[1][1] = sy;
    scale.m[2][2] = sz;
    AddTransformBefore(scale);
}
