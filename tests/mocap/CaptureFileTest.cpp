// The converter on a real capture: Debian's copy of CMU motion 01_01
// (2,752 frames at 120 a second, CMU joint names).

#include <gtest/gtest.h>

#include <algorithm>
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

// Our limbs and the CMU segments they point along.
struct Counterpart {
    // Index into BoneJointTable and RetargetedPose::bent. The two names beside it are looked up in
    // the capture, whose own joint indices are unrelated to ours.
    int bone;
    const char* from;
    const char* to;
};

// Twelve entries for ten capture segments: bones 13 and 14 both follow LeftHand to LFingers, and
// 19 and 20 their right-hand twin. The tests count limb-poses per entry, so a hand counts twice.
const Counterpart kCmuLimbs[] = {
    {1, "LeftUpLeg", "LeftLeg"},     {2, "LeftLeg", "LeftFoot"},       {5, "RightUpLeg", "RightLeg"},
    {6, "RightLeg", "RightFoot"},    {11, "LeftArm", "LeftForeArm"},   {12, "LeftForeArm", "LeftHand"},
    {13, "LeftHand", "LFingers"},    {14, "LeftHand", "LFingers"},     {17, "RightArm", "RightForeArm"},
    {18, "RightForeArm", "RightHand"}, {19, "RightHand", "RFingers"},  {20, "RightHand", "RFingers"},
};

constexpr int kStep = 4;
// Pose k comes from frame k * kStep, counted from 0, so the last, k = 687, is frame 2748.
constexpr int kPoses = 688;  // 2,752 frames, every fourth

class CaptureFile : public SkeletonScene {
protected:
    void SetUp() override
    {
        // The skip returns before the scene is built, and googletest then leaves out the test body
        // too, so nothing below runs without the sample files.
        if (!samplemodels::Installed())
            GTEST_SKIP() << samplemodels::MissingReason();
        SkeletonScene::SetUp();
        options.input = kCapture;
        options.output = scratch.File("capture.spz");
        options.step = kStep;
    }

    // The scene's x axis runs opposite to the pose axes in which the retargeter gives its joints;
    // y and z agree.
    Vec3d PoseJointAt(int j) const
    {
        Vec3d p = JointAt(j);
        return {-p.x, p.y, p.z};
    }

    // The capture read and prepared for retargeting as the conversion does.
    void PrepareRetargeter()
    {
        // The ASSERT macros return from this helper only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        BvhError bvhError;
        ASSERT_TRUE(ReadBvhFile(kCapture, bvh, bvhError)) << bvhError.Text();
        JointMap map;
        std::string error;
        ASSERT_TRUE(DetectJointMap(bvh, map, error)) << error;
        RetargetOptions retargetOptions;
        // Must equal options.step, or the retargeter would be prepared for other frames than the
        // conversion was.
        retargetOptions.frameStep = kStep;
        ASSERT_TRUE(retargeter.Prepare(bvh, map, retargetOptions, error)) << error;
    }

    ScratchDirectory scratch;
    BvhConversionOptions options;
    BvhFile bvh;
    Retargeter retargeter;
};

}  // namespace

TEST_F(CaptureFile, EveryConvertedPosePlacesTheSkeletonAsRetargetedWithTheLimbsAlongTheCapture)
{
    BvhConversionReport report;
    std::string error;
    ASSERT_TRUE(ConvertBvhToPoseFile(options, report, error)) << error;
    EXPECT_EQ(report.fileFrames, 2752);
    EXPECT_EQ(report.mapName, "cmu");
    EXPECT_EQ(report.followingBones, 23);
    EXPECT_EQ(report.poses, kPoses);
    EXPECT_EQ(report.firstName, "01_01_1");
    EXPECT_EQ(report.lastName, "01_01_688");

    std::vector<PoseRecord> records;
    ASSERT_TRUE(ReadPoseFileRecords(options.output, records, error)) << error;
    // Fatal, because the loop below indexes records up to kPoses - 1.
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kPoses));

    ASSERT_NO_FATAL_FAILURE(PrepareRetargeter());
    struct Segment {
        int bone, from, to;
    };
    std::vector<Segment> limbs;
    for (const Counterpart& c : kCmuLimbs) {
        limbs.push_back({c.bone, bvh.FindJoint(c.from), bvh.FindJoint(c.to)});
        // A name that isn't found gives a negative index, which must not reach captured.positions
        // below.
        ASSERT_GE(limbs.back().from, 0) << c.from;
        ASSERT_GE(limbs.back().to, 0) << c.to;
    }

    // Through the file and the tool's own posing: every joint where the
    // retargeting put it, every bone at our length, and every limb not bent
    // to the floor along its capture segment.
    double worstJoint = 0.0, worstLimb = 0.0;
    int bent = 0;
    BvhSkeletonPose captured;
    RetargetedPose expected;
    for (int k = 0; k < kPoses; ++k) {
        // Names count from 1 while k counts from 0: k = 343 reads frame 1372 and is named
        // 01_01_344.
        ASSERT_EQ(records[k].Name(), "01_01_" + std::to_string(k + 1));
        ASSERT_TRUE(BvhFramePose(bvh, k * kStep, captured));
        ASSERT_TRUE(retargeter.Retarget(k * kStep, expected));
        // PoseJointAt reads the model, so each record has to be applied before anything is
        // measured.
        model->ApplyPose(records[k]);
        for (int j = 0; j < kJointCount; ++j)
            worstJoint = std::max(worstJoint, Length(PoseJointAt(j) - expected.joints[j]));
        for (const Segment& s : limbs) {
            // A limb bent to the floor departs from its capture segment on purpose. It is left out
            // of the angle check but counted, so that the limit at the end keeps this exemption
            // rare.
            if (expected.bent[s.bone]) {
                ++bent;
                continue;
            }
            const Vec3d ours = PoseJointAt(BoneJointTable[s.bone][1]) - PoseJointAt(BoneJointTable[s.bone][0]);
            // The capture's vector is turned into pose axes first. Its different scale does no
            // harm, as DegreesBetween divides both lengths out.
            const Vec3d theirs = PoseFromBvh(captured.positions[s.to] - captured.positions[s.from]);
            worstLimb = std::max(worstLimb, DegreesBetween(ours, theirs));
        }
        for (int b = 0; b < kBoneCount; ++b) {
            const double length = Length(PoseJointAt(BoneJointTable[b][1]) - PoseJointAt(BoneJointTable[b][0]));
            // The tolerance is relative: a bone 10 units long may be off by 0.001.
            ASSERT_NEAR(length, DefaultBoneLengths[b], 1e-4 * DefaultBoneLengths[b])
                << "bone " << b << " in pose " << k + 1;
        }
    }
    EXPECT_LT(worstJoint, 1e-3);
    EXPECT_LT(worstLimb, 0.5);
    // 688 poses times 12 entries is 8256 limb-poses; integer division by 10 makes the limit 825.
    EXPECT_LT(bent, kPoses * static_cast<int>(std::size(kCmuLimbs)) / 10);
    std::printf("[ note     ] worst joint %.1e from the retargeting, worst limb %.2e degrees off; %d limb-poses bent "
                "to the floor\n",
                worstJoint, worstLimb, bent);
}

TEST_F(CaptureFile, LoadPoseReadsAConvertedFrameAndPutsEveryJointWhereTheRetargetingDid)
{
    BvhConversionReport report;
    std::string error;
    ASSERT_TRUE(ConvertBvhToPoseFile(options, report, error)) << error;

    PoseFileStore store;
    ScriptedFrameHost host;
    // The answer has to be queued before ReadPose, which offers the host the file's pose names and
    // reads the one chosen.
    host.frameNameAnswers.push_back(std::string("01_01_344"));
    std::string recordName;
    PoseRecord record;
    ASSERT_TRUE(store.ReadPose(host, options.output, nullptr, recordName, record).has_value());
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(host.frameNameLists.size(), 1u);
    EXPECT_EQ(host.frameNameLists[0].size(), static_cast<std::size_t>(kPoses));
    EXPECT_EQ(recordName, "01_01_344");

    model->ApplyPose(record);

    ASSERT_NO_FATAL_FAILURE(PrepareRetargeter());
    RetargetedPose expected;
    // Pose 344 counts from 1, so its frame is 343 * 4 = 1372.
    ASSERT_TRUE(retargeter.Retarget(343 * kStep, expected));
    for (int j = 0; j < kJointCount; ++j)
        ExpectVectorNear(PoseJointAt(j), expected.joints[j], 1e-3, JointNames[j]);
}
