/*
 * Keeps the skeleton's state and the operations that need no pose arithmetic: start values,
 * enabled and accent marks, the making and moving of single joints and bones, and lookups.
 * Initialise ties each bone to its two joints, and the tables lead from a joint to the bone that
 * ends in it, so walks and frame lookups can go both ways. The cursor walks drive the loops that
 * build, pose and repaint. Mesh-node switches reach the elements through ApplyActiveMeshNodes.
 * Joints are created before the bones attached to them.
 */
#include "skeleton/SkeletonModel.h"

#include <cstdio>

#include "platform/TextFormat.h"
#include "skeleton/ElementTextures.h"

SkeletonModel::SkeletonModel()
{
    ElementTextures::Get();  // loaded once, for the life of the process
    Initialise();
}

SkeletonModel::~SkeletonModel() = default;

void SkeletonModel::Initialise()
{
    rigidBones = 1;
    hierarchical = 1;
    poseValid = 0;
    normalizePoses = 0;
    sceneFrame = nullptr;
    showGenerated = 0;
    exporting = 0;
    for (int b = 0; b < kBoneCount; ++b) {
        bones[b].Reset();
        bones[b].index = b;
    }
    for (int j = 0; j < kJointCount; ++j) {
        joints[j].Reset();
        joints[j].index = j;
    }
    for (int& on : activeMeshNodes)
        on = 1;
    // The bones hold pointers into this object's own joints array, so the model must stay at one
    // address; a copy's bones would point into the original.
    for (int b = 0; b < kBoneCount; ++b) {
        int start = 0, end = 0;
        BoneJoints(b, start, end);
        bones[b].startJoint = &joints[start];
        bones[b].endJoint = &joints[end];
    }
    SetPlaneVisible(0);
}

void SkeletonModel::SetReferenceFrame(C3dFrame* frame)
{
    sceneFrame = frame;
    for (Bone& bone : bones)
        bone.SetReferenceFrame(frame);
    for (Joint& joint : joints)
        joint.SetReferenceFrame(frame);
    importedModel.SetReferenceFrame(frame);
    generatedModel.SetReferenceFrame(frame);
    dividingPlane.SetReferenceFrame(frame);
}

// Setting poseValid also makes a later BuildSkeleton keep this pose instead of capturing the
// freshly built skeleton over it.
void SkeletonModel::SetWorkPose(const PoseRecord& pose)
{
    workPose = pose;
    poseValid = 1;
}

// Works out the marks in local arrays first and applies them at the end, because a later node can
// turn a connector into an active part.
void SkeletonModel::ApplyActiveMeshNodes()
{
    // 0: in no active node, 1: connects an active part to the root, 2: part
    // of an active node.
    int jointState[kJointCount] = {};
    int boneState[kBoneCount] = {};
    for (int n = 0; n < kMeshNodeCount; ++n) {
        if (!activeMeshNodes[n])
            continue;
        // A node's bones are numbered from 1, hence the inclusive upper bound.
        for (int k = 1; k <= MeshNodeBoneCount(n); ++k) {
            int b = MeshNodeBone(n, k);
            int start = BoneJointTable[b][0];
            boneState[b] = 2;
            jointState[start] = 2;
            jointState[BoneJointTable[b][1]] = 2;
            // Climbs from the bone's start joint towards the root, marking unmarked bones as
            // connectors. It can stop at a bone already marked, since the climb from there was
            // made when that bone got its mark.
            for (int joint = start;;) {
                int inbound = JointInboundBone(joint);
                if (inbound == kNoBone || boneState[inbound] != 0)
                    break;
                boneState[inbound] = 1;
                joint = BoneJointTable[inbound][0];
                // Only unmarked joints change here, so a joint of an active node keeps its 2.
                if (jointState[joint] == 0)
                    jointState[joint] = 1;
            }
        }
    }
    // The anchor bones are drawn as connectors even when their node is active.
    for (int anchor : {28, 30, 35})
        if (boneState[anchor] == 2)
            boneState[anchor] = 1;

    // State 0 disables an element, 1 enables it with the accent, and 2 enables it without.
    auto apply = [](BodyElement& element, int state) {
        element.SetEnabled(state != 0);
        element.SetAccent(state == 1);
    };
    for (int j = 0; j < kJointCount; ++j)
        apply(joints[j], jointState[j]);
    for (int b = 0; b < kBoneCount; ++b)
        apply(bones[b], boneState[b]);
}

// The position is in scene axes; BuildSkeleton negates x before calling. An index outside the
// table gives false and changes nothing.
bool SkeletonModel::CreateJoint(int j, const Vector3& where)
{
    if (j < 0 || j >= kJointCount)
        return false;
    return joints[j].Create(j, where, JointNames[j]);
}

bool SkeletonModel::PlaceJoint(int j, const Vector3& where)
{
    if (j < 0 || j >= kJointCount)
        return false;
    return joints[j].Place(where);
}

bool SkeletonModel::CreateBone(int b, const Vector3& upVector)
{
    if (b < 0 || b >= kBoneCount)
        return false;
    // Column 0 of the table is the start joint and column 1 the end joint.
    return bones[b].Attach(&joints[BoneJointTable[b][0]], &joints[BoneJointTable[b][1]], b, upVector, BoneName(b));
}

bool SkeletonModel::UpdateBone(int b, const Vector3& upVector)
{
    if (b < 0 || b >= kBoneCount)
        return false;
    return bones[b].Aim(upVector);
}

namespace {

// Steps a walk cursor through 0..37: forwards from -1; backwards a cursor of
// -1 starts at 38. False, with the walk's end state, off either end.
bool StepCursor(bool forward, int& cursor, int& parent, int& joint)
{
    if (forward) {
        ++cursor;
    } else {
        if (cursor == -1)
            cursor = kJointCount;
        --cursor;
    }
    // Forwards from 37 gives 38 and backwards from 0 gives -1, both out of range. The cursor then
    // returns to -1, so the same variable can start a new walk in either direction.
    if (cursor >= 0 && cursor < kJointCount)
        return true;
    joint = parent = kNoJoint;
    cursor = -1;
    return false;
}

}  // namespace

// The cursor is a row of JointHierarchy, not a joint number. With enabledOnly a pair counts only
// when both ends are enabled; the root has parent -1 and needs only itself.
bool SkeletonModel::NextJointPair(bool forward, bool enabledOnly, int& cursor, int& parent, int& joint) const
{
    while (StepCursor(forward, cursor, parent, joint)) {
        const JointPair& pair = JointHierarchy[cursor];
        if (enabledOnly && !(joints[pair.joint].enabled && (pair.parent == -1 || joints[pair.parent].enabled)))
            continue;
        joint = pair.joint;
        parent = pair.parent;
        return true;
    }
    return false;
}

bool SkeletonModel::NextJointFlat(bool forward, bool enabledOnly, int& cursor, int& parent, int& joint) const
{
    while (StepCursor(forward, cursor, parent, joint)) {
        if (enabledOnly && !joints[cursor].enabled)
            continue;
        joint = cursor;
        parent = -1;
        return true;
    }
    return false;
}

bool SkeletonModel::NextJoint(bool forward, bool enabledOnly, int& cursor, int& parent, int& joint) const
{
    return hierarchical ? NextJointPair(forward, enabledOnly, cursor, parent, joint)
                        : NextJointFlat(forward, enabledOnly, cursor, parent, joint);
}

// Turns the joint walk into a bone walk by taking each joint's inbound bone, skipping joint 0,
// which has none. The order is therefore that of the joints, and enabledOnly looks at the joints'
// flags, not at the bone's own.
bool SkeletonModel::NextBone(bool forward, bool enabledOnly, int& cursor, int& bone) const
{
    int parent = 0, joint = 0;
    while (NextJoint(forward, enabledOnly, cursor, parent, joint)) {
        if (joint == 0)
            continue;
        bone = JointInboundBone(joint);
        return true;
    }
    bone = kNoBone;
    cursor = -1;
    return false;
}

// The parent joint is the start joint of the inbound bone, so no separate parent table is needed.
C3dFrame* SkeletonModel::JointParentFrame(int j) const
{
    int inbound = JointInboundBone(j);
    if (!hierarchical || inbound == kNoBone)
        return sceneFrame;
    return bones[inbound].startJoint->Shape();
}

// The index is not checked here: b must be a valid bone number.
C3dFrame* SkeletonModel::BoneParentFrame(int b) const
{
    return bones[b].endJoint->Shape();
}

double SkeletonModel::BoneLength(int b) const
{
    return b >= 0 && b < kBoneCount ? bones[b].length : 0.0;
}

Bone* SkeletonModel::BoneOf(const Joint& joint)
{
    int b = JointInboundBone(joint.index);
    return b == kNoBone ? nullptr : &bones[b];
}

Bone* SkeletonModel::FindBoneByShape(const C3dFrame* frame)
{
    // Without this test a null frame would match the first bone that has no shape yet.
    if (!frame)
        return nullptr;
    for (Bone& bone : bones)
        if (bone.shape.get() == frame)
            return &bone;
    return nullptr;
}

Joint* SkeletonModel::FindJointByShape(const C3dFrame* frame)
{
    // As with bones, null must not match a joint whose shape is still unset.
    if (!frame)
        return nullptr;
    for (Joint& joint : joints)
        if (joint.shape.get() == frame)
            return &joint;
    return nullptr;
}

void SkeletonModel::GetBoneLengths(double lengths[kBoneCount]) const
{
    for (int b = 0; b < kBoneCount; ++b)
        lengths[b] = bones[b].length;
}

// PoseSkeletonPoints reads the current lengths, so a caller that changes them for a pose must do
// so before computing the points.
void SkeletonModel::SetBoneLengths(const double lengths[kBoneCount])
{
    for (int b = 0; b < kBoneCount; ++b)
        bones[b].SetLength(lengths[b]);
}

void SkeletonModel::UseBuiltLengths()
{
    if (partsPoseValid)
        SetBoneLengths(partsLengths);
}

// The two models are switched together, so after this call exactly one is set as enabled.
void SkeletonModel::ShowGeneratedModel(bool on)
{
    showGenerated = on ? 1 : 0;
    generatedModel.SetEnabled(showGenerated);
    importedModel.SetEnabled(!showGenerated);
}

void SkeletonModel::RestoreDefaultLengths()
{
    SetBoneLengths(DefaultBoneLengths);
}

// The switches take effect at once. The array must hold kMeshNodeCount entries, and the result is
// true in every case.
bool SkeletonModel::SetActiveMeshNodes(const int switches[kMeshNodeCount])
{
    std::copy(switches, switches + kMeshNodeCount, activeMeshNodes);
    ApplyActiveMeshNodes();
    return true;
}

bool SkeletonModel::GetActiveMeshNodes(int switches[kMeshNodeCount]) const
{
    std::copy(activeMeshNodes, activeMeshNodes + kMeshNodeCount, switches);
    return true;
}

void SkeletonModel::SetPlaneVisible(int on)
{
    planeVisible = on;
    dividingPlane.SetEnabled(on);
}

void SkeletonModel::Log(const char* format, ...)
{
    // Returning before va_start leaves no argument list to close.
    if (!owner)
        return;
    va_list args;
    va_start(args, format);
    owner->LogLine(FormatLine(format, args));
    va_end(args);
}

// With no owner to ask, the answer is yes, so BuildBodyPart then overwrites an existing part
// without a prompt.
bool SkeletonModel::Ask(const std::string& question)
{
    return owner ? owner->AskYesNo(question) : true;
}

void SkeletonModel::Tell(const std::string& message)
{
    if (owner)
        owner->ShowMessage(message);
}

void SkeletonModel::RepaintSkeleton()
{
    auto repaint = [](BodyElement& element) {
        element.SetEnabled(element.enabled);
        element.SetSolid(element.solid);
        element.SetAccent(element.accent);
    };
    int cursor = -1, b = 0;
    while (NextBone(true, false, cursor, b))
        repaint(bones[b]);
    int parent = 0, j = 0;
    cursor = -1;
    while (NextJoint(true, false, cursor, parent, j))
        repaint(joints[j]);
}

// Clearing partsPoseValid also turns UseBuiltLengths into a no-op until parts are recorded again.
void SkeletonModel::ClearAllBodyParts()
{
    for (Bone& bone : bones)
        bone.ClearBodyPart();
    partsPoseValid = 0;
    partsMeshVertices.clear();
}
