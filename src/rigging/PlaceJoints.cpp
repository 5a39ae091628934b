/*
 * Moves the skeleton's joints onto the fitted positions, then re-aims its bones. Start directions
 * and ups are recorded before any joint moves, because the last loop turns each up vector from
 * them.
 */
#include "rigging/PlaceJoints.h"

#include "rigging/ShortestTurn.h"

void PlaceJoints(SkeletonModel& model, const std::array<Vec3d, kJointCount>& target)
{
    model.RestoreDefaults();
    Vec3d startDirection[kBoneCount], startUp[kBoneCount];
    for (int b = 0; b < kBoneCount; ++b) {
        Vector3 direction, up;
        if (model.bones[b].Shape())
            model.bones[b].Shape()->GetOrientation(model.sceneFrame, direction, up);
        startDirection[b] = Normalize(Vec3d(direction));
        startUp[b] = Normalize(Vec3d(up));
    }

    const int rigid = model.rigidBones;
    // Zero for the moves only; the model's own setting comes back before the bones are updated.
    model.SetRigidBones(0);
    int cursor = -1, parent = 0, j = 0;
    while (model.NextJointPair(true, false, cursor, parent, j)) {
        C3dShape* shape = model.joints[j].Shape();
        if (!shape)
            continue;
        // Read afresh for each joint, since moving a parent carries its children: one already
        // carried 2 of the 5 units it needs is moved only 3.
        const Vec3d now = shape->GetPosition(model.sceneFrame);
        model.MoveJoint(j, target[j] - now);
    }
    model.SetRigidBones(rigid);

    int b = 0;
    cursor = -1;
    while (model.NextBone(true, false, cursor, b)) {
        const Bone& bone = model.bones[b];
        if (!bone.Shape() || !bone.startJoint->Shape() || !bone.endJoint->Shape())
            continue;
        const Vec3d from = bone.startJoint->Shape()->GetPosition(model.sceneFrame);
        const Vec3d to = bone.endJoint->Shape()->GetPosition(model.sceneFrame);
        const Vec3d up = TurnShortest(startDirection[b], Normalize(to - from), startUp[b]);
        model.UpdateBone(b, up.ToFloat());
    }
}
