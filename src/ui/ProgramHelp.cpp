/*
 * Holds the program's help text and scans the command line for the two options that print
 * something and end the run. AnswerHelpOrVersion walks the arguments from left to right and prints
 * to the stream the caller gives it, taking the text from VardelinHelp and the version from
 * kVardelinVersion. It uses only the C library and leaves argv unchanged, so the arguments can
 * still be handed on afterwards when it returns false.
 */
#include "ui/ProgramHelp.h"

#include <cstring>

#include "platform/Version.h"

const char* VardelinHelp()
{
    // The raw literal keeps line breaks and spaces as typed, so the text starts right after the
    // opening parenthesis to avoid a blank first line. A closing parenthesis directly followed by
    // a double quote would end it early.
    return R"(vardelin: turns a static character mesh into an animated skeletal FlexModel

usage: vardelin [--help | --version] [Qt options]

Vardelin is a window with one 3D view. A modeller imports a character mesh
(.obj, .3ds, .x, .md2 or .dxf: File > Open, or dropped on the window), fits
the fixed 38-joint skeleton into it, binds its triangles to the bones, makes
it poseable and exports an animated FlexModel (.fm) whose frames are the poses
of a pose file (File > Export). Each step is a command of the menus; the
Vardelin manual shows them with pictures (installed as
share/doc/vardelin/manual.md below the prefix; docs/manual.md in the sources).
vardelin-batch runs the same commands without a window, from its command
line; fmtoobj turns one frame of a .fm file back into an .obj file, and
bvh2spz makes pose files of motion captures.

Vardelin needs a display and OpenGL 3.3 (core profile). Without them it says
what is missing and ends.

options:
  --help          print this text and exit
  --version       print the program's name and version and exit
  -platform NAME, -style NAME, ...
                  Qt's own options are passed on to Qt

files:
  default.spz     the skeleton's start pose (the pose named "default"), read
                  at start-up and by File > New from the start-up directory,
                  the directory Vardelin is started in, or else from the
                  installed samples; without it the skeleton starts in its
                  built-in pose
  mocap.spz       the animation that File > Export > Flex Model and Quick
                  Flex Model write, one frame per pose, and that the
                  Animation panel plays: from the start-up directory, or else
                  from the installed samples
  refskel.bin     the skeleton's reference points, which every export leaves
                  in the start-up directory
  vd.log          the log of the run, in the start-up directory, begun anew
                  at each start
  ~/.config/3dPlus/Vardelin.conf
                  the settings: window place, view and skeleton options,
                  control device, recent files ($XDG_CONFIG_HOME/3dPlus/ when
                  that is set)

environment:
  VARDELIN_JOYSTICK  the joystick for Edit > Control Device (default:
                     /dev/input/js0)
  TMPDIR             where the export keeps its work file (default: /tmp)
  DISPLAY            the X display the window opens on

exit status: 0 when the window is closed (File > Exit), 1 when it cannot be
made, for example without OpenGL 3.3.
)";
}

bool AnswerHelpOrVersion(int argc, char** argv, std::FILE* out)
{
    // Starts at 1 because argv[0] is the program's name. The first match decides: "--version
    // --help" prints only the version.
    for (int i = 1; i < argc; ++i) {
        // The whole argument must match, so "--helpme" is not taken, but the word counts in any
        // position, even after an option that expects a value.
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(VardelinHelp(), out);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fprintf(out, "vardelin %s\n", kVardelinVersion);
            return true;
        }
    }
    return false;
}
