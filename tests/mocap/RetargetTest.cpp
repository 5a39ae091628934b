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

// Our rest ankles' height: the capture's floor goes there.
double Floor()
{
    return 0.5 * (OurRestSkeleton().joints[3].z + OurRestSkeleton().joints[7].z);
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
    ASSERT_TRUE(retargeter.Prepare(bvh, map, {}, error)) << error;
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
        {0, {0, 0, 33 * kLegScale + Floor()}, {0, 0, -1}, 0, 0},
        // The thigh turned 30 degrees about the capture's x (its left axis):
        // the leg swings back, towards -x.
        {1, {0, 0, 33 * kLegScale + Floor()}, {-0.5, 0, -std::sqrt(0.75)}, 30, 0},
        // The body moved to (5, 30, -2) and turned 90 degrees about the
        // vertical, to face +y.
        {2, {-2 * kLegScale, 5 * kLegScale, 30 * kLegScale + Floor()}, {0, 0, -1}, 0, 90},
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

TEST(Retarget, TheUpVectorTurnsWithTheJointThatCarriesTheSegmentsEnd)
{
    // The hip hangs from the root through a joint at the root's own place,
    // as in CMU captures; at rest the capture's pelvis points less steeply
    // down than ours.
    const BvhFile bvh = ParseOrFail(
        "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Xposition Yposition Zposition\n"
        " JOINT LHipJoint\n {\n  OFFSET 0 0 0\n  CHANNELS 1 Xrotation\n"
        "  JOINT LeftUpLeg\n  {\n   OFFSET 3 -1 0\n   CHANNELS 0\n"
        "   JOINT LeftLeg\n   {\n    OFFSET 0 -15 0\n    CHANNELS 0\n    End Site\n    {\n     OFFSET 0 -15 0\n"
        "    }\n   }\n  }\n }\n}\n"
        "MOTION\nFrames: 2\nFrame Time: 1\n0 31 0 0\n0 31 0 30\n");
    const JointMap map = MapOrFail(kLegMap, bvh);
    Retargeter retargeter;
    std::string error;
    ASSERT_TRUE(retargeter.Prepare(bvh, map, {}, error)) << error;

    // Ours points at -45 degrees in the y-z plane, the capture's at
    // atan2(-1, 3): the rest up vector is first turned about x by the
    // difference.
    const double lean = (std::atan2(-1.0, 3.0) + kPi / 4) * 180.0 / kPi;
    const Vec3d x(1, 0, 0), y(0, 1, 0);
    const Vec3d restUp = Turn(OurRestSkeleton().up[0], x, lean);
    const Vec3d restDirection = Normalize(Vec3d(0, 3, -1));
    for (int f = 0; f < 2; ++f) {
        RetargetedPose pose;
        ASSERT_TRUE(retargeter.Retarget(f, pose));
        // LHipJoint, not the root, turns the pelvis's end: 30 degrees about
        // the capture's x in the second frame.
        const double turn = f == 0 ? 0.0 : 30.0;
        ExpectVectorNear(pose.direction[0], Turn(restDirection, y, turn), 1e-7, "frame " + std::to_string(f + 1));
        ExpectVectorNear(pose.up[0], Turn(restUp, y, turn), 1e-7, "frame " + std::to_string(f + 1));
    }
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
    const double s = kLegScale, floor = Floor();
    struct Case {
        const char* what;
        RetargetOptions options;
        Vec3d frame1, frame3;
    } cases[] = {
        {"follow", {RootMotion::Follow, 0, 0.0}, {0, 0, 33 * s + floor}, {-2 * s, 5 * s, 30 * s + floor}},
        {"start at frame 3", {RootMotion::Start, 2, 0.0}, {2 * s, -5 * s, 33 * s + floor}, {0, 0, 30 * s + floor}},
        {"in place", {RootMotion::InPlace, 0, 0.0}, {0, 0, 33 * s + floor}, {0, 0, 30 * s + floor}},
        {"follow at scale 2", {RootMotion::Follow, 0, 2.0}, {0, 0, 66 + floor}, {-4, 10, 60 + floor}},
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
