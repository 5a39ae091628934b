// Building the skeleton's visuals, applying poses (forward kinematics),
// capturing them back (three angles per bone) and moving joints.

#include <algorithm>
#include <cstring>

#include "skeleton/SkeletonModel.h"

namespace {

// Converts pose axes to scene axes and, being its own inverse, scene axes back to pose axes: (1,
// 2, 3) becomes (-1, 2, 3), and a second call restores it.
Vec3d NegateX(const Vec3d& v)
{
    return {-v.x, v.y, v.z};
}

}  // namespace

// The joint must already have a shape, as it is used unchecked. The result is in scene axes, so
// capture code negates x afterwards.
Vector3 SkeletonModel::ScenePosition(const Joint& joint) const
{
    return joint.shape->GetPosition(sceneFrame);
}

// Joints come first because bones attach to them, and capture comes after both because it reads
// their shapes. The walks include disabled elements, so switching a node on later finds its shapes
// already made.
int SkeletonModel::BuildSkeleton()
{
    ApplyActiveMeshNodes();
    int cursor = -1, parent = 0, j = 0;
    while (NextJointPair(true, false, cursor, parent, j))
        CreateJoint(j, NegateX(DefaultJointPosition(j)).ToFloat());
    int b = 0;
    cursor = -1;
    while (NextBone(true, false, cursor, b))
        CreateBone(b, NegateX(BoneUp(b)).ToFloat());
    // With no pose set beforehand, the skeleton as just built from the tables becomes the work
    // pose.
    if (!poseValid) {
        CapturePose(workPose, 0);
        poseValid = 1;
    }
    BuildDividingPlane();
    return 0;
}

void SkeletonModel::BuildDividingPlane()
{
    // A slab 64 wide, 0.2 thick and 64 deep, thin along y.
    static const Vector3 corners[8] = {
        {-32, -0.1f, -32}, {-32, -0.1f, 32}, {32, -0.1f, 32}, {32, -0.1f, -32},
        {-32, 0.1f, -32},  {-32, 0.1f, 32},  {32, 0.1f, 32},  {32, 0.1f, -32},
    };
    // Each face is a corner count followed by that many corner indices: 4, 0, 3, 2, 1 is the
    // bottom quad at y = -0.1. There are six quads, and the final 0 ends the list.
    static const std::int32_t faces[] = {4, 0, 3, 2, 1, 4, 3, 7, 6, 2, 4, 4, 5, 6, 7,
                                         4, 0, 1, 5, 4, 4, 0, 4, 7, 3, 4, 2, 6, 5, 1, 0};
    auto plane = std::make_unique<C3dImportShape>();
    plane->AddFaces(8, corners, faces, std::size(faces));
    plane->SetPosition(sceneFrame, {0, 0, 0});
    plane->SetName("dividing plane");
    dividingPlane.shape = std::move(plane);
    // The flags may have been set before this shape existed, as Initialise does through
    // SetPlaneVisible, so they are applied again now.
    dividingPlane.SetEnabled(dividingPlane.enabled);
    dividingPlane.SetAccent(dividingPlane.accent);
}

// Transforms are relative to each shape's parent. An element without a shape keeps the default
// transform in the record, and restoring skips it if it still has none.
SkeletonModel::ShownSkeleton SkeletonModel::SaveShownSkeleton() const
{
    ShownSkeleton shown;
    for (int j = 0; j < kJointCount; ++j)
        if (const C3dShape* shape = joints[j].Shape())
            shown.joints[j] = shape->LocalTransform();
    for (int b = 0; b < kBoneCount; ++b) {
        if (const C3dShape* shape = bones[b].Shape())
            shown.bones[b] = shape->LocalTransform();
        shown.lengths[b] = bones[b].length;
    }
    return shown;
}

void SkeletonModel::RestoreShownSkeleton(const ShownSkeleton& shown)
{
    for (int j = 0; j < kJointCount; ++j)
        if (C3dShape* shape = joints[j].Shape())
            shape->SetLocalTransform(shown.joints[j]);
    for (int b = 0; b < kBoneCount; ++b) {
        // The length lives in the shape's placement as a stretch as well.
        bones[b].length = shown.lengths[b];
        if (C3dShape* shape = bones[b].Shape())
            shape->SetLocalTransform(shown.bones[b]);
    }
    UpdateGeneratedModel();
}

int SkeletonModel::ApplyPose(const PoseRecord& pose)
{
    PoseSkeleton(pose);
    UpdateGeneratedModel();
    return 0;
}

void SkeletonModel::ApplyPose(const PoseRecord& pose, const GeneratedModelPosing& posing)
{
    PoseSkeleton(pose);
    FollowPose(posing);
}

void SkeletonModel::PoseSkeleton(const PoseRecord& pose)
{
    PoseSkeleton(pose, normalizePoses != 0);
}

// When the pose was made for a skeleton of the same lengths it is used as it is. Otherwise the
// skeleton gets its own lengths back and the pose is scaled by the leg ratio; passing true stops
// PoseSkeleton from replacing those lengths with the pose's.
void SkeletonModel::PerformPose(const PoseRecord& pose, const BoneLengths& own)
{
    const BoneLengths theirs = PoseBoneLengths(pose);
    if (SameBoneLengths(own, theirs)) {
        PoseSkeleton(pose);
        return;
    }
    SetBoneLengths(own.data());
    PoseSkeleton(ScaledPose(pose, LegRatio(own, theirs)), true);
}

void SkeletonModel::PlayPose(const PoseRecord& pose, const BoneLengths& own)
{
    PerformPose(pose, own);
    UpdateGeneratedModel();
}

// Forward kinematics in a fixed order: lengths first, since PoseSkeletonPoints reads them from the
// bones, then the joints, and last the bones, which are aimed between joints already in place.
void SkeletonModel::PoseSkeleton(const PoseRecord& pose, bool keepLengths)
{
    ApplyActiveMeshNodes();
    if (!keepLengths) {
        double lengths[kBoneCount];
        LengthsFromPose(pose, lengths);
        SetBoneLengths(lengths);
    }
    Vector3 where[kJointCount];
    Vector3 ups[kBoneCount];
    PoseSkeletonPoints(pose, where, ups);
    int cursor = -1, parent = 0, j = 0;
    while (NextJointPair(true, false, cursor, parent, j))
        PlaceJoint(j, NegateX(where[j]).ToFloat());
    int b = 0;
    cursor = -1;
    while (NextBone(true, false, cursor, b))
        UpdateBone(b, NegateX(ups[b]).ToFloat());
}

void SkeletonModel::LengthsFromPose(const PoseRecord& pose, double lengths[kBoneCount]) const
{
    const BoneLengths implied = PoseBoneLengths(pose);
    std::copy(implied.begin(), implied.end(), lengths);
}

// Reads each bone's angles back from the scene: the direction comes from its two joints, the up
// vector from its shape. A bone without a shape is recorded with zero angles. With makeParts equal
// to 1 the same undo turns also build its body part.
int SkeletonModel::CapturePose(PoseRecord& pose, int makeParts)
{
    std::memset(pose.name, 0, sizeof pose.name);
    for (int b = 0; b < kBoneCount; ++b) {
        Bone& bone = bones[b];
        double ax = 0, ay = 0, az = 0;
        Vec3d origin;
        if (bone.shape) {
            Vector3 direction, upVector;
            bone.shape->GetOrientation(sceneFrame, direction, upVector);
            Vec3d u = NegateX(Normalize(Vec3d(upVector)));
            origin = NegateX(ScenePosition(*bone.startJoint));
            Vec3d d = NegateX(ScenePosition(*bone.endJoint)) - origin;
            const BoneAngles found = BoneAnglesFromVectors(d, u);
            ax = found.ax;
            ay = found.ay;
            az = found.az;
            if (makeParts == 1)
                BuildBodyPart(b, origin, found.undoY, found.undoZ, found.undoX);
        }
        pose.boneOrigins[b][0] = origin.x;
        pose.boneOrigins[b][1] = origin.y;
        pose.boneOrigins[b][2] = origin.z;
        pose.boneAngles[b][0] = ax;
        pose.boneAngles[b][1] = ay;
        pose.boneAngles[b][2] = az;
    }
    if (normalizePoses == 1) {
        // Store the origins the joints would have with the default lengths.
        double saved[kBoneCount];
        // The default lengths are borrowed only while the origins are computed. The saved lengths
        // must be back before ApplyPose, which keeps the current ones while normalizePoses is set.
        GetBoneLengths(saved);
        RestoreDefaultLengths();
        Vector3 where[kJointCount];
        Vector3 ups[kBoneCount];
        PoseSkeletonPoints(pose, where, ups);
        for (int b = 0; b < kBoneCount; ++b) {
            const Vector3& start = where[BoneJointTable[b][0]];
            pose.boneOrigins[b][0] = start.x;
            pose.boneOrigins[b][1] = start.y;
            pose.boneOrigins[b][2] = start.z;
        }
        SetBoneLengths(saved);
        ApplyPose(pose);
    }
    return 1;
}

// Moves the bone's chosen vertices so that its start joint is the origin and its turn is undone.
// An inactive bone, or a no to the question, leaves the existing part untouched.
void SkeletonModel::BuildBodyPart(int b, const Vec3d& origin, const C3dMatrix& undoY, const C3dMatrix& undoZ,
                                  const C3dMatrix& undoX)
{
    Bone& bone = bones[b];
    if (!bone.IsActive())
        return;
    if (bone.HasBodyPart() && !Ask("OK to overwrite '" + BoneName(b) + "'?"))
        return;
    bone.mesh.texCoordCount = 0;
    bone.mesh.vertexCount = 0;
    bone.mesh.triangleCount = 0;
    // Vectors stand on the right of the product, so undoY acts first, then undoZ, then undoX.
    const C3dMatrix toRest = (undoX * undoZ) * undoY;
    const ModelMesh& imported = importedModel.mesh;
    // Vertices keep their index in the imported mesh. If 5 and 9 are set, slots 5 and 9 are filled
    // and vertexCount is 2, so the count is no upper bound for the indices.
    for (int v = bone.partVertices.FindSetRun(0, 1); v >= 0; v = bone.partVertices.FindSetRun(v + 1, 1)) {
        Vec3d w = NegateX(imported.vertices[v]) - origin;
        bone.mesh.vertices[v] = (toRest * w).ToFloat();
        ++bone.mesh.vertexCount;
    }
    bone.builtVertices = bone.partVertices;
}

// Makes a bone fit its joints again after one has moved, taking both direction and length from
// their positions. The root, joint 0, has no inbound bone and is left out.
void SkeletonModel::RefitInboundBone(int j)
{
    if (j < 1 || j >= kJointCount)
        return;
    Bone& bone = bones[JointInboundBone(j)];
    if (!bone.shape || !bone.startJoint->shape || !bone.endJoint->shape)
        return;
    Vec3d a = bone.startJoint->shape->GetPosition(bone.referenceFrame);
    Vec3d b = bone.endJoint->shape->GetPosition(bone.referenceFrame);
    bone.direction = Normalize(b - a).ToFloat();
    bone.WritePlacement();
    bone.SetLength(Length(b - a));
}

void SkeletonModel::TranslateJoint(int j, const Vec3d& delta)
{
    if (j < 0 || j >= kJointCount || !joints[j].shape)
        return;
    Joint& joint = joints[j];
    Bone* inbound = BoneOf(joint);
    if (inbound)
        inbound->ReadPlacement();
    Vec3d p = ScenePosition(joint);
    Vec3d target = p + delta;
    if (rigidBones && inbound && inbound->startJoint->shape) {
        Vec3d start = ScenePosition(*inbound->startJoint);
        // Rigid case: the wanted point is pulled back along its line from the parent joint to the
        // bone's length. With the parent at the origin, length 2 and target (3, 4, 0), the
        // distance is 5, the factor 0.4 and the result (1.2, 1.6, 0).
        Vec3d v = target - start;
        double distance = Length(v);
        // A joint dragged onto its parent stays where it was.
        target = distance == 0.0 ? p : start + v * (inbound->length / distance);
    }
    joint.shape->SetPosition(sceneFrame, target.ToFloat());
}

// The refit must come second, because the rigid rule needs the length from before the move.
void SkeletonModel::MoveJoint(int j, const Vec3d& delta)
{
    TranslateJoint(j, delta);
    RefitInboundBone(j);
}

void SkeletonModel::HipsToOrigin()
{
    Joint& root = joints[0];
    if (!root.shape)
        return;
    // Read before the root moves, since it is the offset to take from the model. With hips at (1,
    // 10, 0), a model at (1, 12, 3) goes to (0, 2, 3).
    Vec3d hips = ScenePosition(root);
    root.shape->SetPosition(root.shape->GetParent(), {0, 0, 0});
    if (C3dImportShape* model = importedModel.Shape()) {
        Vec3d where = model->GetPosition(sceneFrame);
        model->SetPosition(model->GetParent(), (where - hips).ToFloat());
    }
}

void SkeletonModel::RestoreDefaults()
{
    RestoreDefaultLengths();
    ApplyPose(workPose);
}
