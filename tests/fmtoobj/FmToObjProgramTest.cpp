// These tests run the built fmtoobj program in a temporary directory on small
// model files written with the format code.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FlexFixture.h"
#include "RunProgram.h"
#include "ScratchFiles.h"
#include "platform/Version.h"

namespace fs = std::filesystem;
using fmtoobjtest::ObjFiles;
using fmtoobjtest::RunFmToObjProgram;

namespace {

// Console report expected for the two-frame fixture when stand01 is the frame looked for. The
// numbers depend on each other: 4 vertices make a frame of 40 + 4 x 4 = 56 bytes, 2 frames make
// 112, 39 commands of 4 bytes make 156, and 16 mesh nodes of 516 bytes make 8256. A change to the
// small model has to be carried through all of them.
const std::string kWalkLines =
    "header                           version 2, length 40 bytes.\n"
    "    Skins are 256 x 256 pixels.\n"
    "    2 skins identified.\n"
    "    2 animation frames, size 56 each.\n"
    "    4 3D vertices, 4 texture verteces, and 39 glcmds.\n"
    "    2 triangles, 16 mesh nodes.\n"
    "skin                             version 1, length 128 bytes.\n"
    "st coord                         version 1, length 16 bytes.\n"
    "tris                             version 1, length 24 bytes.\n"
    "frames                           version 1, length 112 bytes.\n"
    "    searching for frame 'stand01'...\n"
    "glcmds                           version 1, length 156 bytes.\n"
    "mesh nodes                       version 3, length 8256 bytes.\n";

// Compared byte for byte, including the blank first line. A wrong command line must print it just
// before the fatal line, while --help must start its output with it, so one constant keeps both in
// step.
const std::string kUsage =
    "\n"
    "Program: fmtoobj\n"
    " Version 1.1\n"
    "Purpose: Export a single frame of a Heretic II FlexModel as Wavefront .OBJ\n"
    "\n"
    "Usage:\n"
    "fmtoobj [/f framename] [/m hexmask] [/p] [/x] file.fm\n"
    "Options:\n"
    "    /f framename    Export the specified animation frame (else 1st frame)\n"
    "    /g              Export with Vardelin-friendly model orientation\n"
    "    /m hexmask      Export only the specified meshnodes (else all nodes)\n"
    "    /p              Export each meshnode to a separate file (else 1 file)\n"
    "    /x              Output extended reference and skeleton info (else just mesh)\n"
    "    /2              Transpose coordinates for import into TrueSpace 2 (else normal)\n"
    "    /4              Transpose coordinates for import into Poser 4 (else normal)\n"
    "    file,fm         Name of the input file (else tris.fm)\n"
    "Output file name is frame name + hexmask + .obj\n";

// Vertex block of frame stand01 without an axis option. Each stored byte is scaled and then moved:
// x is 10 + 1 * b, y is -20 + 2 * b and z is 0.25 + 0.5 * b, so [1,2,3] gives 11, -16 and 1.75.
// The comment lines count vertices from 1 for the .obj and from 0 for the model.
const std::string kVertices =
    "# vertex 1 (tris.fm vertex 0, unscaled [1,2,3])\n"
    "v   11.0000 -16.0000   1.7500\n"
    "# vertex 2 (tris.fm vertex 1, unscaled [4,5,6])\n"
    "v   14.0000 -10.0000   3.2500\n"
    "# vertex 3 (tris.fm vertex 2, unscaled [7,8,9])\n"
    "v   17.0000  -4.0000   4.7500\n"
    "# vertex 4 (tris.fm vertex 3, unscaled [10,11,12])\n"
    "v   20.0000   2.0000   6.2500\n";

// These lines follow the group line of every selected node, even one that has no triangles.
const std::string kNodeNotes =
    "usemtl x\n"
    "# NOTE: Vertex indeces are based at 1, not 0, for .OBJ\n"
    "# NOTE: This differs from zero-based tris.fm\n";

// Builds the groups expected for the fourteen nodes after Node0 and Node1, which have a heading
// but no faces. The names are spelled out because the group after Node13 is expected as Node41,
// which a counter would not produce.
std::string EmptyNodes()
{
    std::string text;
    for (const char* name : {"Node2", "Node3", "Node4", "Node5", "Node6", "Node7", "Node8", "Node9", "Node10",
                             "Node11", "Node12", "Node13", "Node41", "Node15"})
        text += std::string("g ") + name + " stand01\n" + kNodeNotes;
    return text;
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A failed
// write marks the test as failed but leaves only the helper, and the calling test goes on.
void WriteModel(const fs::path& path, const flexfixture::File& file)
{
    ASSERT_TRUE(file.Write(path)) << path;
}

void WriteModel(const fs::path& path, const flexfixture::Model& model = flexfixture::SmallModel())
{
    WriteModel(path, flexfixture::Build(model));
}

// Counts matches that do not overlap, since each search starts behind the previous match. The part
// must not be empty: an empty string is found again at the same place and the loop would not end.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace

// Pins down the whole console text and the whole .obj file, so the other tests can look at single
// lines. The 7 texture vertices are the 3 of Node0 followed by the 4 of Node1, which is why the
// faces of Node1 use texture indices 4 to 7 while their vertex indices start again at 1.
TEST(FmToObjProgram, NoArgumentsConvertsTheFirstFrameOfTrisFmForAllNodes)
{
    ScratchDirectory dir;
    WriteModel(dir.Path() / "tris.fm");
    ProgramResult run = RunFmToObjProgram(dir.Path(), {});

    EXPECT_EQ(run.exitCode, 0);
    // Standard error is merged into this text, so an unexpected warning would fail the comparison
    // too.
    EXPECT_EQ(run.out, "Executing fmtoobj\nOpening model file: tris.fm\n" + kWalkLines + "\nWrote: stand01FFFF.obj\n");
    ASSERT_EQ(ObjFiles(dir.Path()), std::vector<std::string>{"stand01FFFF.obj"});
    // The fan (a, b, c) is written as c b a; the strip turns every other
    // triangle; texture indices run on across nodes.
    EXPECT_EQ(ReadText(dir.Path() / "stand01FFFF.obj"),
              "o stand01FFFF.obj\n" + kVertices +
                  "# for 3D vertex 1 (tris.fm 3D vertex 0)\n"
                  "vt   0.2500   0.5000\n"
                  "# for 3D vertex 2 (tris.fm 3D vertex 1)\n"
                  "vt   0.5000   0.7500\n"
                  "# for 3D vertex 3 (tris.fm 3D vertex 2)\n"
                  "vt   0.7500   0.1250\n"
                  "# for 3D vertex 1 (tris.fm 3D vertex 0)\n"
                  "vt   0.0000   0.0000\n"
                  "# for 3D vertex 2 (tris.fm 3D vertex 1)\n"
                  "vt   0.5000   0.0000\n"
                  "# for 3D vertex 3 (tris.fm 3D vertex 2)\n"
                  "vt   0.0000   0.5000\n"
                  "# for 3D vertex 4 (tris.fm 3D vertex 3)\n"
                  "vt   0.5000   0.5000\n"
                  "g stand01\n"
                  "g Node0 stand01\n" +
                  kNodeNotes +
                  "f 3/3 2/2 1/1\n"
                  "g Node1 stand01\n" +
                  kNodeNotes +
                  "f 3/6 2/5 1/4\n"
                  "f 2/5 3/6 4/7\n" +
                  EmptyNodes());
}

// Mask 3 selects bits 0 and 1. With /p each node gets a file named after its own bit, 0001 and
// 0002, rather than after the mask that was given.
TEST(FmToObjProgram, PerNodeFilesEachHoldEveryVertexAndTheirOwnNode)
{
    ScratchDirectory dir;
    WriteModel(dir.Path() / "tris.fm");
    ProgramResult run = RunFmToObjProgram(dir.Path(), {"/m", "3", "/p"});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("\nWrote: stand010001.obj\nWrote: stand010002.obj\n"), std::string::npos) << run.out;
    ASSERT_EQ(ObjFiles(dir.Path()), (std::vector<std::string>{"stand010001.obj", "stand010002.obj"}));
    std::string node0 = ReadText(dir.Path() / "stand010001.obj");
    std::string node1 = ReadText(dir.Path() / "stand010002.obj");
    EXPECT_NE(node0.find(kVertices), std::string::npos);
    EXPECT_NE(node1.find(kVertices), std::string::npos);
    EXPECT_EQ(Count(node0, "vt "), 3u);
    EXPECT_EQ(Count(node1, "vt "), 4u);
    EXPECT_NE(node0.find("g stand01\ng Node0 stand01\n" + kNodeNotes + "f 3/3 2/2 1/1\n"), std::string::npos);
    // Texture indices start again at 1 in each file.
    EXPECT_TRUE(node1.ends_with("g stand01\ng Node1 stand01\n" + kNodeNotes + "f 3/3 2/2 1/1\nf 2/2 3/3 4/4\n"))
        << node1;
}

// The file name shows only four hexadecimal digits of the mask, and only those 16 bits choose
// nodes. For 1fffe the name ends in FFFE and nodes 1 to 15 are written: 15 groups, with the 4
// texture vertices of Node1 but not the 3 of Node0. Option letters work in either case.
TEST(FmToObjProgram, MaskNamesTheFileWithItsLow16Bits)
{
    struct Case {
        std::vector<std::string> args;
        const char* file;
        std::size_t texVertices;
        std::size_t nodeGroups;
    };
    const Case cases[] = {
        {{"/m", "10000"}, "stand010000.obj", 0, 0},  // picks no node: vertices only
        {{"/M", "2"}, "stand010002.obj", 4, 1},
        {{"/m", "zz"}, "stand01FFFF.obj", 7, 16},     // not hexadecimal: the mask keeps its value
        {{"/m", "1fffe"}, "stand01FFFE.obj", 4, 15},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        WriteModel(dir.Path() / "tris.fm");
        ProgramResult run = RunFmToObjProgram(dir.Path(), c.args);
        EXPECT_EQ(run.exitCode, 0) << c.file;
        ASSERT_EQ(ObjFiles(dir.Path()), std::vector<std::string>{c.file});
        std::string obj = ReadText(dir.Path() / c.file);
        // Each pattern starts with a newline so that it matches only at the start of a line, and
        // the two spaces after v keep vt lines out of the vertex count. All 4 vertices are
        // expected even when the mask selects no node.
        EXPECT_EQ(Count(obj, "\nv  "), 4u) << c.file;
        EXPECT_EQ(Count(obj, "\nvt "), c.texVertices) << c.file;
        EXPECT_EQ(Count(obj, "\ng Node"), c.nodeGroups) << c.file;
        EXPECT_NE(obj.find("\ng stand01\n"), std::string::npos) << c.file;
    }
}

// Follows one vertex and one texture vertex through each axis mode. Plain output is (x, y, z), /2
// gives (x, z, y), /4 gives (y, z, x) and /g negates x. Together with /2 or /4, /g changes
// nothing.
TEST(FmToObjProgram, FrameChoiceAndAxisModes)
{
    struct Case {
        std::vector<std::string> args;
        const char* file;
        const char* firstVertex;
        const char* thirdTexVertex;  // s 0.75, t 0.125
    };
    // The walk1 row starts from the same stored bytes [1,2,3] but ends at 2, 4, 6, so scaling must
    // come from the chosen frame. For texture vertices, /4 turns t into 1 - 0.125 = 0.875. With /2
    // the values are in pixels of the 256 x 256 skin: t 0.125 is 32, and s 0.75 is 192, which is
    // 63 counted back from 255.
    const Case cases[] = {
        {{}, "stand01FFFF.obj", "v   11.0000 -16.0000   1.7500", "vt   0.7500   0.1250"},
        {{"/f", ":-)"}, "stand01FFFF.obj", "v   11.0000 -16.0000   1.7500", "vt   0.7500   0.1250"},
        {{"/F", "walk1"}, "walk1FFFF.obj", "v    2.0000   4.0000   6.0000", "vt   0.7500   0.1250"},
        {{"/2"}, "stand01FFFF.obj", "v   11.0000   1.7500 -16.0000", "vt  63.0000  32.0000"},
        {{"/g", "/2"}, "stand01FFFF.obj", "v   11.0000   1.7500 -16.0000", "vt  63.0000  32.0000"},
        {{"/4"}, "stand01FFFF.obj", "v  -16.0000   1.7500  11.0000", "vt   0.7500   0.8750"},
        {{"/G", "/4"}, "stand01FFFF.obj", "v  -16.0000   1.7500  11.0000", "vt   0.7500   0.8750"},
        {{"/g"}, "stand01FFFF.obj", "v  -11.0000 -16.0000   1.7500", "vt   0.7500   0.1250"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        WriteModel(dir.Path() / "tris.fm");
        ProgramResult run = RunFmToObjProgram(dir.Path(), c.args);
        EXPECT_EQ(run.exitCode, 0) << c.firstVertex;
        ASSERT_EQ(ObjFiles(dir.Path()), std::vector<std::string>{c.file});
        std::string obj = ReadText(dir.Path() / c.file);
        // The end of the comment line above ties each value to its vertex. "3D vertex 2)" occurs
        // once in Node0 and once in Node1, and the search succeeds if either is followed by the
        // expected line. Here that is the one in Node0.
        EXPECT_NE(obj.find(std::string("unscaled [1,2,3])\n") + c.firstVertex + "\n"), std::string::npos) << obj;
        EXPECT_NE(obj.find(std::string("3D vertex 2)\n") + c.thirdTexVertex + "\n"), std::string::npos) << obj;
    }
}

// The report gives three points for each joint, then the distances from org to dir (l1) and from
// org to up (l2) and the angle between those two directions. It has to be the last output, after
// the line that names the written file.
TEST(FmToObjProgram, ExtendedReportShowsReferencesAndSkeletonOfTheChosenFrame)
{
    // For the left hand, dir - org is (3, 0, 0) and up - org is (0, 4, 0): lengths 3 and 4 at a
    // right angle, 1.5708 radians. Each later reference is moved by 1 along x, so a mix-up of two
    // references shows in the points although lengths and angle stay equal.
    const std::string references =
        "left hand ref : org=(   0,   2,   0) dir=(   3,   2,   0) up=(   0,   6,   0)\n"
        "    l1 =   3.00; l2 =   4.00; angle is 1.5708 radians.\n"
        "right hand ref: org=(   1,   2,   0) dir=(   4,   2,   0) up=(   1,   6,   0)\n"
        "    l1 =   3.00; l2 =   4.00; angle is 1.5708 radians.\n"
        "right foot ref: org=(   2,   2,   0) dir=(   5,   2,   0) up=(   2,   6,   0)\n"
        "    l1 =   3.00; l2 =   4.00; angle is 1.5708 radians.\n"
        "left foot ref : org=(   3,   2,   0) dir=(   6,   2,   0) up=(   3,   6,   0)\n"
        "    l1 =   3.00; l2 =   4.00; angle is 1.5708 radians.\n"
        "staff ref     : org=(   4,   2,   0) dir=(   7,   2,   0) up=(   4,   6,   0)\n"
        "    l1 =   3.00; l2 =   4.00; angle is 1.5708 radians.\n"
        "blade ref     : org=(   5,   2,   0) dir=(   8,   2,   0) up=(   5,   6,   0)\n"
        "    l1 =   3.00; l2 =   4.00; angle is 1.5708 radians.\n"
        "hellhead ref  : org=(   6,   2,   0) dir=(   9,   2,   0) up=(   6,   6,   0)\n"
        "    l1 =   3.00; l2 =   4.00; angle is 1.5708 radians.\n";
    // Here up - org is (3, 3, 0), with length 4.24 and an angle of 45 degrees, 0.7854 radians, to
    // dir. These values differ from those of the references, so the two blocks cannot be taken for
    // each other.
    const std::string skeleton =
        "lower back    : org=(   0,   2,   0) dir=(   3,   2,   0) up=(   3,   5,   0)\n"
        "    l1 =   3.00; l2 =   4.24; angle is 0.7854 radians.\n"
        "upper back    : org=(   1,   2,   0) dir=(   4,   2,   0) up=(   4,   5,   0)\n"
        "    l1 =   3.00; l2 =   4.24; angle is 0.7854 radians.\n"
        "neck          : org=(   2,   2,   0) dir=(   5,   2,   0) up=(   5,   5,   0)\n"
        "    l1 =   3.00; l2 =   4.24; angle is 0.7854 radians.\n";

    struct Case {
        const char* what;
        bool keepReferences;
        bool keepSkeleton;
        bool skeletonPositions;
        std::string report;
    };
    const Case cases[] = {
        {"both", true, true, true, references + skeleton},
        {"references only", true, false, false, references},
        {"skeleton only", false, true, true, skeleton},
        {"skeleton without positions", true, true, false, references},
        {"neither", false, false, false, ""},
    };
    for (const Case& c : cases) {
        // Built anew for every case, because the edits below change the file in place.
        flexfixture::File file = flexfixture::Build(flexfixture::SmallModelWithPoints());
        if (!c.keepReferences)
            file.Remove("references");
        if (!c.keepSkeleton)
            file.Remove("skeleton");
        else if (!c.skeletonPositions)
            file.PatchInt32("skeleton", 36, 0);
        ScratchDirectory dir;
        WriteModel(dir.Path() / "model.fm", file);
        ProgramResult run = RunFmToObjProgram(dir.Path(), {"/x", "/f", "walk1", "model.fm"});
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_TRUE(run.out.ends_with("\nWrote: walk1FFFF.obj\n" + c.report)) << c.what << "\n" << run.out;
    }
}

// Every case must end with the usage text, the fatal line and, where opening a file failed, a line
// with the reason. Exit status is 255, except that a failed open with a system error passes on
// that error number.
TEST(FmToObjProgram, UsageErrorsPrintTheUsageTextAndTheReason)
{
    struct Case {
        std::vector<std::string> args;
        const char* error;
        int exitCode;
        std::string systemReason;  // the line after the fatal one, if any
    };
    const Case cases[] = {
        {{"tris.fm", "/x"}, "unrecognized argument", 255, ""},  // the file name must come last
        {{"/x", "/q", "tris.fm"}, "unrecognized argument", 255, ""},
        {{"/p", "/m"}, "/m requires hexadecimal argument", 255, ""},
        {{"/f"}, "/f requires string argument", 255, ""},
        {{"/x", "missing.fm"}, "Can't open model file", ENOENT,  // the C library's error number
         "missing.fm: cannot open the file (No such file or directory)\n"},
        // Neither waits for a writer nor reads without end.
        {{"pipe.fm"}, "Can't open model file", 255, "pipe.fm: not a regular file\n"},
        {{"/dev/zero"}, "Can't open model file", 255, "/dev/zero: not a regular file\n"},
        {{"folder.fm"}, "Can't open model file", 255, "folder.fm: not a regular file\n"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        WriteModel(dir.Path() / "tris.fm");
        // Opening a pipe for reading normally blocks until someone opens it for writing. A program
        // that did not check the file type first would hang here instead of failing.
        ASSERT_EQ(::mkfifo(dir.File("pipe.fm").c_str(), 0644), 0);
        fs::create_directory(dir.Path() / "folder.fm");
        ProgramResult run = RunFmToObjProgram(dir.Path(), c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.error;
        EXPECT_TRUE(run.out.ends_with(kUsage + "\nFATAL: " + c.error + "\n" + c.systemReason)) << run.out;
        EXPECT_TRUE(run.out.starts_with("Executing fmtoobj\n")) << run.out;
        // A valid tris.fm lies in the directory for every case, so an empty list shows that the
        // program did not fall back to the default file.
        EXPECT_TRUE(ObjFiles(dir.Path()).empty());
    }
}

// Both options end the run with status 0 before any model is opened, wherever they stand among the
// options. They also come before the "Executing fmtoobj" line, which is why the output can be
// compared from its first character.
TEST(FmToObjProgram, HelpAndVersionPrintWithoutConvertingTheModel)
{
    const std::string version = std::string("fmtoobj ") + kVardelinVersion + "\n";
    struct Case {
        std::vector<std::string> args;
        bool help;  // else the version
    };
    const Case cases[] = {
        {{"--help"}, true},
        {{"/x", "--help"}, true},  // wherever an option may stand
        {{"--version"}, false},
        {{"/p", "--version", "tris.fm"}, false},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        WriteModel(dir.Path() / "tris.fm");
        ProgramResult run = RunFmToObjProgram(dir.Path(), c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args[0];
        if (c.help) {
            // The usage text of a wrong command line, then what only --help tells.
            EXPECT_TRUE(run.out.starts_with(kUsage + "\nOther options:\n")) << run.out;
            EXPECT_NE(run.out.find("\n    --version       Print the program's name and version\n"), std::string::npos);
            EXPECT_NE(run.out.find("\nExit status: 0 when the .obj files are written;"), std::string::npos);
            EXPECT_EQ(run.out.find("FATAL"), std::string::npos);
        } else {
            // Full equality rather than a search: scripts can read the version without having to
            // skip other lines.
            EXPECT_EQ(run.out, version);
        }
        EXPECT_TRUE(ObjFiles(dir.Path()).empty());
    }

    // As the value of /f it is a frame name like any other.
    ScratchDirectory dir;
    // The option after /f is taken as its value without being looked at. The model has no frame
    // called --help, so the run gets as far as the frame search and then ends with 255.
    WriteModel(dir.Path() / "tris.fm");
    ProgramResult run = RunFmToObjProgram(dir.Path(), {"/f", "--help"});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(run.out.find("searching for frame '--help'..."), std::string::npos) << run.out;
}

// Each case changes one thing in an otherwise valid model and expects the message for exactly that
// check. All checks have to come before the first .obj file is created, as the directory must stay
// without one.
TEST(FmToObjProgram, HostileFilesEndFatallyAndWriteNothing)
{
    using Change = std::function<void(flexfixture::File&)>;
    // Byte offset of a field within the node array. Field 512 holds the start of the node's
    // command list and 514 its length, both 16 bits wide and counted in commands. For example,
    // node(15, 514) is 15 * 516 + 514 = 8254, the last two bytes of the chunk.
    auto node = [](int n, int field) { return static_cast<std::size_t>(n * kFlexMeshNodeSize + field); };
    struct Case {
        Change change;
        const char* error;
    };
    // The limits are missed narrowly where possible. Frame size 55 is one below the 56 needed, and
    // 3 frames need 168 bytes where 112 exist. Node 15 owns only the last of the 39 commands, so
    // length 2 reaches one past the end. A fan of 4 needs 1 + 4 * 3 = 13 values where the list of
    // node 0 has 11. INT_MAX and INT_MIN are there because multiplying or negating them overflows
    // an int.
    const Case cases[] = {
        {[](auto& f) { f.Find("header").data.resize(36); }, "HEADER chunk is shorter than 40 bytes"},
        {[](auto& f) { f.PatchInt32("header", 8, 55); }, "Frame size 55 is too small for 4 vertices"},
        {[](auto& f) { f.PatchInt32("header", 16, -1); }, "Invalid (<0) vertex or frame count in model"},
        {[](auto& f) { f.PatchInt32("header", 32, 3); }, "3 frames of 56 bytes run past the end of the FRAMES chunk"},
        {[](auto& f) { f.PatchInt32("header", 32, INT_MAX); },
         "2147483647 frames of 56 bytes run past the end of the FRAMES chunk"},
        {[&](auto& f) { f.PatchInt16("mesh nodes", node(15, 514), 2); },
         "Command list of mesh node 15 lies outside the GLCMDS chunk"},
        {[&](auto& f) { f.PatchInt16("mesh nodes", node(3, 512), -1); },
         "Command list of mesh node 3 lies outside the GLCMDS chunk"},
        {[](auto& f) { f.PatchInt32("glcmds", 0, -4); }, "Command of mesh node 0 runs past the end of its list"},
        {[](auto& f) { f.PatchInt32("glcmds", 0, INT_MIN); }, "Command of mesh node 0 runs past the end of its list"},
        {[](auto& f) { f.PatchInt32("glcmds", 23 * 4, 4); }, "Vertex index 4 of mesh node 1 is outside the 4 frame vertices"},
        {[](auto& f) { f.PatchInt32("glcmds", 3 * 4, -1); }, "Vertex index -1 of mesh node 0 is outside the 4 frame vertices"},
        {[](auto& f) {
             // The chunk grows along with the count. Otherwise the run could stop because the
             // chunk is too short, and the limit of 16 nodes would not be tested.
             f.PatchInt32("header", 36, 17);
             f.Find("mesh nodes").data.resize(17 * kFlexMeshNodeSize);
         },
         "Invalid mesh node count 17 (the node mask picks at most 16)"},
        {[](auto& f) { f.Find("mesh nodes").data.resize(15 * kFlexMeshNodeSize); },
         "MESH NODES chunk is too short for 16 mesh nodes"},
        {[](auto& f) { f.Find("skeleton").data.resize(f.Find("skeleton").data.size() - 108); },
         "Skeleton positions of the chosen frame lie past the end of the SKELETON chunk"},
        {[](auto& f) { f.Find("skeleton").data.resize(4); }, "SKELETON chunk is too short for its cluster count"},
        {[](auto& f) { f.PatchInt32("skeleton", 4, INT_MAX); }, "Invalid cluster count in SKELETON chunk"},
        {[](auto& f) { f.PatchInt32("skeleton", 4, INT_MIN); }, "Invalid cluster count in SKELETON chunk"},
        {[](auto& f) { f.PatchInt32("skeleton", 12, INT_MIN); }, "Invalid cluster vertex count in SKELETON chunk"},
        {[](auto& f) { f.PatchInt32("skeleton", 8, 1000000); }, "SKELETON chunk is too short for its vertex lists"},
        {[](auto& f) { f.Find("references").data.resize(f.Find("references").data.size() - 252); },
         "Reference positions of the chosen frame lie past the end of the REFERENCES chunk"},
    };
    for (const Case& c : cases) {
        // The model with points is needed because the last cases damage its skeleton and
        // references chunks.
        flexfixture::File file = flexfixture::Build(flexfixture::SmallModelWithPoints());
        c.change(file);
        ScratchDirectory dir;
        WriteModel(dir.Path() / "tris.fm", file);
        // /x makes the program read both point chunks. walk1 is the second frame, and its
        // positions are what the shortened chunks lose: 3 joints x 3 points x 12 bytes = 108 for
        // the skeleton and 7 x 3 x 12 = 252 for the references. With stand01 the positions would
        // still be there.
        ProgramResult run = RunFmToObjProgram(dir.Path(), {"/x", "/f", "walk1"});
        EXPECT_EQ(run.exitCode, 255) << c.error;
        EXPECT_TRUE(run.out.ends_with(std::string("\nFATAL: ") + c.error + "\n")) << c.error << "\n" << run.out;
        EXPECT_TRUE(ObjFiles(dir.Path()).empty()) << c.error;
    }
}

// The frame name comes from the model and becomes part of a file name. Slashes, backslashes and
// control characters, including 0x7f, must turn into underscores, while dots may stay because
// without a separator they lead nowhere.
TEST(FmToObjProgram, FrameNamesFromTheFileNeverLeaveTheCurrentDirectory)
{
    struct Case {
        std::string frameName;  // up to 16 bytes, stored without a terminator when 16 long
        const char* file;
    };
    const Case cases[] = {
        {"../../x", ".._.._xFFFF.obj"},
        {"a\\b\nc\x7f", "a_b_c_FFFF.obj"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPFFFF.obj"},
    };
    for (const Case& c : cases) {
        flexfixture::Model model = flexfixture::SmallModel();
        // Zeroing the field first ends shorter names and removes the rest of the old one. The
        // 16-letter name fills the field completely, so the program has to stop at the field size
        // instead of looking for a terminator.
        std::memset(model.frames[0].name, 0, kFlexFrameNameSize);
        std::memcpy(model.frames[0].name, c.frameName.data(), c.frameName.size());
        ScratchDirectory base;
        // Two levels deep, so that "../../x" taken literally would land in the base directory,
        // where the checks below can see it.
        fs::path work = base.Path() / "a" / "b";
        fs::create_directories(work);
        WriteModel(work / "tris.fm", model);
        ProgramResult run = RunFmToObjProgram(work, {});
        EXPECT_EQ(run.exitCode, 0) << c.file;
        EXPECT_NE(run.out.find("\nWrote: " + std::string(c.file) + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(ObjFiles(work), std::vector<std::string>{c.file});
        // ObjFiles does not look into subdirectories, so each level above the working directory is
        // checked separately.
        EXPECT_TRUE(ObjFiles(base.Path()).empty());
        EXPECT_TRUE(ObjFiles(base.Path() / "a").empty());
    }
}

// With /p and mask 3 two files are due. The first cannot be created, and the run must stop there
// with the reason: the second file must not appear and the directory in the way must remain.
TEST(FmToObjProgram, AnObjFileThatCannotBeWrittenEndsTheRunWithItsReason)
{
    ScratchDirectory dir;
    WriteModel(dir.Path() / "tris.fm");
    fs::create_directory(dir.Path() / "stand010001.obj");  // a directory stands in the way
    ProgramResult run = RunFmToObjProgram(dir.Path(), {"/p", "/m", "3"});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_TRUE(run.out.ends_with(kWalkLines + "\n\nFATAL: Can't write stand010001.obj: it is a directory\n"))
        << run.out;
    EXPECT_TRUE(fs::is_directory(dir.Path() / "stand010001.obj"));
    EXPECT_FALSE(fs::exists(dir.Path() / "stand010002.obj"));
}
