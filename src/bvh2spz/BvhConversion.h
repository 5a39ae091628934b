#pragma once
// Converting a BVH capture into a pose file: the work of the bvh2spz program,
// callable by other programs too.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mocap/Retarget.h"

struct BvhConversionOptions {
    std::string input;   // .bvh
    std::string output;  // .spz
    int step = 1;        // every step-th frame of the range
    int first = 0;       // first frame of the range, counted from 1; 0: the file's first
    int last = 0;        // last frame of the range, counted from 1; 0: the file's last
    std::string prefix;  // of the pose names; empty: from the input's file name
    std::string mapPath; // joint map file; empty: the built-in map the joint names fit
    RootMotion root = RootMotion::InPlace;
    int restFrame = 0;   // the capture's rest, counted from 1; 0: its hierarchy
    double scale = 0.0;  // of the root's motion; 0: from the hip heights
    bool append = false; // add to the records of an existing output file
};

struct BvhConversionReport {
    int fileFrames = 0;
    double frameTime = 0.0;
    int ignoredLines = 0;  // after the frames the file announces
    int firstIgnoredLine = 0;
    std::string mapName;  // "cmu", "classic" or the map file
    int followingBones = 0;
    double rootScale = 0.0;
    int poses = 0;        // made by this conversion
    int replaced = 0;     // of them, put in place of a record of the same name
    int fileRecords = 0;  // in the output file afterwards
    std::string firstName;
    std::string lastName;
};

// Called after each pose with the poses done and the poses to make.
using BvhConversionProgress = std::function<void(int done, int total)>;

// Reads the capture, retargets the frames of the range and writes the pose
// file (replacing it whole, and only once the new contents are written). With
// `append` the poses join the file's records by the pose-file rules: a pose
// replaces a record of its name, or goes in after the records of its prefix
// with lower numbers. False with the reason in `error`, the file's name and
// line included where there is one.
bool ConvertBvhToPoseFile(const BvhConversionOptions& options, BvhConversionReport& report, std::string& error,
                          const BvhConversionProgress& progress = {});

// What a finished conversion did, in the lines bvh2spz prints: the capture
// (frames, rate, joint map, bones that follow it, root scale), any lines after
// its announced frames, and the poses written.
std::string DescribeBvhConversion(const BvhConversionOptions& options, const BvhConversionReport& report);

// The prefix used when none is given: the input's base name, cut so that the
// highest pose number still fits a 15-character name and kept from ending in
// a digit (a "_" added or a cut digit dropped), so that the number stays apart
// from it; "pose" for a nameless file.
std::string DefaultPosePrefix(const std::string& input, int poseCount);

// One conversion option at args[at]: --step N, --range A-B, --prefix TEXT,
// --map FILE, --root in-place|follow|start, --scale S, --rest-frame N or
// --append (values also as --step=N). Returns how many arguments it took, 0
// when args[at] is not one of them, or -1 with `error` set when its value is
// missing or wrong.
int TakeBvhConversionOption(const std::vector<std::string>& args, std::size_t at, BvhConversionOptions& options,
                            std::string& error);

// The bvh2spz program on the arguments after its name. Progress is shown on
// `err` when `terminal` is set. Returns the exit status: 0, 1 for a failed
// conversion, 2 for bad arguments.
int RunBvh2Spz(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, bool terminal);

// The --help text.
const char* Bvh2SpzHelp();
