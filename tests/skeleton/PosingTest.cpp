/*
 * Drives a built skeleton through joint drags, pose capture and pose application, then compares
 * joint positions, bone lengths, up vectors and mesh vertices with the expected geometry. The
 * fixture builds the model in a scene before each test, and several tests call Deform so that a
 * captured pose differs from the default. CapturePose writes a record from the scene and ApplyPose
 * puts a record back. With normalizePoses set the skeleton keeps its own bone lengths; with it
 * clear they follow the record's origins. In the same way rigidBones decides whether a drag turns
 * a bone or stretches it.
 */
#include <gtest/gtest.h>

#include <set>

#include "SkeletonScene.h"

namespace {

// Bones whose end joint starts no bone.
const std::set<int> kTipBones = {3, 7, 13, 15, 19, 21, 22, 23, 24, 27, 29, 32, 34, 36};

}  // namespace

class Posing : public SkeletonScene {
protected:
    // Stretches and bends the skeleton away from its default proportions.
    void Deform()
    {
        // With rigid bones the drags below would keep the lengths, and the round-trip tests could
        // not tell a restored length from a default one. The setting stays off after Deform
        // returns.
        model->SetRigidBones(0);
        model->MoveJoint(2, {1.0, 2.0, -1.5});    // left knee: thigh longer, bent
        model->MoveJoint(14, {0.5, 0.25, 0.0});   // left fingertips: a tip bone
        model->MoveJoint(27, {0.0, -0.5, 1.0});   // base of skull
        model->MoveJoint(0, {3.0, 0.0, 0.0});     // the whole skeleton
        model->MoveJoint(18, {0.0, 3.0, 2.0});    // right elbow
    }

    std::vector<Vec3d> JointPositions() const
    {
        std::vector<Vec3d> positions;
        for (int j = 0; j < kJointCount; ++j)
            positions.push_back(JointAt(j));
        return positions;
    }

    std::vector<Vec3d> BoneUps() const
    {
        std::vector<Vec3d> ups;
        for (const Bone& bone : model->bones) {
            Vector3 direction, up;
            bone.Shape()->GetOrientation(&scene, direction, up);
            ups.push_back(up);
        }
        return ups;
    }
};

TEST_F(Posing, BuildPlacesTheDefaultSkeletonAndRecordsItsPose)
{
    // The x is negative because scene axes mirror pose axes in x: DefaultJointPosition(4) has
    // +7.79.
    ExpectNear(JointAt(4), {-7.79, 3.13908, -33.49908}, 1e-5);
    EXPECT_EQ(model->poseValid, 1);
    for (int b = 0; b < kBoneCount; ++b) {
        Vec3d offset = DefaultJointOffsets[BoneJointTable[b][1]];
        EXPECT_NEAR(model->bones[b].length, Length(offset), 1e-5) << b;
        // The tube reaches from the start joint to the end joint.
        Vec3d tip = model->bones[b].Shape()->Transform({0, 0, 1});
        ExpectNear(tip, JointAt(BoneJointTable[b][1]), 1e-4, "bone " + std::to_string(b));
    }
    EXPECT_EQ(model->dividingPlane.Shape()->GetName(), "dividing plane");
    EXPECT_EQ(ColourOf(model->dividingPlane), 'h');
}

TEST_F(Posing, CaptureThenApplyRestoresTheSkeletonWithNormalizedPoses)
{
    Deform();
    std::vector<Vec3d> before = JointPositions();
    std::vector<Vec3d> ups = BoneUps();
    double lengths[kBoneCount];
    model->GetBoneLengths(lengths);

    // Set before both calls: capture then records origins for default lengths, and apply rebuilds
    // the joints from the bones' current lengths. That is why even the tips return to their
    // stretched places here.
    model->normalizePoses = 1;
    PoseRecord pose;
    model->CapturePose(pose, 0);
    model->ApplyPose(model->workPose);  // somewhere else first
    model->ApplyPose(pose);
    std::vector<Vec3d> after = JointPositions();
    std::vector<Vec3d> upsAfter = BoneUps();
    for (int j = 0; j < kJointCount; ++j)
        ExpectNear(after[j], before[j], 1e-3, "joint " + std::to_string(j));
    for (int b = 0; b < kBoneCount; ++b) {
        EXPECT_NEAR(model->bones[b].length, lengths[b], 1e-5) << b;
        ExpectNear(upsAfter[b], ups[b], 1e-4, "up of bone " + std::to_string(b));
    }
}

TEST_F(Posing, CaptureThenApplyGivesTipBonesTheirDefaultLengths)
{
    Deform();
    std::vector<Vec3d> before = JointPositions();
    PoseRecord pose;
    model->CapturePose(pose, 0);
    model->ApplyPose(model->workPose);
    model->ApplyPose(pose);
    std::vector<Vec3d> after = JointPositions();
    for (int j = 1; j < kJointCount; ++j) {
        int b = JointInboundBone(j);
        Vec3d expected = before[j];
        if (kTipBones.count(b)) {
            // The record holds start points and angles only, so nothing in it tells where a tip
            // ends. The start joint comes back in place and the direction is kept, but the length
            // falls back to the default.
            Vec3d start = before[BoneJointTable[b][0]];
            expected = start + Normalize(before[j] - start) * DefaultBoneLength(b);
            EXPECT_NEAR(model->bones[b].length, DefaultBoneLength(b), 1e-5) << b;
        }
        ExpectNear(after[j], expected, 1e-3, "joint " + std::to_string(j));
    }
    // The deformed thigh keeps its new length: it is no tip.
    EXPECT_NEAR(model->bones[1].length, Length(before[2] - before[1]), 1e-4);
}

TEST_F(Posing, CaptureFindsTheAnglesOfAxisAlignedBones)
{
    // Bone 0 along +x of pose axes (scene -x), up +y.
    PlaceJointAt(1, {-4, 0, 0});
    // PlaceJointAt moves joint shapes without refitting the bone, so UpdateBone must follow before
    // the capture; its second argument gives the up vector.
    model->UpdateBone(0, {0, 1, 0});
    // Bone 4 along +z of pose axes.
    PlaceJointAt(5, {0, 0, 4});
    model->UpdateBone(4, {0, 1, 0});
    PoseRecord pose;
    model->CapturePose(pose, 0);
    EXPECT_EQ(pose.boneAngles[0][0], 0.0);
    EXPECT_EQ(pose.boneAngles[0][1], 0.0);
    // The angle about z comes out as a full turn, twice the code's own pi of 3.1415926838, and not
    // as 0. The comparison is exact, so a more precise pi would fail here.
    EXPECT_EQ(pose.boneAngles[0][2], 6.2831853676);
    EXPECT_EQ(pose.boneAngles[4][1], 1.5707963419);
    EXPECT_EQ(pose.Name(), "");
}

TEST_F(Posing, NormalizedCaptureStoresDefaultLengthOrigins)
{
    Deform();
    // Deform left the bones free, so this drag stretches bone 0 and separates the joint's scene
    // position from the place a default-length pelvis gives it.
    model->MoveJoint(1, {0, 0, 2});  // a longer left pelvis
    model->normalizePoses = 1;
    double lengths[kBoneCount];
    model->GetBoneLengths(lengths);
    PoseRecord pose;
    model->CapturePose(pose, 0);
    // Bone 1 starts at joint 1: where the default-length pelvis puts it.
    BoneEndResult hip = SkeletonModel::BoneEnd({pose.boneOrigins[0][0], pose.boneOrigins[0][1], pose.boneOrigins[0][2]},
                                               {pose.boneAngles[0][0], pose.boneAngles[0][1], pose.boneAngles[0][2]},
                                               DefaultBoneLength(0));
    ExpectNear({pose.boneOrigins[1][0], pose.boneOrigins[1][1], pose.boneOrigins[1][2]}, hip.end, 1e-5);
    // The record uses pose axes, so x changes sign before the scene position can be compared with
    // it.
    Vec3d scene1 = JointAt(1);
    EXPECT_GT(Length(Vec3d(-scene1.x, scene1.y, scene1.z) - Vec3d(hip.end)), 1e-3)
        << "the stored origin is not the current scene position";
    // The skeleton keeps its own lengths.
    for (int b = 0; b < kBoneCount; ++b)
        EXPECT_NEAR(model->bones[b].length, lengths[b], 1e-5) << b;
}

TEST_F(Posing, PosesWithLongerLegsChangeLengthsOnlyWithoutNormalizing)
{
    // Thighs 1 and 5 end at joints 2 and 6, where calves 2 and 6 start. Lowering those two origins
    // by 3 makes the hip-to-knee distances in the record longer while the angles stay as they
    // were.
    PoseRecord longLegs = model->workPose;
    // The calves start at the knees: lower their origins and the thighs grow.
    for (int calf : {2, 6})
        longLegs.boneOrigins[calf][2] -= 3.0;
    double before[kBoneCount];
    model->GetBoneLengths(before);

    model->normalizePoses = 1;
    model->ApplyPose(longLegs);
    for (int b = 0; b < kBoneCount; ++b)
        EXPECT_NEAR(model->bones[b].length, before[b], 1e-5) << b;

    model->normalizePoses = 0;
    model->ApplyPose(longLegs);
    EXPECT_GT(model->bones[1].length, before[1] + 1.0);
    EXPECT_GT(model->bones[5].length, before[5] + 1.0);
}

TEST_F(Posing, RigidDragKeepsBoneLengths)
{
    double thigh = model->bones[1].length;
    double calf = model->bones[2].length;
    Vec3d ankleFromKnee = JointAt(3) - JointAt(2);
    model->SetRigidBones(1);
    // The knee is not expected at the dragged position, only at the thigh's length from joint 1,
    // with the bone refitted to reach it.
    model->MoveJoint(2, {5, 5, 5});
    EXPECT_NEAR(Length(JointAt(2) - JointAt(1)), thigh, 1e-4);
    EXPECT_NEAR(model->bones[1].length, thigh, 1e-4);
    // The calf moved rigidly with the knee.
    ExpectNear(JointAt(3) - JointAt(2), ankleFromKnee, 1e-4);
    EXPECT_EQ(model->bones[2].length, calf);
    Vec3d tip = model->bones[1].Shape()->Transform({0, 0, 1});
    ExpectNear(tip, JointAt(2), 1e-4);

    // Dragging onto the parent joint leaves the joint where it was.
    Vec3d knee = JointAt(2);
    // The target coincides with joint 1, which leaves no direction in which to lay out a rigid
    // thigh.
    model->MoveJoint(2, JointAt(1) - knee);
    ExpectNear(JointAt(2), knee, 1e-5);
}

TEST_F(Posing, FreeDragStretchesTheInboundBone)
{
    model->SetRigidBones(0);
    Vec3d knee = JointAt(2);
    model->MoveJoint(2, {0, 0, -4});
    ExpectNear(JointAt(2), knee + Vec3d(0, 0, -4), 1e-5);
    EXPECT_NEAR(model->bones[1].length, Length(JointAt(2) - JointAt(1)), 1e-5);
    Vec3d tip = model->bones[1].Shape()->Transform({0, 0, 1});
    ExpectNear(tip, JointAt(2), 1e-4);
}

TEST_F(Posing, CoincidentJointsGiveAShortBoneAlongSceneZ)
{
    PlaceJointAt(2, JointAt(1));
    model->UpdateBone(1, {0, 1, 0});
    // A zero distance gives no direction and would give a zero scale, so a tiny positive length
    // and scene +z stand in.
    EXPECT_EQ(model->bones[1].length, 0.00001);
    Vector3 direction, up;
    model->bones[1].Shape()->GetOrientation(&scene, direction, up);
    ExpectNear(direction, {0, 0, 1}, 1e-6);
}

TEST_F(Posing, RestoreDefaultsAndHipsToOrigin)
{
    Deform();
    model->normalizePoses = 1;
    model->RestoreDefaults();
    for (int b = 0; b < kBoneCount; ++b)
        EXPECT_NEAR(model->bones[b].length, DefaultBoneLength(b), 1e-5) << b;

    model->MoveJoint(0, {3, 1, 0});
    auto imported = std::make_unique<C3dImportShape>();
    imported->CreateSphere(2.0, 4);
    model->importedModel.SetShape(std::move(imported));
    // Hung directly under the scene and not under a joint, the imported model does not follow the
    // root, so HipsToOrigin has to shift it separately by the same vector.
    scene.AddChild(model->importedModel.Shape());
    model->importedModel.Shape()->SetPosition(&scene, {5, 5, 5});
    Vec3d root = JointAt(0);
    Vec3d toes = JointAt(4);
    model->HipsToOrigin();
    ExpectNear(JointAt(0), {0, 0, 0}, 1e-6);
    ExpectNear(JointAt(4), toes - root, 1e-4);
    ExpectNear(model->importedModel.Shape()->GetPosition(&scene), Vec3d(5, 5, 5) - root, 1e-5);
}

TEST_F(Posing, BodyPartsFollowTheirBonesInTheGeneratedModel)
{
    // Three imported vertices beside the left calf, bound to it.
    ModelMesh& imported = model->importedModel.mesh;
    Vec3d knee = JointAt(2), ankle = JointAt(3);
    Vec3d mid = (knee + ankle) * 0.5;
    imported.vertexCount = 4;
    imported.vertices[0] = (mid + Vec3d(1, 0, 0)).ToFloat();
    imported.vertices[1] = (mid + Vec3d(0, 1, 0)).ToFloat();
    imported.vertices[2] = (mid + Vec3d(0, 0, 2)).ToFloat();
    imported.vertices[3] = {50, 50, 50};  // in no part
    imported.triangleCount = 1;
    // One face is a corner count and that many vertex numbers, and a count of 0 ends the list.
    const int words[5] = {3, 0, 1, 2, 0};
    std::copy(words, words + 5, imported.faces);
    for (int v = 0; v < 3; ++v)
        model->bones[2].partVertices.SetRange(v, 1);

    PoseRecord scratch;
    // The second argument 1 also gathers each bone's bound vertices into its own mesh; the other
    // tests pass 0 and take only the pose.
    model->CapturePose(scratch, 1);
    ASSERT_TRUE(model->bones[2].HasBodyPart());
    EXPECT_EQ(model->bones[2].mesh.vertexCount, 3);
    EXPECT_FALSE(model->bones[1].HasBodyPart());
    model->UpdateGeneratedModel();
    const ModelMesh& generated = model->generatedModel.mesh;
    for (int v = 0; v < 4; ++v)
        ExpectNear(generated.vertices[v], imported.vertices[v], 1e-4, "vertex " + std::to_string(v));
    EXPECT_EQ(generated.groupCount, 1);
    EXPECT_EQ(generated.groupNames[0], "default");
    ASSERT_NE(model->generatedModel.Shape(), nullptr);
    EXPECT_EQ(model->generatedModel.Shape()->GetName(), "Synthesized");
    EXPECT_EQ(model->generatedModel.enabled, 0);

    // Swing the calf about the knee: the part turns with it.
    model->SetRigidBones(1);
    model->MoveJoint(3, {0, 8, 0});
    model->UpdateGeneratedModel();
    // A turn that keeps the calf's length keeps each part vertex at its distance from both ends.
    // Checking those two distances avoids working out the turned positions.
    Vec3d newKnee = JointAt(2), newAnkle = JointAt(3);
    for (int v = 0; v < 3; ++v) {
        EXPECT_NEAR(Length(Vec3d(generated.vertices[v]) - newKnee), Length(Vec3d(imported.vertices[v]) - knee), 1e-3);
        EXPECT_NEAR(Length(Vec3d(generated.vertices[v]) - newAnkle), Length(Vec3d(imported.vertices[v]) - ankle),
                    1e-3);
    }
    // Tolerance 0: a vertex bound to no bone must be taken over unchanged, with no rounding from a
    // bone's transform.
    ExpectNear(generated.vertices[3], {50, 50, 50}, 0);

    // A second capture with parts asks before overwriting the part.
    owner.answer = false;
    model->CapturePose(scratch, 1);
    ASSERT_EQ(owner.questions.size(), 1u);
    EXPECT_EQ(owner.questions[0], "OK to overwrite 'left calf'?");
}
