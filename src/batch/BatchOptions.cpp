/*
 * Turns the command-line words into an ordered list of steps and holds the usage and help texts.
 * ParseBatchArguments pulls one option at a time from an ArgumentReader, fills a fresh step and
 * lets that option's branch take its values and the modifiers standing directly behind it. The
 * reader's position is shared by the helpers, so each must leave it on the first argument it does
 * not own. An empty returned string means success, anything else is the message for the user, and
 * the first error ends the parse.
 */
#include "batch/BatchOptions.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Ties an option's spelling to the step kind it yields. The parser walks the whole table, so a new
// option of this shape needs no branch there, just a row; the file name goes into step.file.
struct FileOption {
    const char* option;
    BatchStepKind kind;
};

// Options that name one file and nothing else.
constexpr FileOption kFileOptions[] = {
    {"--load-bones", BatchStepKind::LoadBones},       {"--save-bones", BatchStepKind::SaveBones},
    {"--load-bindings", BatchStepKind::LoadBindings}, {"--save-bindings", BatchStepKind::SaveBindings},
    {"--save-obj", BatchStepKind::SaveObj},
};

// The same pairing for options without a value. Whatever follows one is read as the next option,
// so "--info foo" ends with foo reported as unknown.
struct PlainOption {
    const char* option;
    BatchStepKind kind;
};

// The order of the rows has no effect: each spelling occurs once, and the steps follow the command
// line.
constexpr PlainOption kPlainOptions[] = {
    {"--select-all", BatchStepKind::SelectAll},
    {"--guess-bindings", BatchStepKind::GuessBindings},
    {"--make-poseable", BatchStepKind::MakePoseable},
    {"--fit-skeleton", BatchStepKind::FitSkeleton},
    {"--bind-remaining", BatchStepKind::BindRemaining},
    {"--bind-to-fitted", BatchStepKind::BindToFitted},
    {"--rig", BatchStepKind::Rig},
    {"--info", BatchStepKind::Info},
    {"--undo", BatchStepKind::Undo},
    {"--redo", BatchStepKind::Redo},
};

// Walks the arguments from front to back with one position that never moves back. It keeps a
// reference to the vector, which must outlive the reader and stay unchanged while it is in use.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}

    bool Done() const { return next_ >= args_.size(); }
    // Does no bounds check, so call it only after Done has returned false or NextIs true.
    const std::string& Take() { return args_[next_++]; }
    // Looks without consuming: when a modifier is absent, the argument stays for whoever reads
    // next. At the end of the arguments the answer is false, and nothing past the vector is read.
    bool NextIs(const char* option) const { return !Done() && args_[next_] == option; }

    // The value of `option`: the next argument, which must not be an option.
    bool TakeValue(const std::string& option, const char* what, std::string& value, std::string& error)
    {
        // Refusing a leading "--" catches a forgotten value: in "--open --rig" the error names
        // --open instead of taking --rig as the file. A single dash passes, so "-2" can be a
        // value. An empty argument is refused too, which lets callers take an empty string to mean
        // not given.
        if (Done() || args_[next_].empty() || args_[next_].rfind("--", 0) == 0) {
            error = option + " needs " + what;
            return false;
        }
        value = Take();
        return true;
    }

    // One bvh2spz option and its value, if the next argument is one: the
    // number of arguments taken, 0 when it is not one, -1 on an error.
    int TakeConversionOption(BvhConversionOptions& options, std::string& error)
    {
        // With nothing left there is no argument at next_ to examine, and the 0 ends the caller's
        // loop.
        if (Done())
            return 0;
        int taken = TakeBvhConversionOption(args_, next_, options, error);
        // The position is advanced here by the count returned: from 5, a count of 2 leads to 7. A
        // negative count is passed on with the position left alone.
        if (taken > 0)
            next_ += static_cast<std::size_t>(taken);
        return taken;
    }

private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
};

// The match is exact and in lower case, so "On" or "1" is an error. `on` is written only when the
// value is accepted.
bool ParseOnOff(const std::string& option, const std::string& value, bool& on, std::string& error)
{
    if (value == "on" || value == "off") {
        on = value == "on";
        return true;
    }
    error = option + " takes on or off, not '" + value + "'";
    return false;
}

// A hexadecimal mask of the 16 mesh nodes, with or without "0x".
bool ParseMeshNodes(const std::string& value, unsigned& mask, std::string& error)
{
    // The prefix has to go first because its x would fail the digit check: "0x8001" becomes
    // "8001". A bare "0x" becomes empty and is refused below.
    std::string digits = value.rfind("0x", 0) == 0 || value.rfind("0X", 0) == 0 ? value.substr(2) : value;
    // Four digits cover 16 nodes, and the length alone decides, so "00001" is refused although its
    // value is small. Every character is checked because strtoul would accept leading blanks or a
    // sign and stop quietly at the first character it cannot use.
    bool hex = !digits.empty() && digits.size() <= 4 &&
               digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (!hex) {
        error = "--mesh-nodes takes a hexadecimal mask of the 16 mesh nodes (0 to FFFF), not '" + value + "'";
        return false;
    }
    // After the check the conversion cannot fail or overflow: "8001" gives 32769, which is bits 15
    // and 0.
    mask = static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 16));
    return true;
}

// The modifiers that may follow --export OUT.fm, in any order.
bool ParseExportModifiers(ArgumentReader& reader, BatchStep& step, std::string& error)
{
    // Each pass takes one modifier. The first argument that is none ends the loop untouched and is
    // left for the main parser, so in "--export a.fm --quick --info" the --info becomes a step of
    // its own.
    for (;;) {
        if (reader.NextIs("--poses")) {
            reader.Take();
            // An empty poses means not seen yet, which holds because TakeValue never delivers an
            // empty value. The flags below need no such check, since setting one again changes
            // nothing.
            if (!step.poses.empty()) {
                error = "--poses is given twice for one --export";
                return false;
            }
            if (!reader.TakeValue("--poses", "a pose file (.spz)", step.poses, error))
                return false;
        } else if (reader.NextIs("--quick")) {
            reader.Take();
            step.quick = true;
        } else if (reader.NextIs("--invert-u")) {
            reader.Take();
            step.invertU = true;
        } else if (reader.NextIs("--invert-v")) {
            reader.Take();
            step.invertV = true;
        } else {
            return true;
        }
    }
}

// Options that only make sense right after another one.
std::string MisplacedModifier(const std::string& arg)
{
    // Called only for arguments that no branch of the parser knew. A modifier in its place has
    // already been consumed with its owner; in "--open a.md2 --rig --frame run1" it is the --rig
    // in between that brings --frame here.
    if (arg == "--frame")
        return "--frame belongs right after --open FILE";
    if (arg == "--pose")
        return "--pose belongs right after --load-pose FILE or --save-pose FILE";
    if (arg == "--poses" || arg == "--quick" || arg == "--invert-u" || arg == "--invert-v")
        return arg + " belongs right after --export OUT.fm";
    for (const char* option : {"--step", "--range", "--prefix", "--map", "--root", "--scale", "--rest-frame", "--append"})
        if (arg == option)
            return arg + " belongs right after --convert-bvh IN.bvh OUT.spz";
    // An empty text tells the caller that arg is no modifier either, and it is then reported as an
    // unknown option.
    return {};
}

}  // namespace

// Use `options` only when the returned string is empty: after an error it still holds the steps
// read before the bad argument.
std::string ParseBatchArguments(const std::vector<std::string>& args, BatchOptions& options)
{
    // Whatever the caller had in `options` is dropped, so steps do not pile up over repeated
    // calls.
    options = BatchOptions{};
    ArgumentReader reader(args);
    std::string error;
    bool startupGiven = false;

    while (!reader.Done()) {
        const std::string arg = reader.Take();
        BatchStep step;
        step.option = arg;

        // Help and version return at once, before the check for an empty step list, so either may
        // stand alone. Arguments behind them are not looked at, but an error in front of them is
        // reported first.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return {};
        }
        if (arg == "--version") {
            options.version = true;
            return {};
        }
        // A setting and not a step: its place among the operations is not recorded, and given
        // alone it still ends in "nothing to do".
        if (arg == "--startup-dir") {
            std::string dir;
            if (!reader.TakeValue(arg, "a directory", dir, error))
                return error;
            if (startupGiven)
                return "--startup-dir is given twice";
            std::error_code ec;
            // Made absolute now, so that a later change of the working directory cannot shift it.
            // The error_code overloads turn a failure into the message below instead of an
            // exception, and is_directory is not asked when absolute has failed.
            std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
            if (ec || !std::filesystem::is_directory(absolute, ec))
                return "--startup-dir: '" + dir + "' is not a directory";
            // lexically_normal resolves "." and ".." in the text and keeps a trailing slash:
            // "/data/x/../anims/" becomes "/data/anims/", and the loop then takes off the slash.
            // The length test leaves the root "/" whole.
            options.startupDirectory = absolute.lexically_normal().string();
            while (options.startupDirectory.size() > 1 && options.startupDirectory.back() == '/')
                options.startupDirectory.pop_back();
            startupGiven = true;
            continue;
        }
        // Stored as a step so that its place in the list is kept: in "--yes --save-bones a.bnz
        // --no --save-obj b.obj" each answer stands before the operation it is meant for.
        if (arg == "--yes" || arg == "--no") {
            step.kind = BatchStepKind::Answer;
            step.on = arg == "--yes";
            options.steps.push_back(step);
            continue;
        }

        // Set by whichever table or branch below matches. The spellings do not overlap between
        // them, so at most one sets the kind; a new option must keep it that way.
        bool known = false;
        for (const PlainOption& plain : kPlainOptions) {
            if (arg == plain.option) {
                step.kind = plain.kind;
                known = true;
            }
        }
        for (const FileOption& file : kFileOptions) {
            if (arg == file.option) {
                step.kind = file.kind;
                if (!reader.TakeValue(arg, "a file name", step.file, error))
                    return error;
                known = true;
            }
        }

        if (arg == "--open") {
            step.kind = BatchStepKind::Open;
            if (!reader.TakeValue(arg, "a model file", step.file, error))
                return error;
            // Without --frame step.name stays unset, which keeps "no frame given" distinct from
            // any name.
            if (reader.NextIs("--frame")) {
                reader.Take();
                std::string name;
                if (!reader.TakeValue("--frame", "a frame name", name, error))
                    return error;
                step.name = name;
            }
            known = true;
        } else if (arg == "--load-pose" || arg == "--save-pose") {
            step.kind = arg == "--load-pose" ? BatchStepKind::LoadPose : BatchStepKind::SavePose;
            if (!reader.TakeValue(arg, "a pose file (.spz)", step.file, error))
                return error;
            if (reader.NextIs("--pose")) {
                reader.Take();
                std::string name;
                if (!reader.TakeValue("--pose", "a pose name", name, error))
                    return error;
                step.name = name;
            }
            // Loading may go without a name, but saving needs one to store the pose under, so the
            // gap is caught here while the arguments are still being read.
            if (step.kind == BatchStepKind::SavePose && !step.name)
                return "--save-pose FILE needs --pose NAME: the name to store the pose under";
            known = true;
        } else if (arg == "--mesh-nodes") {
            step.kind = BatchStepKind::MeshNodes;
            std::string value;
            // The || matters: ParseMeshNodes does not run when the value is missing, so it cannot
            // replace the first error with one about an empty mask.
            if (!reader.TakeValue(arg, "a hexadecimal mask", value, error) ||
                !ParseMeshNodes(value, step.meshNodes, error))
                return error;
            known = true;
        } else if (arg == "--normalize-poses" || arg == "--rigid-bones") {
            step.kind = arg == "--normalize-poses" ? BatchStepKind::NormalizePoses : BatchStepKind::RigidBones;
            std::string value;
            if (!reader.TakeValue(arg, "on or off", value, error) || !ParseOnOff(arg, value, step.on, error))
                return error;
            known = true;
        } else if (arg == "--scale" || arg == "--height") {
            // This --scale is the model's factor. Directly behind the files of --convert-bvh, a
            // --scale is offered to the conversion options first and gets here only if they do not
            // take it.
            step.kind = arg == "--scale" ? BatchStepKind::Scale : BatchStepKind::Height;
            std::string value;
            if (!reader.TakeValue(arg, arg == "--scale" ? "a factor" : "a height", value, error))
                return error;
            char* end = nullptr;
            step.number = std::strtod(value.c_str(), &end);
            // The first test catches text without any number, the second a number with something
            // behind it: "30cm" stops at the c and is refused. Only the form is judged here, not
            // the range.
            if (end == value.c_str() || *end != '\0')
                return arg + " takes a number, not '" + value + "'";
            known = true;
        } else if (arg == "--handedness") {
            step.kind = BatchStepKind::Handedness;
            std::string value;
            if (!reader.TakeValue(arg, "left or right", value, error))
                return error;
            if (value != "left" && value != "right")
                return "--handedness takes left or right, not '" + value + "'";
            // `on` is shared between step kinds: it means right here, yes for --yes and --no, and
            // the switch itself for the on/off options. Read it together with step.kind.
            step.on = value == "right";
            known = true;
        } else if (arg == "--convert-bvh") {
            step.kind = BatchStepKind::ConvertBvh;
            // The operands of || run from left to right, so the first argument is the input and
            // the second the output; swapping the calls would swap the files.
            if (!reader.TakeValue(arg, "a BVH file", step.bvh.input, error) ||
                !reader.TakeValue(arg, "an output pose file (.spz)", step.bvh.output, error))
                return error;
            // Conversion options are taken until a call returns 0. The argument that gave the 0,
            // such as a following --export, stays for the main loop. A negative count is an error
            // and ends the parse.
            for (int taken; (taken = reader.TakeConversionOption(step.bvh, error)) != 0;)
                if (taken < 0)
                    return error;
            known = true;
        } else if (arg == "--export") {
            step.kind = BatchStepKind::Export;
            if (!reader.TakeValue(arg, "an output file (.fm)", step.file, error) ||
                !ParseExportModifiers(reader, step, error))
                return error;
            known = true;
        }

        if (!known) {
            std::string misplaced = MisplacedModifier(arg);
            if (!misplaced.empty())
                return misplaced;
            return "unknown option '" + arg + "'";
        }
        // Only complete steps get here, since a missing or malformed value has returned above. The
        // list keeps the command line's order.
        options.steps.push_back(step);
    }

    // An empty command line ends here, with no step stored.
    if (options.steps.empty())
        return "nothing to do";
    return {};
}

// The short text; BatchHelp holds the full one. Both return string literals, which stay valid for
// the whole run and must not be freed.
const char* BatchUsage()
{
    return "usage: vardelin-batch [--startup-dir DIR] OPERATION...\n"
           "  e.g. vardelin-batch --open character.obj --rig \\\n"
           "                      --export character.fm --poses walk.spz\n"
           "Try 'vardelin-batch --help' for every option.\n";
}

// Written by hand and not built from the tables above, so a new or changed option has to be
// entered here as well, and a new modifier in MisplacedModifier too.
const char* BatchHelp()
{
    // In a raw string, line breaks, quotes and backslashes are printed as they stand, so the
    // examples need no escapes. The text must not contain a closing parenthesis directly followed
    // by a double quote, which would end it early.
    return R"(vardelin-batch runs Vardelin's own commands without a window, in the order
given on the command line. Each operation runs where it stands; the dialogs
its command opens are answered from the arguments.

usage: vardelin-batch [--startup-dir DIR] OPERATION...

Settings
  --startup-dir DIR
      Where "default.spz" (the skeleton's start pose, read before the first
      operation) and "mocap.spz" (the animation of --export without --poses)
      are looked up, and where the export leaves a copy of its reference
      points, "refskel.bin". When the directory has no "default.spz" or
      "mocap.spz", an installed vardelin-batch uses the copy among its
      samples (share/vardelin/samples below its prefix) and says so.
      Default: the current directory. The log "vd.log" goes to the current
      directory.
      $ vardelin-batch --startup-dir anims --info
  --yes, --no
      The answer to every later Yes/No question ("OK to overwrite ...?").
      Default: --no.
      $ vardelin-batch --yes --save-pose poses.spz --pose stand
      $ vardelin-batch --open a.obj --no --load-bindings a.bnd \
                       --make-poseable
  --handedness left|right
      Which kind of tool the model file of later fits comes from. A
      right-handed model shows mirrored here, and the fit mirrors it back
      (Flip Y) so that the character's own left is the skeleton's left.
      Default: from the file's type (.x left-handed, .obj, .3ds, .md2 and
      the others right-handed).
      $ vardelin-batch --open exported.obj --handedness left \
                       --rig --info

Operations
  --open FILE [--frame NAME]
      File > Open: imports a model (.obj, .3ds, .x, .md2, .dxf). NAME answers
      the frame choice of .md2 files.
      $ vardelin-batch --open tris.md2 --frame stand01 --info
  --load-pose FILE [--pose NAME]
      File > Load Pose. NAME picks the pose when the file holds several.
      $ vardelin-batch --load-pose mocap.spz --pose walk3 --info
  --save-pose FILE --pose NAME
      File > Save Pose: stores the skeleton's pose under NAME.
      $ vardelin-batch --load-pose mocap.spz --pose walk3 \
                       --save-pose one.spz --pose walk3
  --load-bones FILE
      File > Load Bones (.bnz).
      $ vardelin-batch --load-bones tall.bnz --info
  --save-bones FILE
      File > Save Bones (.bnz).
      $ vardelin-batch --save-bones default.bnz
  --load-bindings FILE
      File > Load Bindings (.bnd).
      $ vardelin-batch --open a.obj --load-bindings a.bnd \
                       --make-poseable
  --save-bindings FILE
      File > Save Bindings (.bnd).
      $ vardelin-batch --open a.obj --select-all --guess-bindings \
                       --save-bindings a.bnd
  --select-all
      Puts every triangle of the model into the temporary triangle group
      (the selection that Guess Bindings works on).
      $ vardelin-batch --open a.obj --select-all --guess-bindings \
                       --info
  --guess-bindings
      Skeleton > Guess Bindings: binds the selected triangles to the bones
      they lie around.
      $ vardelin-batch --open a.obj --select-all --guess-bindings \
                       --info
  --make-poseable
      Model > Make Poseable: cuts one body part per bone out of the model.
      $ vardelin-batch --open a.obj --load-bindings a.bnd \
                       --make-poseable
  --fit-skeleton
      Skeleton > Fit To Model: places every joint inside the model. A model
      that does not stand upright along +z facing the front view is first
      turned with the model transforms (Rotate X/Y/Z), and a right-handed
      one mirrored (Flip Y); the output says what was done, and which
      landmarks had to be estimated from the skeleton's proportions.
      $ vardelin-batch --open sydney.md2 --frame stand1 \
                       --fit-skeleton --info
  --bind-remaining
      Skeleton > Bind Remaining: binds every selected triangle that no bone
      claimed to the bone of its neighbours, and loose pieces (wings, hair,
      eyes) whole to the nearest bone.
      $ vardelin-batch --open a.obj --select-all --guess-bindings \
                       --bind-remaining --make-poseable
  --scale FACTOR
      Model > Scale: scales the model about the origin by FACTOR (above 0;
      the model must stay within a million units of the origin).
      $ vardelin-batch --open tiny.obj --scale 30 --rig --info
  --height UNITS
      Model > Scale to a height: scales the model about the origin so that
      it is UNITS tall from its lowest to its highest point.
      $ vardelin-batch --open metres.obj --height 55 --rig \
                       --export metres.fm --poses mocap.spz
  --bind-to-fitted
      Skeleton > Bind To Fitted Skeleton: selects every triangle and binds
      each to the bone of the body part it belongs to (upper arm, lower
      arm, hand, thigh, calf, foot, the trunk's bones, neck, head); the
      carried items' bones (staffs, bows, armour) get nothing.
      $ vardelin-batch --open sydney.md2 --frame stand1 \
                       --fit-skeleton --bind-to-fitted --make-poseable
  --rig
      The whole rigging in one step: --fit-skeleton, --bind-to-fitted
      and --make-poseable.
      $ vardelin-batch --open sydney.md2 --frame stand1 --rig \
                       --export sydney.fm --poses mocap.spz
  --undo
      Edit > Undo: takes back the last step that changed the work (an
      option's command, or all of --rig). Files written stay as they are.
      $ vardelin-batch --open a.obj --rig --undo --info
  --redo
      Edit > Redo: does again the step --undo took back.
      $ vardelin-batch --open a.obj --rig --undo --redo --info
  --save-obj FILE
      Writes the model as it now stands (turned, mirrored, moved) as a
      Wavefront OBJ: its vertices in their order, texture coordinates,
      triangles and groups.
      $ vardelin-batch --open sydney.md2 --frame stand1 \
                       --fit-skeleton --save-obj sydney-upright.obj
  --mesh-nodes HEXMASK
      Skeleton > Mesh Nodes: bit n switches mesh node n on (0 torso ...
      15 head); FFFF is every node.
      $ vardelin-batch --mesh-nodes 8001 --open a.obj --select-all \
                       --guess-bindings --info
  --normalize-poses on|off
      Skeleton > Normalize Poses.
      $ vardelin-batch --normalize-poses on --load-pose mocap.spz \
                       --pose walk1 --info
  --rigid-bones on|off
      Skeleton > Rigid Bones.
      $ vardelin-batch --rigid-bones on --info
  --export OUT.fm [--poses FILE.spz] [--quick] [--invert-u] [--invert-v]
      File > Export: writes an animated FlexModel, one frame per pose.
      --poses FILE.spz exports from that pose file (Flex Model From...);
      without it the animation is "mocap.spz" in the start-up directory
      (Flex Model). --quick writes at most the first 32 frames.
      --invert-u and --invert-v reverse the texture axes for this export
      (Model > Invert U-Axis, Invert V-Axis). The export makes the model
      poseable first (as Make Poseable does), so it needs the bindings.
      $ vardelin-batch --open a.obj --select-all --guess-bindings \
                       --make-poseable --export a.fm \
                       --poses walk.spz --invert-v
      $ vardelin-batch --startup-dir anims --open a.obj --select-all \
                       --guess-bindings --export a.fm --quick \
                       --invert-u
  --convert-bvh IN.bvh OUT.spz [--step N] [--range A-B] [--prefix P]
                [--map FILE] [--root in-place|follow|start] [--scale S]
                [--rest-frame N] [--append]
      Converts a BVH motion capture into a pose file, as bvh2spz does (see
      bvh2spz --help for the options), so that a later --export can use it.
      $ vardelin-batch --open samples/humanoid.obj --select-all \
                       --guess-bindings --make-poseable \
                       --convert-bvh 01_01.bvh out/walk.spz --step 4 \
                       --export out/walk.fm --poses out/walk.spz
  --info
      Prints the model and the skeleton as lines that scripts can read:
        vertices: N, triangles: N, texture coordinates: N, groups: N,
        group NAME: N triangles            (each group)
        bone B NAME: T bound, V part vertices   (each bone)
        joint J NAME: x y z                (each joint, scene position)
      $ vardelin-batch --open a.obj --select-all --guess-bindings \
                       --info
  --help
      This text.
  --version
      Prints the program's name and version.

Output
  Status lines go to standard output; on a terminal the lines of operations
  in progress are overwritten, and the export's frames show as a progress
  bar. Questions are printed with the answer given. A message box is printed
  to standard error and ends the run.

Exit status
  0  every operation ran
  1  a command reported a problem (its message is on standard error)
  2  bad arguments, or a command asked for something no argument answers
)";
}
