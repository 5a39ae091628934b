// The converter on a real capture: Debian's copy of CMU motion 01_01
// (2,752 frames at 120 a second, CMU joint names).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MocapFixtures.h"
#include "SampleModels.h"
#include "ScratchFiles.h"
#include "ScriptedFrameHost.h"
#include "SkeletonScene.h"
#include "bvh2spz/BvhConversion.h"
#include "flexmodel/PoseFile.h"
#include "mocap/BvhMotion.h"
#include "mocap/Retarget.h"

namespace {

const std::string kCapture = samplemodels::Path("BVH/01_01.bvh");

// Each bone of ours that follows the capture, and the segment it follows.
struct Counterpart {
    int bone;
    const char* from;
    const char* to;  // a joint, or "" for the End Site below `from`
};

const Counterpart kCmuSegments[] = {
    {0, "Hips", "LeftUpLeg"},       {1, "LeftUpLeg", "LeftLeg"},      {2, "LeftLeg", "LeftFoot"},
    {3, "LeftFoot", "LeftToeBase"}, {4, "Hips", "RightUpLeg"},        {5, "RightUpLeg", "RightLeg"},
    {6, "RightLeg", "RightFoot"},   {7, "RightFoot", "RightToeBase"}, {8, "Hips", "Spine"},
    {9, "Spine", "Spine1"},         {10, "Spine1", "LeftArm"},        {11, "LeftArm", "LeftForeArm"},
    {12, "LeftForeArm", "LeftHand"}, {13, "LeftHand", "LFingers"},    {14, "LeftHand", "LFingers"},
    {16, "Spine1", "RightArm"},     {17, "RightArm", "RightForeArm"}, {18, "RightForeArm", "RightHand"},
    {19, "RightHand", "RFingers"},  {20, "RightHand", "RFingers"},    {25, "Spine1", "Neck1"},
    {26, "Neck1", "Head"},          {27, "Head", ""},
};

constexpr int kStep = 4;
constexpr int kPoses = 688;  // 2,752 frames, every fourth

class CaptureFile : public SkeletonScene {
protected:
    void SetUp() override
    {
        if (!samplemodels::Installed())
            GTEST_SKIP() << samplemodels::MissingReason();
        SkeletonScene::SetUp();
        options.input = kCapture;
        options.output = scratch.File("capture.spz");
        options.step = kStep;
    }

    Vec3d PoseJointAt(int j) const
    {
        Vec3d p = JointAt(j);
        return {-p.x, p.y, p.z};
    }

    ScratchDirectory scratch;
    BvhConversionOptions options;
};

}  // namespace

TEST_F(CaptureFile, EveryConvertedFrameFollowsTheCaptureWithinHalfADegreeAndKeepsOurLengths)
{
    BvhConversionReport report;
    std::string error;
    ASSERT_TRUE(ConvertBvhToPoseFile(options, report, error)) << error;
    EXPECT_EQ(report.fileFrames, 2752);
    EXPECT_EQ(report.mapName, "cmu");
    EXPECT_EQ(report.followingBones, static_cast<int>(std::size(kCmuSegments)));
    EXPECT_EQ(report.poses, kPoses);
    EXPECT_EQ(report.firstName, "01_01_1");
    EXPECT_EQ(report.lastName, "01_01_688");

    std::vector<PoseRecord> records;
    ASSERT_TRUE(ReadPoseFileRecords(options.output, records, error)) << error;
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kPoses));

    BvhFile bvh;
    BvhError bvhError;
    ASSERT_TRUE(ReadBvhFile(kCapture, bvh, bvhError)) << bvhError.Text();
    struct Segment {
        int bone, from, to;
    };
    std::vector<Segment> segments;
    for (const Counterpart& c : kCmuSegments) {
        const int from = bvh.FindJoint(c.from);
        const int to = *c.to ? bvh.FindJoint(c.to) : bvh.EndSiteOf(from);
        ASSERT_GE(from, 0) << c.from;
        ASSERT_GE(to, 0) << c.to;
        segments.push_back({c.bone, from, to});
    }

    double worst = 0.0;
    int worstFrame = 0, worstBone = 0;
    BvhSkeletonPose captured;
    for (int k = 0; k < kPoses; ++k) {
        ASSERT_EQ(records[k].Name(), "01_01_" + std::to_string(k + 1));
        ASSERT_TRUE(BvhFramePose(bvh, k * kStep, captured));
        model->ApplyPose(records[k]);
        for (const Segment& s : segments) {
            const Vec3d ours = PoseJointAt(BoneJointTable[s.bone][1]) - PoseJointAt(BoneJointTable[s.bone][0]);
            const Vec3d theirs = PoseFromBvh(captured.positions[s.to] - captured.positions[s.from]);
            const double off = DegreesBetween(ours, theirs);
            if (off > worst) {
                worst = off;
                worstFrame = k * kStep + 1;
                worstBone = s.bone;
            }
        }
        for (int b = 0; b < kBoneCount; ++b) {
            const double length = Length(PoseJointAt(BoneJointTable[b][1]) - PoseJointAt(BoneJointTable[b][0]));
            ASSERT_NEAR(length, DefaultBoneLengths[b], 1e-4 * DefaultBoneLengths[b])
                << "bone " << b << " in pose " << k + 1;
        }
    }
    EXPECT_LT(worst, 0.5) << "frame " << worstFrame << ", bone " << worstBone;
    RecordProperty("worst_direction_error_degrees", std::to_string(worst));
    std::printf("[ note     ] worst direction error %.2e degrees (frame %d, bone %d)\n", worst, worstFrame,
                worstBone);
}

TEST_F(CaptureFile, LoadPoseReadsAConvertedFrameAndPutsEveryJointWhereTheRetargetingDid)
{
    BvhConversionReport report;
    std::string error;
    ASSERT_TRUE(ConvertBvhToPoseFile(options, report, error)) << error;

    PoseFileStore store;
    ScriptedFrameHost host;
    host.frameNameAnswers.push_back(std::string("01_01_344"));
    std::string recordName;
    PoseRecord record;
    ASSERT_TRUE(store.ReadPose(host, options.output, nullptr, recordName, record).has_value());
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(host.frameNameLists.size(), 1u);
    EXPECT_EQ(host.frameNameLists[0].size(), static_cast<std::size_t>(kPoses));
    EXPECT_EQ(recordName, "01_01_344");

    model->ApplyPose(record);

    BvhFile bvh;
    BvhError bvhError;
    ASSERT_TRUE(ReadBvhFile(kCapture, bvh, bvhError)) << bvhError.Text();
    JointMap map;
    ASSERT_TRUE(DetectJointMap(bvh, map, error)) << error;
    Retargeter retargeter;
    ASSERT_TRUE(retargeter.Prepare(bvh, map, {}, error)) << error;
    RetargetedPose expected;
    ASSERT_TRUE(retargeter.Retarget(343 * kStep, expected));
    for (int j = 0; j < kJointCount; ++j)
        ExpectVectorNear(PoseJointAt(j), expected.joints[j], 1e-3, JointNames[j]);
}
