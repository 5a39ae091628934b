#pragma once
// The command line of vardelin-batch: a list of steps, each one of the tool's
// operations, run in the order given, plus the start-up directory.

#include <optional>
#include <string>
#include <vector>

#include "bvh2spz/BvhConversion.h"

enum class BatchStepKind {
    Open,            // --open FILE [--frame NAME]
    LoadPose,        // --load-pose FILE [--pose NAME]
    SavePose,        // --save-pose FILE --pose NAME
    LoadBones,       // --load-bones FILE
    SaveBones,       // --save-bones FILE
    LoadBindings,    // --load-bindings FILE
    SaveBindings,    // --save-bindings FILE
    SaveObj,         // --save-obj FILE
    FitSkeleton,     // --fit-skeleton
    BindRemaining,   // --bind-remaining
    BindToFitted,    // --bind-to-fitted
    Scale,           // --scale FACTOR
    Height,          // --height UNITS
    Rig,             // --rig: fit, select all, guess, bind remaining, make poseable
    Handedness,      // --handedness left|right: the model file's, for later fits
    SelectAll,       // --select-all
    GuessBindings,   // --guess-bindings
    MakePoseable,    // --make-poseable
    MeshNodes,       // --mesh-nodes HEXMASK
    NormalizePoses,  // --normalize-poses on|off
    RigidBones,      // --rigid-bones on|off
    Export,          // --export OUT.fm [--poses FILE.spz] [--quick] [--invert-u] [--invert-v]
    Info,            // --info
    ConvertBvh,      // --convert-bvh IN.bvh OUT.spz [bvh2spz options]
    Answer,          // --yes / --no: the answer to every later question
    Undo,            // --undo: Edit > Undo
    Redo,            // --redo: Edit > Redo
};

struct BatchStep {
    BatchStepKind kind = BatchStepKind::Info;
    std::string option;               // as written, for messages: "--open"
    std::string file;                 // the file of the file steps; the output of --export
    std::optional<std::string> name;  // --frame or --pose
    std::string poses;                // --poses; empty: mocap.spz in the start-up directory
    bool quick = false;
    bool invertU = false;
    bool invertV = false;
    unsigned meshNodes = 0;           // bit n = mesh node n
    double number = 0;                // --scale, --height
    bool on = false;                  // on|off, and --yes (true) / --no (false)
    BvhConversionOptions bvh;         // --convert-bvh
};

struct BatchOptions {
    std::vector<BatchStep> steps;
    // Absolute, without a trailing separator; empty: the current directory.
    std::string startupDirectory;
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name. Returns an empty text, or what
// is wrong with them.
std::string ParseBatchArguments(const std::vector<std::string>& args, BatchOptions& options);

// The synopsis printed with an argument error, and the --help text.
const char* BatchUsage();
const char* BatchHelp();
