// What an animator sees of the real captures of assimp-testmodels once they
// are retargeted: shoulders where a body has them, feet on the floor, hands
// and knees not through it, and the limbs still pointing where the capture's
// point. Every fourth frame is looked at, as bvh2spz --step 4 converts them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MocapFixtures.h"
#include "SampleModels.h"
#include "mocap/BvhMotion.h"
#include "mocap/Retarget.h"

namespace {

constexpr int kStep = 4;

// Joints of ours and their places in the tables.
constexpr int kLeftAnkle = 3, kRightAnkle = 7, kLeftToes = 4, kRightToes = 8;
constexpr int kLeftShoulder = 11, kRightShoulder = 17;
constexpr int kLeftChest = 10, kRightChest = 16, kUpperTorso = 25;
// Thighs, calves, upper and lower arms, open and closed hands.
constexpr int kLimbBones[] = {1, 2, 5, 6, 11, 12, 13, 14, 17, 18, 19, 20};

struct Looks {
    int frames = 0;
    double restShoulderWidth = 0.0;
    double firstShoulderWidth = 0.0;        // ours, in the first frame
    double capturedShoulderWidth = 0.0;     // the capture's, scaled, in the first frame
    std::vector<double> chestAngles;        // chest bone to upper torso, both sides, every frame
    int plantedAnkles = 0;                  // ankle-frames the capture has planted
    double worstPlantedAnkle = 0.0;         // how far ours are from their rest height then
    int oursUnderFloor = 0;                 // frames with a body joint more than a unit under the floor
    int theirsUnderFloor = 0;
    double worstLimbDegrees = 0.0;          // limb directions against the capture's segments
    std::vector<double> bentDegrees;        // limb bones bent to keep a foot or hand on the floor
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Retargets every kStep-th frame of the capture as bvh2spz does and measures.
Looks Measure(const std::string& file)
{
    Looks looks;
    BvhFile bvh;
    BvhError bvhError;
    EXPECT_TRUE(ReadBvhFile(samplemodels::Path(file), bvh, bvhError)) << bvhError.Text();
    JointMap map;
    std::string error;
    EXPECT_TRUE(DetectJointMap(bvh, map, error)) << error;
    RetargetOptions options;
    options.frameStep = kStep;
    Retargeter retargeter;
    EXPECT_TRUE(retargeter.Prepare(bvh, map, options, error)) << error;
    const double scale = retargeter.RootScale(), floor = retargeter.FloorHeight();

    const RestSkeleton& rest = OurRestSkeleton();
    looks.restShoulderWidth = Length(rest.joints[kLeftShoulder] - rest.joints[kRightShoulder]);

    // The capture's floor and planted ankle height: the lowest its ankles and
    // toes, and its ankles, get.
    std::vector<BvhSkeletonPose> frames;
    for (int f = 0; f < bvh.frameCount; f += kStep) {
        frames.emplace_back();
        BvhFramePose(bvh, f, frames.back());
    }
    // The capture's floor: the lowest its ankles and toes get. The heights
    // its ankles and toes stand at: the 2nd percentile of each one's heights
    // (a glitch can take a joint lower for a moment).
    double theirFloor = 1e300, standing[kJointCount] = {};
    for (int j : {kLeftAnkle, kRightAnkle, kLeftToes, kRightToes}) {
        std::vector<double> heights;
        for (const BvhSkeletonPose& frame : frames)
            heights.push_back(frame.positions[map.source[j]].y);
        std::sort(heights.begin(), heights.end());
        standing[j] = heights[heights.size() / 50];
        theirFloor = std::min(theirFloor, heights.front());
    }
    // A foot is planted where its ankle is within half a unit of its
    // standing height and its toes are not dug half a unit below theirs.
    auto planted = [&](const BvhSkeletonPose& frame, int ankle) {
        const int toes = ankle + 1;
        return std::fabs(frame.positions[map.source[ankle]].y - standing[ankle]) * scale <= 0.5 &&
               (frame.positions[map.source[toes]].y - standing[toes]) * scale >= -0.5;
    };

    RetargetedPose pose;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const BvhSkeletonPose& frame = frames[k];
        EXPECT_TRUE(retargeter.Retarget(static_cast<int>(k) * kStep, pose));
        ++looks.frames;
        if (k == 0) {
            looks.firstShoulderWidth = Length(pose.joints[kLeftShoulder] - pose.joints[kRightShoulder]);
            looks.capturedShoulderWidth =
                Length(frame.positions[map.source[kLeftShoulder]] - frame.positions[map.source[kRightShoulder]]) *
                scale;
        }
        for (int chest : {kLeftChest, kRightChest})
            looks.chestAngles.push_back(DegreesBetween(pose.direction[chest], pose.direction[kUpperTorso]));
        for (int ankle : {kLeftAnkle, kRightAnkle})
            if (planted(frame, ankle)) {
                ++looks.plantedAnkles;
                looks.worstPlantedAnkle =
                    std::max(looks.worstPlantedAnkle, std::fabs(pose.joints[ankle].z - rest.joints[ankle].z));
            }
        bool oursUnder = false, theirsUnder = false;
        for (int j = 0; j < kJointCount; ++j) {
            if (map.source[j] < 0)
                continue;
            oursUnder = oursUnder || pose.joints[j].z < floor - 1.0;
            theirsUnder = theirsUnder || (frame.positions[map.source[j]].y - theirFloor) * scale < -1.0;
        }
        looks.oursUnderFloor += oursUnder ? 1 : 0;
        looks.theirsUnderFloor += theirsUnder ? 1 : 0;
        for (int b : kLimbBones) {
            const Vec3d theirs = PoseFromBvh(frame.positions[retargeter.SegmentEnd(b)] -
                                             frame.positions[retargeter.SegmentStart(b)]);
            if (pose.bent[b]) {
                looks.bentDegrees.push_back(DegreesBetween(pose.direction[b], theirs));
                continue;
            }
            looks.worstLimbDegrees = std::max(looks.worstLimbDegrees, DegreesBetween(pose.direction[b], theirs));
        }
    }
    return looks;
}

struct Capture {
    const char* file;
    bool startsInTPose;
};

class CaptureLooks : public ::testing::TestWithParam<Capture> {
protected:
    void SetUp() override
    {
        if (!samplemodels::Installed())
            GTEST_SKIP() << samplemodels::MissingReason();
    }
};

}  // namespace

TEST_P(CaptureLooks, ShouldersFeetAndHandsStayWhereABodyHasThem)
{
    const Capture capture = GetParam();
    const Looks looks = Measure(capture.file);
    const RestSkeleton& rest = OurRestSkeleton();
    const double restChest = DegreesBetween(rest.direction[kLeftChest], rest.direction[kUpperTorso]);
    const auto most = std::max_element(looks.bentDegrees.begin(), looks.bentDegrees.end());
    std::printf("[ note     ] %s, %d frames: shoulders %.2f apart in the first (rest %.2f, the capture's scaled "
                "%.2f); chest to torso median %.1f degrees (rest %.1f); %d planted ankles, worst %.2f from rest "
                "height; frames with a joint under the floor: ours %d, the capture's %d; limbs off the capture "
                "by %.1e degrees at most, except %zu limb-frames bent to the floor (median %.1f, most %.1f "
                "degrees)\n",
                capture.file, looks.frames, looks.firstShoulderWidth, looks.restShoulderWidth,
                looks.capturedShoulderWidth, Median(looks.chestAngles), restChest, looks.plantedAnkles,
                looks.worstPlantedAnkle, looks.oursUnderFloor, looks.theirsUnderFloor, looks.worstLimbDegrees,
                looks.bentDegrees.size(), Median(looks.bentDegrees), most == looks.bentDegrees.end() ? 0.0 : *most);

    // The shoulders keep our width when the capture holds its T-pose, and
    // the chest bones keep our angle to the torso.
    if (capture.startsInTPose) {
        EXPECT_NEAR(looks.firstShoulderWidth, looks.restShoulderWidth, 0.15 * looks.restShoulderWidth);
    }
    EXPECT_NEAR(Median(looks.chestAngles), restChest, 15.0);
    // Planted feet stand on our floor; nothing of ours goes through it more
    // often than the capture's own body does.
    EXPECT_GT(looks.plantedAnkles, looks.frames / 10);
    EXPECT_LE(looks.worstPlantedAnkle, 1.0);
    EXPECT_LE(looks.oursUnderFloor, looks.theirsUnderFloor);
    // The limbs point where the capture's do, but where one is bent to keep
    // a foot or hand on the floor.
    EXPECT_LT(looks.worstLimbDegrees, 0.5);
    EXPECT_LT(static_cast<int>(looks.bentDegrees.size()), looks.frames * static_cast<int>(std::size(kLimbBones)) / 4);
}

INSTANTIATE_TEST_SUITE_P(RealCaptures, CaptureLooks,
                         ::testing::Values(Capture{"BVH/01_01.bvh", true}, Capture{"BVH/01_03.bvh", true},
                                           Capture{"BVH/Boxing_Toes.bvh", false}),
                         [](const ::testing::TestParamInfo<Capture>& info) {
                             std::string name = info.param.file + 4;
                             name.resize(name.size() - 4);
                             return name;
                         });
