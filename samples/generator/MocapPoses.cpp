#include "MocapPoses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kWalkFrames = 32;
constexpr int kIdleFrames = 16;

// A rotation in pose axes, rows first.
struct Mat3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Mat3 operator*(const Mat3& o) const
    {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                r.m[i][k] = m[i][0] * o.m[0][k] + m[i][1] * o.m[1][k] + m[i][2] * o.m[2][k];
        return r;
    }
    Vec3d operator*(const Vec3d& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
};

// Right-handed turns about the pose axes, in degrees. About y a positive
// turn tips +z towards +x: a leg turned by a negative angle swings forward.
Mat3 TurnX(double degrees)
{
    double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

Mat3 TurnY(double degrees)
{
    double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3 TurnZ(double degrees)
{
    double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// Joint numbers used below.
enum : int {
    kRoot = 0,
    kLeftHip = 1,
    kLeftKnee = 2,
    kLeftAnkle = 3,
    kLeftToes = 4,
    kRightHip = 5,
    kRightKnee = 6,
    kRightAnkle = 7,
    kRightToes = 8,
    kLowerBack = 9,
    kLeftShoulder = 11,
    kLeftElbow = 12,
    kRightShoulder = 17,
    kRightElbow = 18,
    kCollar = 26,
    kBaseOfSkull = 27,
};

// One pose as turns: each joint's turn relative to its parent (the rest pose
// has every joint unturned), and the root's forward travel.
struct Turns {
    Mat3 joint[kJointCount];
    double forward = 0.0;
};

// Poses the skeleton by the turns and captures it. The root is lowered so
// that the lower foot stays at its rest height.
bool CaptureTurns(RestSkeleton& skeleton, const Turns& turns, const std::string& name, PoseRecord& pose,
                  std::string& error)
{
    SkeletonModel& model = skeleton.Model();
    Mat3 world[kJointCount];
    std::array<Vec3d, kJointCount> at;
    for (const JointPair& pair : JointHierarchy) {
        int j = pair.joint;
        if (pair.parent < 0) {
            world[j] = turns.joint[j];
            at[j] = Vec3d(turns.forward, 0, 0);
            continue;
        }
        // The bone into j turns with its start joint.
        int start = 0, end = 0;
        BoneJoints(JointInboundBone(j), start, end);
        world[j] = world[pair.parent] * turns.joint[j];
        at[j] = at[start] + world[start] * (skeleton.RestJoint(j) - skeleton.RestJoint(start));
    }
    double drop = std::numeric_limits<double>::max();
    for (int j : {kLeftAnkle, kLeftToes, kRightAnkle, kRightToes})
        drop = std::min(drop, at[j].z - skeleton.RestJoint(j).z);
    for (Vec3d& p : at)
        p.z -= drop;

    auto scene = [](const Vec3d& v) { return Vector3{float(-v.x), float(v.y), float(v.z)}; };
    for (const JointPair& pair : JointHierarchy)
        model.PlaceJoint(pair.joint, scene(at[pair.joint]));
    for (int b = 0; b < kBoneCount; ++b) {
        int start = 0, end = 0;
        BoneJoints(b, start, end);
        Vec3d restUp = PoseRotation(skeleton.RestPose().boneAngles[b]) * Vec3d(0, 1, 0);
        model.UpdateBone(b, scene(world[start] * restUp));
    }
    model.CapturePose(pose, 0);
    pose.SetName(name);

    Vector3 placed[kJointCount];
    Vector3 ups[kBoneCount];
    model.PoseSkeletonPoints(pose, placed, ups);
    for (int j = 0; j < kJointCount; ++j) {
        if (Length(Vec3d(placed[j]) - at[j]) > 0.001) {
            error = "pose " + name + " does not reproduce joint '" + JointNames[j] + "'";
            return false;
        }
    }
    return true;
}

// Two steps: the legs swing 24 degrees each way with the knee bending most
// while its leg swings through, the arms swing against the legs, the pelvis
// and shoulders twist against each other, and the root travels one cycle's
// length.
Turns WalkTurns(double phase)
{
    const double s = std::sin(2 * kPi * phase), c = std::cos(2 * kPi * phase);
    Turns t;
    t.forward = 49.5 * phase;
    t.joint[kRoot] = TurnZ(-4 * s);
    t.joint[kLowerBack] = TurnZ(7 * s) * TurnY(3);
    t.joint[kCollar] = TurnZ(-3 * s);
    t.joint[kBaseOfSkull] = TurnY(1.5 * std::sin(4 * kPi * phase));

    struct Leg {
        int hip, knee, ankle;
        double swing, bend;
    };
    const Leg legs[2] = {{kLeftHip, kLeftKnee, kLeftAnkle, 24 * s, 6 + 40 * std::max(0.0, c)},
                         {kRightHip, kRightKnee, kRightAnkle, -24 * s, 6 + 40 * std::max(0.0, -c)}};
    for (const Leg& leg : legs) {
        t.joint[leg.hip] = TurnY(-leg.swing);
        t.joint[leg.knee] = TurnY(leg.bend);
        // The foot stays nearly level.
        t.joint[leg.ankle] = TurnY(-0.85 * (leg.bend - leg.swing));
    }

    // Arms hang 76 degrees down from the rest pose's spread, then swing.
    const double leftSwing = -20 * s, rightSwing = 20 * s;
    t.joint[kLeftShoulder] = TurnY(-leftSwing) * TurnX(-76);
    t.joint[kLeftElbow] = TurnZ(-(10 + 15 * std::max(0.0, leftSwing / 20)));
    t.joint[kRightShoulder] = TurnY(-rightSwing) * TurnX(76);
    t.joint[kRightElbow] = TurnZ(10 + 15 * std::max(0.0, rightSwing / 20));
    return t;
}

// Standing: slow breathing through the back and arms, the head turning a
// little, knees slightly soft.
Turns IdleTurns(double phase)
{
    const double b = std::sin(2 * kPi * phase);
    Turns t;
    t.joint[kLowerBack] = TurnY(1.5 + 1.0 * b);
    t.joint[kCollar] = TurnY(-1.0 * b);
    t.joint[kBaseOfSkull] = TurnZ(4 * std::sin(2 * kPi * phase + kPi / 4));
    t.joint[kLeftShoulder] = TurnY(-3 * b) * TurnX(-78 + 1.5 * b);
    t.joint[kLeftElbow] = TurnZ(-12);
    t.joint[kRightShoulder] = TurnY(-3 * b) * TurnX(78 - 1.5 * b);
    t.joint[kRightElbow] = TurnZ(12);
    for (int knee : {kLeftKnee, kRightKnee})
        t.joint[knee] = TurnY(3);
    for (int ankle : {kLeftAnkle, kRightAnkle})
        t.joint[ankle] = TurnY(-3);
    return t;
}

}  // namespace

bool MakeMocapPoses(RestSkeleton& skeleton, std::vector<PoseRecord>& poses, std::string& error)
{
    poses.clear();
    PoseRecord pose;
    for (int i = 0; i < kWalkFrames; ++i) {
        if (!CaptureTurns(skeleton, WalkTurns(double(i) / kWalkFrames), "walk" + std::to_string(i + 1), pose, error))
            return false;
        poses.push_back(pose);
    }
    for (int i = 0; i < kIdleFrames; ++i) {
        if (!CaptureTurns(skeleton, IdleTurns(double(i) / kIdleFrames), "idle" + std::to_string(i + 1), pose, error))
            return false;
        poses.push_back(pose);
    }
    return true;
}
