#pragma once
// The fmtoobj command line.

#include <string>

enum class AxisMode { Plain, TrueSpace2, Poser4, Vardelin };

struct FmToObjOptions {
    std::string inputPath = "tris.fm";
    std::string frameName = ":-)";  // stands for the first frame
    unsigned long mask = 0xFFFF;    // bit n picks mesh node n
    bool perNode = false;           // /p: one file per picked node
    bool extended = false;          // /x: reference and skeleton report
    bool trueSpace2 = false;        // /2
    bool poser4 = false;            // /4
    bool vardelin = false;          // /g
    bool help = false;              // --help: print the usage text and stop
    bool version = false;           // --version: print the version and stop

    // Several axis options may be given; the first set in the order /2, /4, /g applies.
    AxisMode Axis() const;
};

// Reads the arguments left to right into options. Returns an empty text, or
// the usage error to report. --help and --version end the reading where they
// stand as options (not as the value of /f or /m).
std::string ParseFmToObjArguments(int argc, char** argv, FmToObjOptions& options);
