// bvh2spz: options, the conversion and the program around it.

#include "bvh2spz/BvhConversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <new>

#include "flexmodel/PoseFile.h"
#include "mocap/BvhFile.h"
#include "mocap/JointMap.h"
#include "platform/FileRead.h"
#include "platform/OutputTarget.h"
#include "platform/SafeFileWrite.h"
#include "platform/Version.h"

namespace {

// The texts below spell this limit out as 15, and as 14 for a prefix, so they have to change along
// with the record's name size.
constexpr int kMaxNameLength = static_cast<int>(PoseRecord::kNameSize) - 1;
// 179 MB of records; longer animations are cut with --step or --range.
constexpr int kMaxPosesPerFile = 100'000;
constexpr int kMaxStep = 1'000'000;

const char* const kUsage = "usage: bvh2spz [options] in.bvh out.spz   (bvh2spz --help for more)\n";

// Printed as it stands, so the option list and the limits in it have to be kept in step with
// TakeBvhConversionOption and RunBvh2Spz.
const char* const kHelp =
    "bvh2spz: converts a BVH motion capture into a pose file (.spz) for Vardelin\n"
    "\n"
    "usage: bvh2spz [options] in.bvh out.spz\n"
    "\n"
    "Each converted frame becomes one pose, named prefix + number (walk1, walk2, ...),\n"
    "in frame order. The capture is retargeted onto the fixed skeleton by directions:\n"
    "thighs, calves, arms and hands point where the capture's limbs point and keep\n"
    "their own lengths; pelvis, spine, chest, neck and head turn as the capture's joints\n"
    "turn away from their rest; feet point where the capture's feet point, levelled\n"
    "so that a foot standing flat in the capture stands flat; weapons, bow, armor and\n"
    "stored items keep their rest orientation relative to their parent bone. The\n"
    "root's height is the capture's, scaled by the ratio of the hip heights, over the\n"
    "capture's own floor (the lowest its ankles get); where the capture has a foot,\n"
    "hand or knee on its floor, the root is raised or lowered, and a leg or arm bent,\n"
    "so that ours rests on the skeleton's floor, and nothing goes through it.\n"
    "\n"
    "options:\n"
    "  --step N          convert every Nth frame of the range (default 1; captures are\n"
    "                    often 120 frames a second, --step 4 gives 30)\n"
    "  --range A-B       convert frames A to B, counted from 1 (A- runs to the end,\n"
    "                    -B starts at the first; default: all frames)\n"
    "  --prefix TEXT     pose names start with TEXT (default: the input's base name,\n"
    "                    cut so that names fit 15 characters)\n"
    "  --map FILE        joint map to use instead of the built-in one\n"
    "  --print-map STYLE\n"
    "                    print the built-in map \"cmu\" or \"classic\" and stop; a good\n"
    "                    start for a map file of one's own\n"
    "  --root MODE       in-place: over the origin in every pose, only the height\n"
    "                    follows (default: the game moves its characters itself and\n"
    "                    loops their animations); follow: the root goes where the\n"
    "                    capture's goes; start: the same, moved so that the first pose\n"
    "                    stands over the origin\n"
    "  --rest-frame N    take frame N (counted from 1, a T-pose) as the capture's rest\n"
    "                    instead of its hierarchy with every channel at zero\n"
    "  --scale S         scale of the root's motion (default: our hip height divided\n"
    "                    by the capture's)\n"
    "  --append          add the poses to the existing out.spz: a pose replaces a\n"
    "                    record of the same name, the others go in after the records\n"
    "                    of their prefix with lower numbers, as Save Pose adds them\n"
    "  --help            show this text\n"
    "  --version         print the program's name and version\n"
    "\n"
    "joint maps: the built-in maps cover the CMU naming style (Hips, LHipJoint,\n"
    "LeftUpLeg, LeftLeg, LeftFoot, LeftToeBase, LowerBack, Spine, Spine1, Neck, Neck1,\n"
    "Head, LeftShoulder, LeftArm, LeftForeArm, LeftHand, LeftFingerBase, LThumb, and\n"
    "the right-hand twins) and the classic style (Hips, Ab, Chest, Neck, Head,\n"
    "LeftCollar, LeftShoulder, LeftElbow, LeftWrist, LeftHip, LeftKnee, LeftAnkle,\n"
    "LeftToes, and twins); the one the joint names fit is chosen. A map file has one\n"
    "line per joint of the skeleton, '#' starts a comment:\n"
    "    left knee = LeftLeg\n"
    "    top of head = end of Head                  (the End Site below Head)\n"
    "    left toes = LeftToeBase | end of LeftFoot  (the first the file has)\n"
    "The hip anchor must be mapped; unmapped joints' bones keep their rest orientation.\n"
    "\n"
    "examples:\n"
    "  bvh2spz --step 4 01_01.bvh walk.spz\n"
    "  bvh2spz --range 100-220 --prefix jump --root start 02_04.bvh moves.spz\n"
    "  bvh2spz --append --prefix run --step 2 09_01.bvh moves.spz\n"
    "\n"
    "exit status: 0 done, 1 the conversion failed (the reason is printed), 2 bad\n"
    "arguments.\n";

std::string Thousands(long long n)
{
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits from there on number a multiple of three: in
        // 1234567 that is at i = 1, with 6 left, and at i = 4, with 3 left, giving 1,234,567. The
        // test of i keeps 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

int DigitCount(int n)
{
    return static_cast<int>(std::to_string(n).size());
}

// Takes the text only as a whole: from_chars skips no spaces and accepts no plus sign, "12x" stops
// short of the end, and a number too large for int sets ec. After "12x" value already holds 12, so
// it is not to be used when the result is false.
bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && stop == end;
}

// "A-B", "A-" or "-B", frames counted from 1; 0 stands for an open end.
bool ParseRange(const std::string& text, int& first, int& last)
{
    // The first dash splits: "100-220" gives 100 and 220, "-50" an empty A. In "5--2" B is "-2",
    // which parses and is then refused as less than 1.
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos)
        return false;
    const std::string a = text.substr(0, dash), b = text.substr(dash + 1);
    if (a.empty() && b.empty())
        return false;
    // Clears what an earlier --range left, so an open end really is 0.
    first = last = 0;
    if (!a.empty() && (!ParseInt(a, first) || first < 1))
        return false;
    if (!b.empty() && (!ParseInt(b, last) || last < 1))
        return false;
    // With an open end there is nothing to compare yet; Convert tests the order again once the
    // frame count has filled it in.
    return first == 0 || last == 0 || first <= last;
}

bool HasControlCharacter(const std::string& text)
{
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative and pass for control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

std::string WriteFailure(const std::string& path, FileWriteStatus status, const std::string& reason)
{
    std::string text = "can't write '" + path + "'";
    switch (status) {
    case FileWriteStatus::Refused: text += " (only a regular file you may write is replaced)"; break;
    case FileWriteStatus::CannotCreate: text += " (no file can be made in its directory)"; break;
    case FileWriteStatus::CannotWrite: text += " (writing failed)"; break;
    case FileWriteStatus::CannotReplace: text += " (the new file could not take its place)"; break;
    case FileWriteStatus::Ok: break;
    }
    return reason.empty() ? text : text + ": " + reason;
}

// The new records joined to the existing ones one at a time, the way Save
// Pose adds a record: in place of the first record of its name, or at the
// pose-file insertion position. Each step walks the whole list, so appending
// m poses to n costs n * m name comparisons.
int Merge(std::vector<PoseRecord>& records, std::vector<PoseRecord>&& added)
{
    if (records.empty()) {
        // Distinct names of one prefix with rising numbers: each would go at
        // the end.
        records = std::move(added);
        return 0;
    }
    // names mirrors records index by index, so a position found in one holds in the other. A
    // replacement leaves the name as it was; an insertion has to be made in both.
    std::vector<std::string> names;
    for (const PoseRecord& r : records)
        names.push_back(r.Name());
    int replaced = 0;
    for (const PoseRecord& record : added) {
        const std::string name = record.Name();
        const auto same = std::find(names.begin(), names.end(), name);
        if (same != names.end()) {
            records[static_cast<std::size_t>(same - names.begin())] = record;
            ++replaced;
            continue;
        }
        const auto at = static_cast<std::ptrdiff_t>(PoseInsertPosition(records, name));
        records.insert(records.begin() + at, record);
        names.insert(names.begin() + at, name);
    }
    return replaced;
}

// Checks come first, then the records are made in memory, and the write is the last step, so a
// conversion that fails before that leaves the output as it was. The report is filled in as values
// become known and is complete only when the result is true.
bool Convert(const BvhConversionOptions& options, BvhConversionReport& report, std::string& error,
             const BvhConversionProgress& progress)
{
    report = BvhConversionReport();
    // An output that may not be replaced is refused before any work is done.
    if (std::string refusal = RefusalToReplace(ResolveOutputTarget(options.output)); !refusal.empty()) {
        error = WriteFailure(options.output, FileWriteStatus::Refused, refusal);
        return false;
    }
    BvhFile bvh;
    BvhError bvhError;
    if (!ReadBvhFile(options.input, bvh, bvhError)) {
        error = bvhError.line > 0 ? options.input + ": " + bvhError.Text() : bvhError.Text();
        return false;
    }
    report.fileFrames = bvh.frameCount;
    report.frameTime = bvh.frameTime;
    report.ignoredLines = bvh.ignoredLines;
    report.firstIgnoredLine = bvh.firstIgnoredLine;

    JointMap map;
    if (!options.mapPath.empty()) {
        BvhError mapError;
        if (!ReadJointMapFile(options.mapPath, bvh, map, mapError)) {
            error = mapError.line > 0 ? options.mapPath + ": " + mapError.Text() : mapError.Text();
            return false;
        }
    } else if (!DetectJointMap(bvh, map, error)) {
        error = options.input + ": " + error;
        return false;
    }
    report.mapName = map.name;

    // A value of 0 is an open end. From here on first and last are both counted from 1 and both
    // belong to the range.
    const int first = options.first > 0 ? options.first : 1;
    const int last = options.last > 0 ? options.last : bvh.frameCount;
    const std::string frames = "'" + options.input + "' has only " + Thousands(bvh.frameCount) + " frames";
    if (first > bvh.frameCount) {
        error = "the range starts at frame " + std::to_string(first) + ", but " + frames;
        return false;
    }
    if (last > bvh.frameCount) {
        error = "the range ends at frame " + std::to_string(last) + ", but " + frames;
        return false;
    }
    // ParseRange has refused such a range already, but the options need not come from it; a
    // negative difference must not reach the division below.
    if (first > last) {
        error = "the range " + std::to_string(first) + "-" + std::to_string(last) + " holds no frames";
        return false;
    }
    if (options.step < 1 || options.step > kMaxStep) {
        error = "the step must be a whole number from 1 to " + Thousands(kMaxStep);
        return false;
    }
    // Both ends count, hence the + 1: frames 1 to 10 with step 4 give 9 / 4 + 1 = 3 poses, from
    // frames 1, 5 and 9. The step was tested above, so this cannot divide by zero.
    const int count = (last - first) / options.step + 1;
    if (count > kMaxPosesPerFile) {
        error = Thousands(count) + " poses are more than the " + Thousands(kMaxPosesPerFile) +
                " a pose file may hold here; use --step or --range";
        return false;
    }

    // The default is cut to fit this count and holds no control characters, so the two tests below
    // can fail only for a prefix that was given.
    const std::string prefix = options.prefix.empty() ? DefaultPosePrefix(options.input, count) : options.prefix;
    if (HasControlCharacter(prefix)) {
        error = "the prefix holds a control character";
        return false;
    }
    // The highest number is the longest: with names of 15 characters, 250 poses need 3 digits and
    // leave 12 for the prefix.
    const int room = kMaxNameLength - DigitCount(count);
    if (static_cast<int>(prefix.size()) > room) {
        error = "the prefix '" + prefix + "' is too long: names up to " + prefix + std::to_string(count) +
                " must fit 15 characters, so it may have at most " + std::to_string(room) + " characters";
        return false;
    }

    // The retargeter counts frames from 0, the options from 1, hence the - 1 on the range and the
    // rest frame. The start frame is the first converted one, not the capture's first.
    RetargetOptions retarget;
    retarget.root = options.root;
    retarget.startFrame = first - 1;
    retarget.scale = options.scale;
    retarget.firstFrame = first - 1;
    retarget.lastFrame = last - 1;
    retarget.frameStep = options.step;
    if (options.restFrame > bvh.frameCount) {
        error = "the rest frame is " + std::to_string(options.restFrame) + ", but " + frames;
        return false;
    }
    retarget.restFrame = options.restFrame - 1;
    Retargeter retargeter;
    if (!retargeter.Prepare(bvh, map, retarget, error)) {
        error = options.input + ": " + error;
        return false;
    }
    report.followingBones = retargeter.FollowingBoneCount();
    report.rootScale = retargeter.RootScale();

    std::vector<PoseRecord> records;
    // With --append and no such file yet, records stays empty and the output is made as without
    // the option.
    if (options.append && PathExists(options.output)) {
        if (!ReadPoseFileRecords(options.output, records, error))
            return false;
        if (records.size() + static_cast<std::size_t>(count) > static_cast<std::size_t>(kMaxPosesPerFile)) {
            error = "'" + options.output + "' would hold more than " + Thousands(kMaxPosesPerFile) + " poses";
            return false;
        }
    }

    std::vector<PoseRecord> added(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        PoseRecord& record = added[static_cast<std::size_t>(k)];
        // Pose k comes from frame first - 1 + k * step, counted from 0: for frames 1 to 10 with
        // step 4 these are 0, 4 and 8. By the way count was formed the last one does not pass last
        // - 1.
        retargeter.MakeRecord(first - 1 + k * options.step, record);
        record.SetName(prefix + std::to_string(k + 1));
        if (progress)
            progress(k + 1, count);
    }
    report.poses = count;
    // Taken before Merge, which may move the records out of added. count is at least 1, so there
    // is a first and a last.
    report.firstName = added.front().Name();
    report.lastName = added.back().Name();
    report.replaced = Merge(records, std::move(added));
    report.fileRecords = static_cast<int>(records.size());

    std::string reason;
    const FileWriteStatus status = WriteFileReplacing(options.output, EncodePoseFile(records), &reason);
    if (status != FileWriteStatus::Ok) {
        error = WriteFailure(options.output, status, reason);
        return false;
    }
    return true;
}

}  // namespace

bool ConvertBvhToPoseFile(const BvhConversionOptions& options, BvhConversionReport& report, std::string& error,
                          const BvhConversionProgress& progress)
{
    // Large captures and pose lists can exhaust memory. length_error belongs here too: it comes
    // from a container asked for more than it can ever hold. Both become an ordinary error text
    // with a false result; other exceptions pass through to the caller.
    try {
        return Convert(options, report, error, progress);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the conversion";
        return false;
    } catch (const std::length_error&) {
        error = "not enough memory for the conversion";
        return false;
    }
}

std::string DescribeBvhConversion(const BvhConversionOptions& options, const BvhConversionReport& report)
{
    char rate[32];
    // Frames a second from seconds a frame: 0.008333 gives 120 at four significant digits. The
    // report must come from a finished conversion, as its frame time is the divisor.
    std::snprintf(rate, sizeof rate, "%.4g", 1.0 / report.frameTime);
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.4g", report.rootScale);
    std::string text = options.input + ": " + Thousands(report.fileFrames) + " frames at " + rate +
                       " a second; joint map " + report.mapName + "; " + std::to_string(report.followingBones) +
                       " of 37 bones follow the capture; root scale " + scale + "\n";
    if (report.ignoredLines > 0)
        text += options.input + ": line " + std::to_string(report.firstIgnoredLine) + ": " +
                Thousands(report.ignoredLines) + (report.ignoredLines == 1 ? " line" : " lines") +
                " after the announced frames ignored\n";
    text += "wrote " + Thousands(report.poses) + (report.poses == 1 ? " pose" : " poses") + " (" + report.firstName;
    if (report.poses > 1)
        text += " to " + report.lastName;
    text += ") to " + options.output;
    if (options.append)
        text += ", which now holds " + Thousands(report.fileRecords) + " (" + Thousands(report.replaced) +
                " replaced)";
    // The last line ends in a newline too; the batch run prints up to newlines and counts on it.
    return text + "\n";
}

std::string DefaultPosePrefix(const std::string& input, int poseCount)
{
    std::string base = std::filesystem::path(input).stem().string();
    if (base.empty() || HasControlCharacter(base))
        base = "pose";
    const std::size_t room = static_cast<std::size_t>(kMaxNameLength - DigitCount(poseCount));
    if (base.size() > room)
        base.resize(room);
    auto endsInDigit = [&base] { return !base.empty() && base.back() >= '0' && base.back() <= '9'; };
    // A digit at the end would run into the pose number, so "01_01" becomes "01_01_" and the first
    // pose 01_01_1, not 01_011.
    if (endsInDigit()) {
        // When the name fills the room, its last digit makes way. For 5 poses the room is 14:
        // "capture_2024_10" is cut to "capture_2024_1" and then to "capture_2024_", which no
        // longer ends in a digit and gets no underscore added.
        if (base.size() == room)
            base.pop_back();
        if (endsInDigit() || base.empty())
            base += '_';
    }
    return base;
}

// Returns how many arguments were used, 1 or 2; 0 when args[at] is not an option of the
// conversion; and -1 with error set when it is one but is wrong. Some values are written to
// options before they are tested, so after -1 the options are not to be used.
int TakeBvhConversionOption(const std::vector<std::string>& args, std::size_t at, BvhConversionOptions& options,
                            std::string& error)
{
    std::string option = args[at];
    std::string value;
    bool inlineValue = false;
    const std::size_t equals = option.find('=');
    // Splits "--step=4" at the first equals sign, so "--prefix=a=b" has the value "a=b". Arguments
    // without the two dashes are left whole, so a file name may contain the sign.
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
        value = option.substr(equals + 1);
        option.resize(equals);
        inlineValue = true;
    }
    if (option == "--append") {
        if (inlineValue) {
            error = "--append takes no value";
            return -1;
        }
        options.append = true;
        return 1;
    }
    // Has to match the branches below: an option missing here returns 0 as if it were unknown, and
    // one listed here without a branch of its own would be read as --scale by the last else.
    static const char* const kValued[] = {"--step", "--range", "--prefix", "--map", "--root", "--scale", "--rest-frame"};
    bool valued = false;
    for (const char* name : kValued)
        valued = valued || option == name;
    if (!valued)
        return 0;
    int taken = 1;
    if (!inlineValue) {
        // An argument with two dashes is taken for the next option. One dash is let through, as in
        // "--range -50"; a value that begins with two can be given after an equals sign.
        if (at + 1 >= args.size() || args[at + 1].rfind("--", 0) == 0) {
            error = option + " needs a value";
            return -1;
        }
        value = args[at + 1];
        taken = 2;
    }
    auto fail = [&](const std::string& what) {
        error = option + " takes " + what + ", not '" + value + "'";
        return -1;
    };
    if (option == "--step") {
        if (!ParseInt(value, options.step) || options.step < 1 || options.step > kMaxStep)
            return fail("a whole number from 1 to " + Thousands(kMaxStep));
    } else if (option == "--range") {
        if (!ParseRange(value, options.first, options.last))
            return fail("frames A-B counted from 1, with A not after B (A- and -B leave an end open)");
    } else if (option == "--prefix") {
        // At most 14, so that one digit still fits; Convert tests again with the digits the count
        // really needs.
        if (value.empty() || static_cast<int>(value.size()) >= kMaxNameLength || HasControlCharacter(value))
            return fail("a name prefix of 1 to 14 printable characters");
        options.prefix = value;
    } else if (option == "--rest-frame") {
        if (!ParseInt(value, options.restFrame) || options.restFrame < 1)
            return fail("a frame number counted from 1");
    } else if (option == "--map") {
        if (value.empty())
            return fail("a joint map file");
        options.mapPath = value;
    } else if (option == "--root") {
        if (value == "follow")
            options.root = RootMotion::Follow;
        else if (value == "start")
            options.root = RootMotion::Start;
        else if (value == "in-place")
            options.root = RootMotion::InPlace;
        else
            return fail("follow, start or in-place");
    } else {
        double scale = 0.0;
        const char* end = value.data() + value.size();
        auto [stop, ec] = std::from_chars(value.data(), end, scale);
        // from_chars also reads "inf" and "nan", so the value has to be tested for being finite.
        if (value.empty() || ec != std::errc() || stop != end || !std::isfinite(scale) || !(scale > 0.0))
            return fail("a positive number");
        options.scale = scale;
    }
    return taken;
}

const char* Bvh2SpzHelp()
{
    return kHelp;
}

// Returns the program's exit status: 0, 1 for a failed conversion, 2 for bad arguments. Arguments
// are taken from left to right, so --help, --version and --print-map end the run where they stand,
// and a bad argument before them is reported instead.
int RunBvh2Spz(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, bool terminal)
{
    BvhConversionOptions options;
    std::vector<std::string> files;
    auto usage = [&](const std::string& message) {
        std::fprintf(err, "bvh2spz: %s\n%s", message.c_str(), kUsage);
        return 2;
    };
    for (std::size_t i = 0; i < args.size();) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, out);
            return 0;
        }
        if (arg == "--version") {
            std::fprintf(out, "bvh2spz %s\n", kVardelinVersion);
            return 0;
        }
        if (arg == "--print-map") {
            const std::string style = i + 1 < args.size() ? args[i + 1] : "";
            const std::string_view text = BuiltInJointMapText(style);
            if (text.empty())
                return usage("--print-map takes cmu or classic");
            std::fwrite(text.data(), 1, text.size(), out);
            return 0;
        }
        std::string error;
        const int taken = TakeBvhConversionOption(args, i, options, error);
        if (taken < 0)
            return usage(error);
        if (taken > 0) {
            i += static_cast<std::size_t>(taken);
            continue;
        }
        // Comes after the known options. A lone "-" is not refused here and counts as a file name.
        if (arg.size() > 1 && arg[0] == '-')
            return usage("unknown option '" + arg + "'");
        files.push_back(arg);
        ++i;
    }
    if (files.size() != 2)
        return usage(files.size() < 2 ? "an input .bvh file and an output .spz file are needed"
                                      : "more than two files given");
    options.input = files[0];
    options.output = files[1];

    int shown = -1;
    BvhConversionProgress progress;
    if (terminal)
        progress = [&](int done, int total) {
            // Redrawn only when the percentage changes: with 1000 poses the first nine all give 0,
            // and one line is drawn for them.
            const int percent = static_cast<int>(100LL * done / total);
            if (percent == shown)
                return;
            shown = percent;
            std::fprintf(err, "\rbvh2spz: pose %d of %d (%d%%)", done, total, percent);
            std::fflush(err);
        };
    BvhConversionReport report;
    std::string error;
    const bool ok = ConvertBvhToPoseFile(options, report, error, progress);
    // Wipes the progress line, if one was drawn, so that the summary or the error starts on an
    // empty line.
    if (shown >= 0)
        std::fputs("\r\033[K", err);
    if (!ok) {
        std::fprintf(err, "bvh2spz: %s\n", error.c_str());
        return 1;
    }
    std::fputs(DescribeBvhConversion(options, report).c_str(), out);
    return 0;
}
