/*
 * Builds a bone's tube between two joints and keeps its length, aim and colour current. Attach
 * creates the shape and leaves the placing to Aim, which can be run again after the joints move.
 * Both measure the joints in referenceFrame, the frame the tube is then placed in.
 */
#include "skeleton/Bone.h"

#include "skeleton/Joint.h"

namespace {

constexpr double kShortestBone = 0.00001;

Vector3 JointPosition(const Joint* joint, const C3dFrame* reference)
{
    return joint->shape->GetPosition(reference);
}

}  // namespace

bool Bone::Attach(Joint* start, Joint* end, int boneIndex, const Vector3& upVector, const std::string& name)
{
    startJoint = start;
    endJoint = end;
    index = boneIndex;
    Vec3d a = JointPosition(start, referenceFrame);
    Vec3d b = JointPosition(end, referenceFrame);
    length = Length(b - a);
    if (length == 0.0)
        SetLength(kShortestBone);
    shape = std::make_unique<C3dImportShape>();
    shape->CreateCone({0, 0, 0}, 0.3, true, {0, 0, 1}, 0.3, true, 8);
    Aim(upVector);
    shape->SetName(name);
    return true;
}

bool Bone::Aim(const Vector3& upVector)
{
    Vec3d a = JointPosition(startJoint, referenceFrame);
    Vec3d b = JointPosition(endJoint, referenceFrame);
    length = Length(b - a);
    if (length == 0.0) {
        // Coincident joints: the bone points along +z of the scene.
        b.z = static_cast<float>(b.z + kShortestBone);
        SetLength(kShortestBone);
    }
    position = a.ToFloat();
    direction = Normalize(b - a).ToFloat();
    up = Normalize(Vec3d(upVector)).ToFloat();
    shape->SetPosition(referenceFrame, position);
    shape->SetOrientation(referenceFrame, direction, up);
    // Comes after SetOrientation, which drops earlier stretches: scaled before it, the tube would
    // fall back to unit length.
    SetLength(length);
    SetEnabled(enabled);
    SetAccent(accent);
    return true;
}

void Bone::SetLength(double newLength)
{
    length = newLength;
    if (shape)
        shape->AddScale(1.0, 1.0, newLength);
}

bool Bone::Reset()
{
    BodyElement::Reset();
    index = kNoBone;
    // The base Reset has already released the shape, so this stores zero and scales nothing.
    SetLength(0.0);
    startJoint = nullptr;
    endJoint = nullptr;
    partVertices.Clear();
    boundTriangles.Clear();
    builtVertices.Clear();
    return true;
}

void Bone::ClearBodyPart()
{
    // boundTriangles is kept, so the part can be generated again from the same binding.
    mesh.Reset();
    partVertices.Clear();
    builtVertices.Clear();
    SetAlternate(0);
}
