// Joint maps: the text form, the two built-in maps and their detection.

#include "mocap/JointMap.h"

#include <algorithm>

#include "platform/FileRead.h"

namespace {

// Both built-in maps take the direction of our hand from the wrist to the
// knuckles, and give the closed hand (wrist to grip) the same counterpart.
constexpr std::string_view kCmuMap = R"(# Captures named in the CMU style.
hip anchor = Hips
left hip = LeftUpLeg
left knee = LeftLeg
left ankle = LeftFoot
left toes = LeftToeBase | end of LeftFoot
right hip = RightUpLeg
right knee = RightLeg
right ankle = RightFoot
right toes = RightToeBase | end of RightFoot
lower back = Spine
upper back = Spine1
left shoulder = LeftArm
left elbow = LeftForeArm
left wrist = LeftHand
left fingertips = LFingers | LeftHandIndex1 | LeftFingerBase | end of LeftHand
left grip = LFingers | LeftHandIndex1 | LeftFingerBase | end of LeftHand
right shoulder = RightArm
right elbow = RightForeArm
right wrist = RightHand
right fingertips = RFingers | RightHandIndex1 | RightFingerBase | end of RightHand
right grip = RFingers | RightHandIndex1 | RightFingerBase | end of RightHand
collar = Neck1 | Neck
base of skull = Head
top of head = end of Head
)";

// The fingertips and the grip name the same End Site. ParseJointMap refuses a repeat on our side
// of the '=', not on the BVH side, so two of our joints may share a counterpart.
constexpr std::string_view kClassicMap = R"(# Captures named in the classic style.
hip anchor = Hips
left hip = LeftHip
left knee = LeftKnee
left ankle = LeftAnkle
left toes = LeftToes | end of LeftToes | end of LeftAnkle
right hip = RightHip
right knee = RightKnee
right ankle = RightAnkle
right toes = RightToes | end of RightToes | end of RightAnkle
lower back = Ab
upper back = Chest
left shoulder = LeftShoulder
left elbow = LeftElbow
left wrist = LeftWrist
left fingertips = end of LeftWrist
left grip = end of LeftWrist
right shoulder = RightShoulder
right elbow = RightElbow
right wrist = RightWrist
right fingertips = end of RightWrist
right grip = end of RightWrist
collar = Neck
base of skull = Head
top of head = end of Head
)";

// 1,048,576 bytes; a file of exactly this size is still accepted.
constexpr std::size_t kMaxMapFileBytes = 1 << 20;
// The trailing space is part of the prefix: without it a joint named "end offset" would be read as
// "end of" followed by "fset".
constexpr std::string_view kEndOf = "end of ";

// Returns a view into the caller's storage, which must outlive it. '\r' counts as blank so that
// files with CRLF line ends parse like the others.
std::string_view Trim(std::string_view text)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

char Lower(char c)
{
    // ASCII arithmetic keeps the result independent of the locale and leaves the bytes of UTF-8
    // text unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Our joint of that name, or -1. Runs of spaces count as one.
int OurJoint(std::string_view name)
{
    std::string squeezed;
    // A space is dropped when the text so far already ends in one, so "left   knee" becomes "left
    // knee". A tab is stored as a space, so a single tab between the words matches too.
    for (char c : name)
        if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' '))
            squeezed += c == '\t' ? ' ' : c;
    for (int j = 0; j < kJointCount; ++j)
        if (SameIgnoringCase(squeezed, JointNames[j]))
            return j;
    return -1;
}

// The joint (or End Site) a candidate names in the file, or -1.
int FindCandidate(const BvhFile& bvh, std::string_view candidate)
{
    // The size test makes sure that something follows the prefix: "End of Head" matches in any
    // letter case and leaves "Head". A BVH joint whose own name starts this way can't be reached
    // by that name.
    if (candidate.size() > kEndOf.size() && SameIgnoringCase(candidate.substr(0, kEndOf.size()), kEndOf)) {
        int j = bvh.FindJoint(Trim(candidate.substr(kEndOf.size())));
        return j < 0 ? -1 : bvh.EndSiteOf(j);
    }
    return bvh.FindJoint(candidate);
}

std::string Candidates(const JointMapLine& line)
{
    std::string out;
    for (std::size_t i = 0; i < line.candidates.size(); ++i) {
        // Three candidates read "'A', 'B' or 'C'"; a single one gets no separator.
        if (i > 0)
            out += i + 1 == line.candidates.size() ? " or " : ", ";
        out += "'" + line.candidates[i] + "'";
    }
    return out;
}

}  // namespace

int JointMap::MappedCount() const
{
    return static_cast<int>(std::count_if(source.begin(), source.end(), [](int s) { return s >= 0; }));
}

bool ParseJointMap(std::string_view text, JointMapText& map, BvhError& error)
{
    map.lines.clear();
    // Zero means not mapped yet, which works because line numbers start at 1.
    int firstLine[kJointCount] = {};
    int number = 0;
    while (!text.empty()) {
        ++number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline. npos + 1 wraps to 0, which would remove nothing and
        // keep the loop running forever, so that case takes all the remaining text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The comment is cut before trimming, so the blanks in front of a '#' go as well. A '#'
        // ends the line wherever it stands, so no joint name can contain one.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        // Drops the lines already collected, so a caller never sees half a map. It returns false
        // so that an error can be reported and returned in one statement.
        auto fail = [&](std::string message) {
            map.lines.clear();
            error = {number, std::move(message)};
            return false;
        };
        // Comments are already cut off and may hold anything. The cast matters where char is
        // signed: bytes from 0x80 up would be negative there, and UTF-8 names would be refused.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return fail("the line holds a control character");
        // The first '=' splits the line; later ones stay in the BVH name, so "collar = a=b" gives
        // the candidate "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail("expected 'our joint = BVH joint'");
        const std::string_view ours = Trim(line.substr(0, equals));
        JointMapLine entry;
        entry.line = number;
        entry.joint = OurJoint(ours);
        if (entry.joint < 0)
            return fail("'" + std::string(ours) + "' is not a joint of the skeleton");
        if (firstLine[entry.joint] > 0)
            return fail("'" + std::string(JointNames[entry.joint]) + "' is mapped twice (first on line " +
                        std::to_string(firstLine[entry.joint]) + ")");
        std::string_view rest = line.substr(equals + 1);
        // Splits at each '|'. "A | B" yields two candidates, while "A |" leaves an empty name
        // after the bar and fails. The names are copied into strings, so the parsed map doesn't
        // depend on the text staying alive.
        while (true) {
            const std::size_t bar = rest.find('|');
            const std::string_view name = Trim(rest.substr(0, bar));
            if (name.empty())
                return fail(std::string("a BVH joint name is missing after ") +
                            (entry.candidates.empty() ? "'='" : "'|'"));
            entry.candidates.emplace_back(name);
            if (bar == std::string_view::npos)
                break;
            rest.remove_prefix(bar + 1);
        }
        firstLine[entry.joint] = number;
        map.lines.push_back(std::move(entry));
    }
    return true;
}

bool ResolveJointMap(const JointMapText& text, const BvhFile& bvh, bool strict, JointMap& map, BvhError& error)
{
    // Starting from -1 leaves the joints that no line names without a counterpart. Both failure
    // paths restore this state, since earlier lines may already have stored indices.
    map.source.fill(-1);
    int rootLine = 0;
    for (const JointMapLine& line : text.lines) {
        int found = -1;
        for (const std::string& candidate : line.candidates) {
            found = FindCandidate(bvh, candidate);
            if (found >= 0)
                break;
        }
        if (found < 0 && strict) {
            map.source.fill(-1);
            error = {line.line, "the BVH file has no joint " + Candidates(line) + " for '" +
                                    JointNames[line.joint] + "'"};
            return false;
        }
        map.source[line.joint] = found;
        // Joint 0 is the hip anchor. Its line is kept for the error below and stays 0 when no line
        // names it, the one way a strict call gets that far without a counterpart.
        if (line.joint == 0)
            rootLine = line.line;
    }
    if (map.source[0] < 0) {
        map.source.fill(-1);
        error = {rootLine, "'hip anchor' has no counterpart; the map must name the BVH joint for it (usually the ROOT)"};
        return false;
    }
    return true;
}

std::string_view BuiltInJointMapText(std::string_view style)
{
    if (style == "cmu")
        return kCmuMap;
    if (style == "classic")
        return kClassicMap;
    return {};
}

bool DetectJointMap(const BvhFile& bvh, JointMap& map, std::string& error)
{
    constexpr int kEnoughJoints = 8;
    JointMap best;
    for (std::string_view style : {"cmu", "classic"}) {
        JointMapText text;
        BvhError unused;
        JointMap candidate;
        if (!ParseJointMap(BuiltInJointMapText(style), text, unused) ||
            !ResolveJointMap(text, bvh, false, candidate, unused))
            continue;
        // The strict comparison keeps the earlier style on a tie, so with equal counts "cmu" wins.
        // The count is of our joints: an End Site shared by fingertips and grip counts twice.
        if (candidate.MappedCount() >= kEnoughJoints && candidate.MappedCount() > best.MappedCount()) {
            best = candidate;
            // Set after the copy, which would overwrite it with the candidate's empty name. A name
            // that is still empty after the loop means that no style qualified.
            best.name = style;
        }
    }
    if (best.name.empty()) {
        error = "the joint names follow neither built-in naming style (cmu, classic); give a joint map with --map";
        return false;
    }
    map = best;
    return true;
}

bool ReadJointMapFile(const std::string& path, const BvhFile& bvh, JointMap& map, BvhError& error)
{
    std::vector<std::uint8_t> bytes;
    // The bound is one byte above the limit, so that a file just over it can be told from one that
    // fills it exactly.
    if (ReadFileBytes(path, bytes, kMaxMapFileBytes + 1) != FileReadStatus::Ok) {
        error = {0, "can't read the joint map '" + path + "'"};
        return false;
    }
    if (bytes.size() > kMaxMapFileBytes) {
        error = {0, "the joint map '" + path + "' is larger than 1 MB"};
        return false;
    }
    JointMapText text;
    if (!ParseJointMap(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), text, error) ||
        !ResolveJointMap(text, bvh, true, map, error))
        return false;
    map.name = path;
    return true;
}
