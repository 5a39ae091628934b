#pragma once
// The fixed player skeleton: 38 joints, 37 bones, the breadth-first joint
// hierarchy and the 16 FlexModel mesh nodes. Pose axes are the axes of pose
// records; the joint offsets are in table axes (see DefaultJointPosition).

#include <string>

#include "kit/Vector3.h"

constexpr int kBoneCount = 37;
constexpr int kJointCount = 38;
constexpr int kMeshNodeCount = 16;
constexpr int kMeshNodeMaxBones = 15;
constexpr int kNoBone = 37;   // "none" in bone lookups and selections
constexpr int kNoJoint = 38;  // "none" in joint lookups

struct JointPair {
    int joint;
    int parent;  // -1 for the root
};

extern const char* const BoneNames[kBoneCount];
extern const int BoneJointTable[kBoneCount][2];  // start joint, end joint
extern const double DefaultBoneLengths[kBoneCount];
extern const char* const JointNames[kJointCount];
extern const int JointParents[kJointCount];
extern const Vector3 DefaultJointOffsets[kJointCount];
extern const JointPair JointHierarchy[kJointCount];
// Per node: the count, then up to 15 bone indices.
extern const int MeshNodeBones[kMeshNodeCount][1 + kMeshNodeMaxBones];
// The check box of the "Select Active Mesh Nodes" dialog that drives a node.
extern const char* const MeshNodeLabels[kMeshNodeCount];

// The bone's name; "" outside 0..36.
std::string BoneName(int bone);
// Start and end joint of a bone; false (outputs untouched) outside 0..36.
bool BoneJoints(int bone, int& startJoint, int& endJoint);
// 0.0 outside 0..36.
double DefaultBoneLength(int bone);
// The bone that ends at the joint: joint - 1, and kNoBone for the root.
int JointInboundBone(int joint);
// Unchecked lookups: n in 0..15, k in 0..count (entry 0 is the count).
int MeshNodeBoneCount(int node);
int MeshNodeBone(int node, int k);
