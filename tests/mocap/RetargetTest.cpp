#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MocapFixtures.h"
#include "SkeletonScene.h"
#include "mocap/Retarget.h"

namespace {

const double kPi = 3.14159265358979323846;

Vec3d Turn(const Vec3d& v, const Vec3d& axis, double degrees)
{
    const double a = degrees * kPi / 180.0;
    return v * std::cos(a) + Cross(axis, v) * std::sin(a) + axis * (Dot(axis, v) * (1.0 - std::cos(a)));
}


class LegCapture : public SkeletonScene {
protected:
    void SetUp() override
    {
        SkeletonScene::SetUp();
        bvh = ParseOrFail(kLegBvh);
        map = MapOrFail(kLegMap, bvh);
    }

    Vec3d PoseJointAt(int j) const
    {
        Vec3d p = JointAt(j);
        return {-p.x, p.y, p.z};
    }

    BvhFile bvh;
    JointMap map;
};

// Our hip height over the capture's, for the left leg of the leg file:
// (hip drop + thigh + calf) = 3.13908 + 14.62 + 15.74 against 3 + 15 + 15.
const double kLegScale = (3.13908 + 14.62 + 15.74) / 33.0;

// Our root's height for the leg file's root at height y. The capture's floor
// is where its ankle gets lowest, standing straight in frame 3 (root at 30,
// ankle at -3); there our left ankle stands at its rest height, below a
// straight leg of our bone lengths (the pelvis at 45 degrees).
double LegRootHeight(double y, double scale = kLegScale)
{
    const double straightLeg = 4.44 * std::sqrt(0.5) + 14.62 + 15.74;
    return OurRestSkeleton().joints[3].z + straightLeg + (y - 30.0) * scale;
}

}  // namespace

TEST_F(LegCapture, RestSkeletonIsTheOneTheToolBuildsFacingXWithItsLeftOnY)
{
    // Built from the tables, no pose recorded: the work pose is the rest pose.
    const RestSkeleton& rest = OurRestSkeleton();
    for (int b = 0; b < kBoneCount; ++b) {
        const C3dMatrix m = PoseRotation(model->workPose.boneAngles[b]);
        ExpectVectorNear(rest.direction[b], m * Vec3d(1, 0, 0), 1e-5, BoneNames[b]);
        ExpectVectorNear(rest.up[b], m * Vec3d(0, 1, 0), 1e-5, BoneNames[b]);
        EXPECT_NEAR(Dot(rest.direction[b], rest.up[b]), 0.0, 1e-12) << BoneNames[b];
    }
    for (int j = 0; j < kJointCount; ++j)
        ExpectVectorNear(rest.joints[j], PoseJointAt(j), 1e-5, JointNames[j]);

    // The axes a capture is turned into: forward +x, left +y, up +z.
    EXPECT_GT(rest.joints[1].y, 0.0);   // left hip
    EXPECT_GT(rest.joints[11].y, 0.0);  // left shoulder
    EXPECT_LT(rest.joints[5].y, 0.0);   // right hip
    EXPECT_GT(rest.joints[4].x, rest.joints[3].x + 7.0);  // the left toes ahead of the ankle
    EXPECT_GT(rest.joints[28].z, rest.joints[26].z + 7.0);  // the top of the head above the collar
}

TEST_F(LegCapture, KnownRotationsGiveKnownDirectionsUpVectorsAndAngles)
{
    Retargeter retargeter;
    std::string error;
    RetargetOptions follow;
    follow.root = RootMotion::Follow;
    ASSERT_TRUE(retargeter.Prepare(bvh, map, follow, error)) << error;
    EXPECT_NEAR(retargeter.RootScale(), kLegScale, 1e-6);
    EXPECT_EQ(retargeter.FollowingBoneCount(), 3);  // left pelvis, thigh, calf
    EXPECT_EQ(retargeter.SegmentStart(1), 1);
    EXPECT_EQ(retargeter.SegmentEnd(2), 3);
    EXPECT_EQ(retargeter.SegmentStart(3), -1);

    const RestSkeleton& rest = OurRestSkeleton();
    const Vec3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct Expected {
        int frame;
        Vec3d root;
        Vec3d thigh;      // direction of bones 1 and 2
        double turnY;     // about pose y (the capture's x): the thigh's turn
        double turnZ;     // about pose z (up): the body's turn
    } frames[] = {
        {0, {0, 0, LegRootHeight(33)}, {0, 0, -1}, 0, 0},
        // The thigh turned 30 degrees about the capture's x (its left axis):
        // the leg swings back, towards -x.
        {1, {0, 0, LegRootHeight(33)}, {-0.5, 0, -std::sqrt(0.75)}, 30, 0},
        // The body moved to (5, 30, -2) and turned 90 degrees about the
        // vertical, to face +y.
        {2, {-2 * kLegScale, 5 * kLegScale, LegRootHeight(30)}, {0, 0, -1}, 0, 90},
    };
    // Directions and up vectors are as the angles realise them; the angles
    // pass through the kit's degree conversion, good to about 1e-8.
    for (const Expected& e : frames) {
        const std::string at = "frame " + std::to_string(e.frame + 1);
        RetargetedPose pose;
        ASSERT_TRUE(retargeter.Retarget(e.frame, pose));
        ExpectVectorNear(pose.joints[0], e.root, 1e-5, at);
        for (int b : {1, 2}) {
            ExpectVectorNear(pose.direction[b], e.thigh, 1e-7, at + ", bone " + std::to_string(b));
            // The rest up vector turned with the joint that carries the
            // segment, here the same turn as the direction's.
            ExpectVectorNear(pose.up[b], Turn(Turn(rest.up[b], y, e.turnY), z, e.turnZ), 1e-7, at);
        }
        // Every other bone keeps its rest orientation relative to its parent:
        // the foot rides on the calf, the rest on the root.
        for (int b = 0; b < kBoneCount; ++b) {
            if (b == 1 || b == 2)
                continue;
            const double turnY = b == 3 ? e.turnY : 0.0;
            ExpectVectorNear(pose.direction[b], Turn(Turn(rest.direction[b], y, turnY), z, e.turnZ), 1e-7,
                             at + ", " + BoneNames[b]);
            ExpectVectorNear(pose.up[b], Turn(Turn(rest.up[b], y, turnY), z, e.turnZ), 1e-7, at);
        }
        // The angles turn +x and +y onto the direction and up vector, and
        // each joint is its parent plus the bone's vector at our length.
        for (int b = 0; b < kBoneCount; ++b) {
            const C3dMatrix m = PoseRotation(pose.angles[b]);
            ExpectVectorNear(m * x, pose.direction[b], 1e-12, at);
            ExpectVectorNear(m * y, pose.up[b], 1e-12, at);
            const Vec3d bone = pose.joints[BoneJointTable[b][1]] - pose.joints[BoneJointTable[b][0]];
            EXPECT_NEAR(Length(bone), DefaultBoneLengths[b], 1e-9) << at;
        }
    }
    // The swung thigh's heading, worked out by hand with the capture's
    // constants: the plane angle of (-0.5, -0.866) in x-z.
    RetargetedPose swung;
    retargeter.Retarget(1, swung);
    EXPECT_NEAR(swung.angles[1].y, std::atan(std::sqrt(3.0)) - kHalfTurn, 1e-9);
}

TEST(Retarget, BodyBonesTurnWithTheirJointAndLimbsTurnTheirUpVectorWithIt)
{
    // The hip hangs from the root through a joint at the root's own place,
    // as in CMU captures; at rest the capture's pelvis points less steeply
    // down than ours, and its thigh leans out where ours hangs straight.
    const BvhFile bvh = ParseOrFail(
        "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 4 Xposition Yposition Zposition Xrotation\n"
        " JOINT LHipJoint\n {\n  OFFSET 0 0 0\n  CHANNELS 1 Xrotation\n"
        "  JOINT LeftUpLeg\n  {\n   OFFSET 3 -1 0\n   CHANNELS 1 Xrotation\n"
        "   JOINT LeftLeg\n   {\n    OFFSET 1 -15 0\n    CHANNELS 0\n    End Site\n    {\n     OFFSET 0 -15 0\n"
        "    }\n   }\n  }\n }\n}\n"
        "MOTION\nFrames: 2\nFrame Time: 1\n0 31 0 0 0 0\n0 31 0 20 10 30\n");
    const JointMap map = MapOrFail(kLegMap, bvh);
    const RestSkeleton& rest = OurRestSkeleton();
    const Vec3d x(1, 0, 0), y(0, 1, 0);
    // The thigh's rest segment in pose axes, and the lean that takes our
    // straight thigh onto it (about pose x).
    const Vec3d thighAtRest = Normalize(Vec3d(0, 1, -15));
    const double lean = std::atan2(1.0, 15.0) * 180.0 / kPi;

    for (int restFrame : {-1, 1}) {
        RetargetOptions options;
        options.restFrame = restFrame;
        Retargeter retargeter;
        std::string error;
        ASSERT_TRUE(retargeter.Prepare(bvh, map, options, error)) << error;
        EXPECT_TRUE(retargeter.TurnsWithCapture(0));
        EXPECT_FALSE(retargeter.TurnsWithCapture(1));
        for (int f = 0; f < 2; ++f) {
            const std::string at = "rest " + std::to_string(restFrame) + ", frame " + std::to_string(f + 1);
            RetargetedPose pose;
            ASSERT_TRUE(retargeter.Retarget(f, pose));
            // The pelvis turns with LHipJoint, the joint that swings the hip,
            // away from its rest, keeping our shape: 20 degrees of the hips
            // and 10 of its own about the capture's x in the second frame.
            const double hipTurn = (f == 1 ? 30.0 : 0.0) - (restFrame == 1 ? 30.0 : 0.0);
            ExpectVectorNear(pose.direction[0], Turn(rest.direction[0], y, hipTurn), 1e-7, at);
            ExpectVectorNear(pose.up[0], Turn(rest.up[0], y, hipTurn), 1e-7, at);
            if (restFrame != -1)
                continue;
            // The thigh points along the capture's thigh; its up vector is
            // ours leant onto the capture's rest thigh, then turned with
            // LeftUpLeg (20 + 10 + 30 degrees in the second frame).
            const double legTurn = f == 1 ? 60.0 : 0.0;
            ExpectVectorNear(pose.direction[1], Turn(thighAtRest, y, legTurn), 1e-7, at);
            ExpectVectorNear(pose.up[1], Turn(Turn(rest.up[1], x, lean), y, legTurn), 1e-7, at);
        }
    }
}

TEST(Retarget, APlantedFootStandsLevelOnOurFloorAndAJumpKeepsItsFlight)
{
    // A leg whose ankle sits 1 above its toes, which are 3 ahead. It stands
    // (ankle at height 2), jumps 20 high and lands, crouches with the ankle
    // still planted and the foot still flat, and then the capture glitches
    // for one frame: the whole body 5 lower.
    const BvhFile bvh = ParseOrFail(
        "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Xposition Yposition Zposition\n"
        " JOINT LeftUpLeg\n {\n  OFFSET 3 -3 0\n  CHANNELS 1 Xrotation\n"
        "  JOINT LeftLeg\n  {\n   OFFSET 0 -15 0\n   CHANNELS 1 Xrotation\n"
        "   JOINT LeftFoot\n   {\n    OFFSET 0 -14 0\n    CHANNELS 1 Xrotation\n"
        "    End Site\n    {\n     OFFSET 0 -1 3\n    }\n   }\n  }\n }\n}\n"
        "MOTION\nFrames: 8\nFrame Time: 0.05\n"
        "0 34 0 0 0 0\n0 34 0 0 0 0\n0 44 0 0 0 0\n0 54 0 0 0 0\n0 44 0 0 0 0\n0 34 0 0 0 0\n"
        "0 30.114736709748 0 -30 60 -30\n0 29 0 0 0 0\n");
    const JointMap map = MapOrFail("hip anchor = Hips\nleft hip = LeftUpLeg\nleft knee = LeftLeg\n"
                                   "left ankle = LeftFoot\nleft toes = end of LeftFoot\n",
                                   bvh);
    Retargeter retargeter;
    std::string error;
    ASSERT_TRUE(retargeter.Prepare(bvh, map, {}, error)) << error;
    const double scale = (3.13908 + 14.62 + 15.74) / 32.0;
    EXPECT_NEAR(retargeter.RootScale(), scale, 1e-6);  // from the table's float offsets

    const RestSkeleton& rest = OurRestSkeleton();
    RetargetedPose pose[8];
    // Positions to 1e-5: the angles pass through the kit's degree conversion.
    for (int f = 0; f < 7; ++f) {
        const std::string at = "frame " + std::to_string(f + 1);
        ASSERT_TRUE(retargeter.Retarget(f, pose[f]));
        // The capture's foot is as flat as when it stands: ours is level.
        EXPECT_NEAR(pose[f].joints[4].z, pose[f].joints[3].z, 1e-5) << at;
        EXPECT_FALSE(pose[f].bent[1] || pose[f].bent[2]) << at;
    }
    for (int f : {0, 1, 5, 6})
        EXPECT_NEAR(pose[f].joints[3].z, rest.joints[3].z, 1e-5) << "planted in frame " << f + 1;
    // In the air the root rises as the capture's does, scaled.
    EXPECT_NEAR(pose[2].joints[0].z - pose[1].joints[0].z, 10 * scale, 1e-5);
    EXPECT_NEAR(pose[3].joints[0].z - pose[1].joints[0].z, 20 * scale, 1e-5);
    EXPECT_NEAR(pose[4].joints[0].z - pose[5].joints[0].z, 10 * scale, 1e-5);
    // The glitch lasts less than the tenth of a second a floor must hold, so
    // the floor stays where the capture stands; the glitch frame itself
    // bends our knee rather than sink the ankle through it.
    ASSERT_TRUE(retargeter.Retarget(7, pose[7]));
    EXPECT_NEAR(pose[7].joints[3].z, rest.joints[3].z, 1e-5);
    EXPECT_TRUE(pose[7].bent[1] && pose[7].bent[2]);
    // Crouching, the root comes down by our bent leg's shortening.
    EXPECT_NEAR(pose[1].joints[0].z - pose[6].joints[0].z, (14.62 + 15.74) * (1.0 - std::sqrt(0.75)), 1e-5);
}

TEST_F(LegCapture, ApplyingTheRecordPutsEveryJointWhereTheRetargetingDid)
{
    Retargeter retargeter;
    std::string error;
    ASSERT_TRUE(retargeter.Prepare(bvh, map, {}, error)) << error;
    for (int f = 0; f < bvh.frameCount; ++f) {
        PoseRecord record;
        RetargetedPose pose;
        ASSERT_TRUE(retargeter.MakeRecord(f, record));
        ASSERT_TRUE(retargeter.Retarget(f, pose));
        EXPECT_EQ(record.Name(), "");
        double lengths[kBoneCount];
        model->LengthsFromPose(record, lengths);
        for (int b = 0; b < kBoneCount; ++b)
            EXPECT_NEAR(lengths[b], DefaultBoneLengths[b], 1e-9) << BoneNames[b];

        model->ApplyPose(record);
        for (int j = 0; j < kJointCount; ++j)
            ExpectVectorNear(PoseJointAt(j), pose.joints[j], 1e-4, JointNames[j]);
        // The tool's own capture of the placed skeleton finds the same turns.
        PoseRecord captured;
        model->CapturePose(captured, 0);
        for (int b = 0; b < kBoneCount; ++b) {
            const C3dMatrix mine = PoseRotation(record.boneAngles[b]), tools = PoseRotation(captured.boneAngles[b]);
            ExpectVectorNear(tools * Vec3d(1, 0, 0), mine * Vec3d(1, 0, 0), 1e-5, BoneNames[b]);
            ExpectVectorNear(tools * Vec3d(0, 1, 0), mine * Vec3d(0, 1, 0), 1e-5, BoneNames[b]);
        }
    }
}

TEST_F(LegCapture, TheRootFollowsScaledOrStaysOverTheOrigin)
{
    const double s = kLegScale;
    const double up1 = LegRootHeight(33), up3 = LegRootHeight(30);
    struct Case {
        const char* what;
        RetargetOptions options;
        Vec3d frame1, frame3;
    } cases[] = {
        {"follow", {RootMotion::Follow, 0, 0.0}, {0, 0, up1}, {-2 * s, 5 * s, up3}},
        {"start at frame 3", {RootMotion::Start, 2, 0.0}, {2 * s, -5 * s, up1}, {0, 0, up3}},
        {"in place", {RootMotion::InPlace, 0, 0.0}, {0, 0, up1}, {0, 0, up3}},
        {"follow at scale 2", {RootMotion::Follow, 0, 2.0}, {0, 0, LegRootHeight(33, 2.0)},
         {-4, 10, LegRootHeight(30, 2.0)}},
    };
    for (const Case& c : cases) {
        Retargeter retargeter;
        std::string error;
        ASSERT_TRUE(retargeter.Prepare(bvh, map, c.options, error)) << c.what << ": " << error;
        RetargetedPose pose;
        retargeter.Retarget(0, pose);
        ExpectVectorNear(pose.joints[0], c.frame1, 1e-5, c.what);
        retargeter.Retarget(2, pose);
        ExpectVectorNear(pose.joints[0], c.frame3, 1e-5, c.what);
    }
}

TEST_F(LegCapture, PrepareRefusesWhatItCannotUse)
{
    const JointMap noKnee = MapOrFail("hip anchor = Hips\nleft hip = LeftUpLeg\n", bvh);
    JointMap noRoot = map;
    noRoot.source[0] = -1;
    JointMap wrongIndex = map;
    wrongIndex.source[2] = 4;
    struct Case {
        const char* what;
        JointMap map;
        RetargetOptions options;
        const char* error;
    } cases[] = {
        {"no leg to scale by", noKnee, {},
         "no leg of the joint map has counterparts for hip, knee and ankle, so the root's motion cannot be scaled "
         "by hip height; set the root scale explicitly"},
        {"a scale out of range", map, {RootMotion::Follow, 0, 1e9},
         "the root scale must lie between 0.000001 and 1000000"},
        {"a start frame past the end", map, {RootMotion::Start, 3, 0.0}, "the start frame is not a frame of the file"},
        {"a rest frame past the end", map, {RootMotion::InPlace, 0, 0.0, 3}, "the rest frame is not a frame of the file"},
        {"a last frame past the end", map, {RootMotion::InPlace, 0, 0.0, -1, 0, 3, 1},
         "the frames to retarget are not frames of the file"},
        {"no step", map, {RootMotion::InPlace, 0, 0.0, -1, 0, -1, 0}, "the frames to retarget are not frames of the file"},
        {"no root", noRoot, {}, "the joint map gives no counterpart for the hip anchor"},
        {"a joint the file lacks", wrongIndex, {}, "the joint map refers to a joint the file does not have"},
    };
    for (const Case& c : cases) {
        Retargeter retargeter;
        std::string error;
        EXPECT_FALSE(retargeter.Prepare(bvh, c.map, c.options, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        RetargetedPose pose;
        EXPECT_FALSE(retargeter.Retarget(0, pose)) << c.what;
    }

    // With the scale given, a map without legs works.
    Retargeter retargeter;
    std::string error;
    EXPECT_TRUE(retargeter.Prepare(bvh, noKnee, {RootMotion::Follow, 0, 1.0}, error)) << error;
    EXPECT_EQ(retargeter.FollowingBoneCount(), 1);
}
