#pragma once
// Which joint of a BVH skeleton stands for each joint of ours.
//
// A map is text, one line per joint of ours:
//
//   # comment
//   left knee = LeftLeg
//   top of head = end of Head
//   left toes = LeftToeBase | end of LeftFoot
//
// The left side is one of our joint names (any letter case); the right side a
// BVH joint name, "end of NAME" for the End Site below joint NAME, or several
// of these separated by "|", of which the first the file has is taken. Our
// joints that no line names have no counterpart. The hip anchor must have one.
//
// Two maps are built in, for the naming styles common in free capture data:
// "cmu" (Hips, LHipJoint, LeftUpLeg, LeftLeg, LeftFoot, LeftToeBase,
// LowerBack, Spine, Spine1, Neck, Neck1, Head, LeftShoulder, LeftArm,
// LeftForeArm, LeftHand, LeftFingerBase, ...) and "classic" (Hips, Ab, Chest,
// Neck, Head, LeftCollar, LeftShoulder, LeftElbow, LeftWrist, LeftHip,
// LeftKnee, LeftAnkle, LeftToes, ...).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "mocap/BvhFile.h"
#include "skeleton/SkeletonTables.h"

struct JointMapLine {
    int joint = 0;                        // ours
    std::vector<std::string> candidates;  // "NAME" or "end of NAME", in order of preference
    int line = 0;
};

struct JointMapText {
    std::vector<JointMapLine> lines;
};

struct JointMap {
    std::array<int, kJointCount> source;  // index in BvhFile::joints, or -1
    std::string name;                     // "cmu", "classic" or the map file's path

    JointMap() { source.fill(-1); }
    int MappedCount() const;
};

// Reads map text. Errors carry the line: an unknown joint of ours, a joint
// named twice, a line without "=", an empty right side.
bool ParseJointMap(std::string_view text, JointMapText& map, BvhError& error);

// Finds each line's first candidate in the file. With `strict` a line none of
// whose candidates the file has is an error; otherwise that joint of ours
// stays without a counterpart. The hip anchor must be found either way.
bool ResolveJointMap(const JointMapText& text, const BvhFile& bvh, bool strict, JointMap& map, BvhError& error);

// The text of a built-in map ("cmu" or "classic"); "" for another name.
std::string_view BuiltInJointMapText(std::string_view style);

// Resolves both built-in maps and keeps the one that finds more of our
// joints; an error when neither finds the hip anchor and at least 8 joints.
bool DetectJointMap(const BvhFile& bvh, JointMap& map, std::string& error);

// Reads a map file and resolves it strictly.
bool ReadJointMapFile(const std::string& path, const BvhFile& bvh, JointMap& map, BvhError& error);
