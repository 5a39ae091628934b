#include "fmtoobj/FmToObj.h"

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "flexformat/FlexChunkWalk.h"
#include "fmtoobj/FmToObjOptions.h"
#include "fmtoobj/ObjWriter.h"
#include "fmtoobj/PointReport.h"
#include "platform/MappedFile.h"
#include "platform/Version.h"

namespace {

constexpr const char* kOptionsText =
    "Options:\n"
    "    /f framename    Export the specified animation frame (else 1st frame)\n"
    "    /g              Export with Vardelin-friendly model orientation\n"
    "    /m hexmask      Export only the specified meshnodes (else all nodes)\n"
    "    /p              Export each meshnode to a separate file (else 1 file)\n"
    "    /x              Output extended reference and skeleton info (else just mesh)\n"
    "    /2              Transpose coordinates for import into TrueSpace 2 (else normal)\n"
    "    /4              Transpose coordinates for import into Poser 4 (else normal)\n"
    "    file,fm         Name of the input file (else tris.fm)\n";

int Fatal(std::FILE* console, const std::string& message, int exitCode = -1)
{
    if (!message.empty())
        std::fprintf(console, "\nFATAL: %s\n", message.c_str());
    return exitCode;
}

// What --help adds to the usage text: the options that only print, where the
// files go, and what the exit status tells a script.
constexpr const char* kHelpOnlyText =
    "\n"
    "Other options:\n"
    "    --help          Print this text\n"
    "    --version       Print the program's name and version\n"
    "\n"
    "The .obj files are written to the current directory, named as above with the\n"
    "mask's low 16 bits as four hexadecimal digits: stand01FFFF.obj for frame\n"
    "stand01 and every node. With /p each picked mesh node gets a file of its\n"
    "own, named with that node's bit (stand010001.obj, stand010002.obj, ...).\n"
    "\n"
    "Exit status: 0 when the .obj files are written; 255 after bad arguments, or\n"
    "when the model file is not a regular file, cannot be converted or an .obj\n"
    "file cannot be written; otherwise the C library's error number for why the\n"
    "model file cannot be opened (2: there is no such file).\n";

void PrintUsage(std::FILE* console, const char* program)
{
    std::fprintf(console, "\nProgram: %s\n", program);
    std::fprintf(console, " Version 1.1\n");
    std::fprintf(console, "Purpose: Export a single frame of a Heretic II FlexModel as Wavefront .OBJ\n");
    std::fprintf(console, "\nUsage:\n");
    std::fprintf(console, "%s [/f framename] [/m hexmask] [/p] [/x] file.fm\n", program);
    std::fputs(kOptionsText, console);
    std::fputs("Output file name is frame name + hexmask + .obj\n", console);
}

int UsageError(std::FILE* console, const char* program, const std::string& message, int exitCode = -1)
{
    PrintUsage(console, program);
    return Fatal(console, message, exitCode);
}

}  // namespace

int RunFmToObj(int argc, char** argv, std::FILE* console)
{
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "fmtoobj";
    FmToObjOptions options;
    std::string usageError = ParseFmToObjArguments(argc, argv, options);
    if (options.help) {
        PrintUsage(console, program);
        std::fputs(kHelpOnlyText, console);
        return 0;
    }
    if (options.version) {
        std::fprintf(console, "fmtoobj %s\n", kVardelinVersion);
        return 0;
    }

    std::fprintf(console, "Executing %s\n", program);
    if (!usageError.empty())
        return UsageError(console, program, usageError);

    std::fprintf(console, "Opening model file: %s\n", options.inputPath.c_str());
    // The file is mapped, not read: its chunks are judged from their headers
    // without memory growing with its size, and a pipe or device is refused
    // at once instead of being waited on or read forever.
    MappedFile file;
    std::string reason;
    int code = 0;
    if (!file.Open(options.inputPath, &reason, &code)) {
        // The error number is the exit code; 0 would report the failure as success.
        int result = UsageError(console, program, "Can't open model file", code != 0 ? code : -1);
        std::fprintf(console, "%s: %s\n", options.inputPath.c_str(), reason.c_str());
        return result;
    }
    std::span<const std::uint8_t> image = file.Bytes();

    FlexWalkResult walk = WalkFlexChunks(image, options.frameName, console);
    if (!walk.Ok())
        return Fatal(console, walk.error);
    const FlexModelView& model = walk.model;
    const std::string& frameName = model.Layout().frameName;
    std::fprintf(console, "\n");

    // Every file is written whole or not at all; a failure ends the run with
    // its reason, since a script must be able to tell the .obj was not made.
    std::string failure;
    auto write = [&](unsigned long mask) {
        if (!failure.empty())
            return;
        ObjFileResult written = WriteObjFile(model, frameName, mask, options.Axis());
        if (written.error.empty())
            std::fprintf(console, "Wrote: %s\n", written.fileName.c_str());
        else
            failure = "Can't write " + written.fileName + ": " + written.error;
    };
    if (options.perNode) {
        for (int n = 0; n < model.MeshNodeCount(); ++n)
            if ((options.mask >> n) & 1ul)
                write(1ul << n);
    } else {
        write(options.mask);
    }
    if (!failure.empty())
        return Fatal(console, failure);

    if (options.extended)
        PrintPointReport(console, model);
    return 0;
}
