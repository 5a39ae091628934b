/*
 * Holds the fixed skeleton as constant arrays and answers lookups into them. One numbering rule
 * ties the arrays together: a bone ends at the joint numbered one above it. The joint pairs,
 * parents, lengths, offsets and breadth-first order all describe the same tree, so a change to one
 * has to be carried into the others. Bone and joint lookups check their index, while the mesh node
 * lookups leave that to the caller.
 */
#include "skeleton/SkeletonTables.h"

const char* const BoneNames[kBoneCount] = {
    "left pelvis",          "left thigh",           "left calf",           "left foot",
    "right pelvis",         "right thigh",          "right calf",          "right foot",
    "center pelvis",        "lower torso",          "left chest",          "left upper arm",
    "left lower arm",       "left hand open",       "left hand closed",    "bow in use",
    "right chest",          "right upper arm",      "right lower arm",     "right hand open",
    "right hand closed",    "bottom half of staff", "top half of staff",   "bottom half hellstaff",
    "top half hellstaff",   "upper torso",          "neck",                "head",
    "bow anchor on back",   "stored bow",           "armor anchor on back", "left armor",
    "left armor shoulder",  "right armor",          "right armor shoulder", "staff anchor on hip",
    "stored staff",
};

// The second column is the row index plus one, which JointInboundBone relies on instead of
// searching. Row 14 is {13, 15}: the left grip branches off the wrist, so the start is not simply
// the joint before the end.
const int BoneJointTable[kBoneCount][2] = {
    {0, 1},   {1, 2},   {2, 3},   {3, 4},   {0, 5},   {5, 6},   {6, 7},   {7, 8},
    {0, 9},   {9, 10},  {10, 11}, {11, 12}, {12, 13}, {13, 14}, {13, 15}, {15, 16},
    {10, 17}, {17, 18}, {18, 19}, {19, 20}, {19, 21}, {21, 22}, {21, 23}, {21, 24},
    {21, 25}, {10, 26}, {26, 27}, {27, 28}, {10, 29}, {29, 30}, {10, 31}, {31, 32},
    {32, 33}, {31, 34}, {34, 35}, {0, 36},  {36, 37},
};

const double DefaultBoneLengths[kBoneCount] = {
    4.44, 14.62, 15.74, 7.79,  4.05,  14.66, 15.62, 7.76,  1.89,  2.68,  10.47, 9.64, 9.97,
    5.1,  3.1,   8.37,  10.65, 9.54,  9.96,  5.2,   3.59,  26.77, 27.02, 11.53, 24.08, 11.69,
    2.35, 5.08,  7.35,  10.0,  8.55,  6.38,  5.55,  5.26,  5.39,  4.63,  8.0,
};

const char* const JointNames[kJointCount] = {
    "hip anchor",           "left hip",
    "left knee",            "left ankle",
    "left toes",            "right hip",
    "right knee",           "right ankle",
    "right toes",           "lower back",
    "upper back",           "left shoulder",
    "left elbow",           "left wrist",
    "left fingertips",      "left grip",
    "bottom of bow",        "right shoulder",
    "right elbow",          "right wrist",
    "right fingertips",     "right grip",
    "bottom of staff",      "tip of staff",
    "bottom of hellstaff",  "head of hellstaff",
    "collar",               "base of skull",
    "top of head",          "middle of stored bow",
    "bottom of stored bow", "armor mid-back",
    "left shoulder armor",  "left shoulder armor tip",
    "right shoulder armor", "right shoulder armor tip",
    "top of stored staff",  "bottom of stored staff",
};

// Each parent has a lower number than its child, so a plain pass from 0 to 37 meets a parent
// before its children.
const int JointParents[kJointCount] = {
    -1, 0,  1,  2,  3,  0,  5,  6,  7,  0,  9,  10, 11, 12, 13, 13, 15, 10, 17,
    18, 19, 19, 21, 21, 21, 21, 10, 26, 27, 10, 29, 10, 31, 32, 31, 34, 0,  36,
};

// Each offset is measured from the parent joint, and its length is the default length of the bone
// that ends here, up to rounding. Joint 1 has (3.13908, -3.13908, 0), which is 4.44 long, as is
// bone 0.
const Vector3 DefaultJointOffsets[kJointCount] = {
    {0.0f, 0.0f, 0.0f},           {3.13908f, -3.13908f, 0.0f},  {0.0f, -14.62f, 0.0f},
    {0.0f, -15.74f, 0.0f},        {0.0f, 0.0f, -7.79f},         {-2.86335f, -2.86335f, 0.0f},
    {0.0f, -14.66f, 0.0f},        {0.0f, -15.62f, 0.0f},        {0.0f, 0.0f, -7.76f},
    {0.0f, 1.89f, 0.0f},          {0.0f, 2.68f, 0.0f},          {4.55445f, 9.423f, 0.0f},
    {9.64f, 0.0f, 0.0f},          {9.97f, 0.0f, 0.0f},          {5.1f, 0.0f, 0.0f},
    {3.1f, 0.0f, 0.0f},           {0.0f, -8.37f, 0.0f},         {-4.63275f, 9.585f, 0.0f},
    {-9.54f, 0.0f, 0.0f},         {-9.96f, 0.0f, 0.0f},         {-5.2f, 0.0f, 0.0f},
    {-3.59f, 0.0f, 0.0f},         {0.0f, -26.77f, 0.0f},        {0.0f, 27.02f, 0.0f},
    {0.0f, -11.53f, 0.0f},        {0.0f, 24.08f, 0.0f},         {0.0f, 11.69f, 0.0f},
    {0.0f, 2.35f, 0.0f},          {0.0f, 5.08f, 0.0f},          {0.0f, 5.19645f, 5.19645f},
    {7.07f, -7.07f, 0.0f},        {0.0f, 7.695f, 3.71925f},     {4.51066f, 4.51066f, 0.0f},
    {5.55f, 0.0f, 0.0f},          {-3.71882f, 3.71882f, 0.0f},  {-5.39f, 0.0f, 0.0f},
    {-4.63f, 0.0f, 0.0f},         {0.0f, -8.0f, 0.0f},
};

// Rows go level by level from the root, so a parent is done when its child is reached. Siblings
// need not be in rising order: 26 comes before 11 under joint 10.
const JointPair JointHierarchy[kJointCount] = {
    {0, -1},  {1, 0},   {5, 0},   {9, 0},   {36, 0},  {2, 1},   {6, 5},   {10, 9},
    {37, 36}, {3, 2},   {7, 6},   {26, 10}, {11, 10}, {17, 10}, {29, 10}, {31, 10},
    {4, 3},   {8, 7},   {12, 11}, {18, 17}, {27, 26}, {30, 29}, {32, 31}, {34, 31},
    {13, 12}, {19, 18}, {28, 27}, {33, 32}, {35, 34}, {14, 13}, {15, 13}, {20, 19},
    {21, 19}, {16, 15}, {22, 21}, {23, 21}, {24, 21}, {25, 21},
};

// Unfilled places are zero, and zero is also a real bone, so only the leading count tells where a
// row ends. Nodes 0 and 1 carry the same ten bones; apart from that pair, a bone belongs to one
// node.
const int MeshNodeBones[kMeshNodeCount][1 + kMeshNodeMaxBones] = {
    {10, 0, 4, 35, 9, 25, 8, 10, 16, 28, 30},
    {10, 0, 4, 35, 9, 25, 8, 10, 16, 28, 30},
    {1, 36},
    {1, 29},
    {4, 31, 33, 34, 32},
    {2, 17, 18},
    {1, 19},
    {1, 20},
    {2, 21, 22},
    {2, 23, 24},
    {2, 11, 12},
    {1, 13},
    {2, 14, 15},
    {3, 5, 6, 7},
    {3, 1, 2, 3},
    {2, 26, 27},
};

// Rows 0 and 1 share a label because one check box switches both.
const char* const MeshNodeLabels[kMeshNodeCount] = {
    "Torso",      "Torso",     "Stored Staff", "Stored Bow",    "Armor",      "Right Arm",
    "Right Palm", "Right Grip", "Blade Staff", "Hellstaff",     "Left Arm",   "Left Palm",
    "Left Bow/Grip", "Right Leg", "Left Leg",  "Head",
};

std::string BoneName(int bone)
{
    return bone >= 0 && bone < kBoneCount ? BoneNames[bone] : "";
}

bool BoneJoints(int bone, int& startJoint, int& endJoint)
{
    if (bone < 0 || bone >= kBoneCount)
        return false;
    startJoint = BoneJointTable[bone][0];
    endJoint = BoneJointTable[bone][1];
    return true;
}

double DefaultBoneLength(int bone)
{
    return bone >= 0 && bone < kBoneCount ? DefaultBoneLengths[bone] : 0.0;
}

// Subtracting one works because of the end column in BoneJointTable: joint 17 gives bone 16.
// Joints out of range give kNoBone too, a value that the checked bone lookups refuse in turn.
int JointInboundBone(int joint)
{
    return joint >= 1 && joint < kJointCount ? joint - 1 : kNoBone;
}

int MeshNodeBoneCount(int node)
{
    return MeshNodeBones[node][0];
}

// The bones sit at k = 1 up to the count, so a loop over them starts at 1.
int MeshNodeBone(int node, int k)
{
    return MeshNodeBones[node][k];
}
