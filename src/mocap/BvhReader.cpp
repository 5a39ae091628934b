// The BVH reader: the hierarchy token by token, the motion line by line.

#include <charconv>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "mocap/BvhFile.h"
#include "platform/FileRead.h"

namespace {

// The text is a view into the parsed text, so a token must not outlive it.
struct Token {
    std::string_view text;
    int line = 0;
};

// Carriage returns count as space, so lines ending in CR LF need no special care; line numbers go
// by '\n' alone.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool HasControlCharacter(std::string_view text)
{
    for (char c : text) {
        // Without the unsigned conversion, bytes from 0x80 up, as in UTF-8 names, could be
        // negative and pass for control characters.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

// A token as it may be shown in a message: quoted, cut short, with anything
// unprintable replaced.
std::string Quote(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        out += (u < 0x20 || u == 0x7f) ? '?' : text[i];
    }
    if (text.size() > kShown)
        out += "...";
    return out + "'";
}

// A comma goes in wherever the digits still to come number a multiple of three: 1234567 gets one
// before the 2 (six left) and one before the 5 (three left), giving 1,234,567.
std::string Thousands(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// A decimal number as BVH files write them ("-0.5", ".0083", "1e-3", "+2").
bool ParseNumber(std::string_view token, double& value)
{
    // from_chars takes a leading minus but not a plus, so the plus is dropped first.
    if (!token.empty() && token[0] == '+')
        token.remove_prefix(1);
    if (token.empty())
        return false;
    const char* end = token.data() + token.size();
    auto [stop, ec] = std::from_chars(token.data(), end, value, std::chars_format::general);
    // Requiring the parse to stop at the end refuses tails such as "1.5x"; the finite test refuses
    // "inf" and "nan", which from_chars accepts.
    return ec == std::errc() && stop == end && std::isfinite(value);
}

// Refuses "2.0", because the parse stops at the point, and values too large for 64 bits. Negative
// numbers pass, so callers check the range themselves.
bool ParseWhole(std::string_view token, std::int64_t& value)
{
    if (!token.empty() && token[0] == '+')
        token.remove_prefix(1);
    if (token.empty())
        return false;
    const char* end = token.data() + token.size();
    auto [stop, ec] = std::from_chars(token.data(), end, value);
    return ec == std::errc() && stop == end;
}

bool ParseChannelName(std::string_view token, BvhChannel& channel)
{
    // The order must match the enumerators of BvhChannel, since the index found here is cast
    // straight to one. Names are in lower case because the token's letters are lowered before the
    // comparison.
    static constexpr std::string_view kNames[] = {"xposition", "yposition", "zposition",
                                                  "xrotation", "yrotation", "zrotation"};
    for (std::size_t k = 0; k < std::size(kNames); ++k) {
        // Equal lengths also keep the index into kNames[k] within bounds in the loop below.
        if (token.size() != kNames[k].size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < token.size() && same; ++i) {
            char c = token[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            same = c == kNames[k][i];
        }
        if (same) {
            channel = static_cast<BvhChannel>(k);
            return true;
        }
    }
    return false;
}

// Splits the text into white-space separated tokens and counts lines.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // The next token without taking it; false at the end of the text.
    bool Peek(Token& token)
    {
        // Skipping moves pos_ and line_ even though the token itself is not taken, so Position()
        // may change after a Peek.
        SkipSpace();
        if (pos_ >= text_.size())
            return false;
        std::size_t end = pos_;
        while (end < text_.size() && !IsSpace(text_[end]))
            ++end;
        token = {text_.substr(pos_, end - pos_), line_};
        return true;
    }

    bool Next(Token& token)
    {
        if (!Peek(token))
            return false;
        // Peek left pos_ at the token's first character, and a token holds no line break, so line_
        // stays right without a recount.
        pos_ += token.text.size();
        return true;
    }

    // At the end of the text: the last line, not the empty one after the
    // final line break.
    int Line() const
    {
        const bool atEnd = pos_ >= text_.size();
        return atEnd && !text_.empty() && text_.back() == '\n' && line_ > 1 ? line_ - 1 : line_;
    }
    std::size_t Position() const { return pos_; }

private:
    // The one place where line_ advances, so pos_ must not be moved over white space in any other
    // way.
    void SkipSpace()
    {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Fills a BvhFile in two stages: the hierarchy and the motion header go through the lexer, then
// the frames are scanned directly in the text, because there line ends matter. A step that fails
// records the error and returns false, which its callers pass straight up. Joints and values are
// written into the result as they are read, so after a failure it is half filled and ParseBvh has
// to clear it.
class Parser {
public:
    Parser(std::string_view text, BvhFile& bvh, BvhError& error, const BvhLimits& limits)
        : text_(text), lex_(text), bvh_(bvh), error_(error), limits_(limits)
    {
    }

    // The motion stage needs the channel total and the MOTION line that the hierarchy stage leaves
    // behind.
    bool Run() { return ParseHierarchy() && ParseMotion(); }

private:
    // Returns false so that a caller can report and give up in a single return statement.
    bool Fail(int line, std::string message)
    {
        error_.line = line;
        error_.message = std::move(message);
        return false;
    }

    std::string JointLabel(int j) const
    {
        // An End Site has no name of its own and is described through its parent, which exists
        // because End Sites are accepted only inside an open joint.
        const BvhJoint& joint = bvh_.joints[j];
        if (joint.endSite)
            return "the End Site of " + Quote(bvh_.joints[joint.parent].name);
        return "joint " + Quote(joint.name);
    }

    // Takes the next token, which must be `word`.
    bool Expect(std::string_view word, const std::string& where)
    {
        Token token;
        if (!lex_.Next(token))
            return Fail(lex_.Line(), "the file ends where " + std::string(word) + " of " + where + " should be");
        if (token.text != word)
            return Fail(token.line, "expected " + std::string(word) + " in " + where + ", found " + Quote(token.text));
        return true;
    }

    bool ParseHierarchy()
    {
        Token token;
        if (!lex_.Next(token))
            return Fail(lex_.Line(), "the file is empty");
        if (token.text != "HIERARCHY")
            return Fail(token.line, "expected HIERARCHY at the start of the file, found " + Quote(token.text));
        if (!lex_.Next(token))
            return Fail(lex_.Line(), "the file ends before its ROOT");
        if (token.text != "ROOT")
            return Fail(token.line, "expected ROOT after HIERARCHY, found " + Quote(token.text));
        if (!BeginJoint(token, -1))
            return false;

        // Joints whose closing brace is still to come, innermost last.
        std::vector<int> open{0};
        // An explicit stack instead of recursion, so deep nesting uses heap memory and not the
        // call stack. For a root with one child it goes [0], [0, 1], [0], empty. BeginJoint has
        // already taken the opening brace, offset and channels, so what remains here is children
        // or the closing brace.
        while (!open.empty()) {
            const int current = open.back();
            if (!lex_.Next(token))
                return Fail(lex_.Line(), "the file ends inside " + JointLabel(current) + ": a closing brace is missing");
            if (token.text == "}") {
                open.pop_back();
            } else if (token.text == "JOINT") {
                if (!BeginJoint(token, current))
                    return false;
                // BeginJoint appends its joint last, so the newest index is the one to open. End
                // Sites are not pushed, because EndSite takes their closing brace itself.
                open.push_back(static_cast<int>(bvh_.joints.size()) - 1);
            } else if (token.text == "End") {
                if (!EndSite(token, current))
                    return false;
            } else if (token.text == "MOTION" || token.text == "ROOT") {
                return Fail(token.line, JointLabel(current) + " is not closed: a closing brace is missing before " +
                                            std::string(token.text));
            } else {
                return Fail(token.line, "expected JOINT, End Site or a closing brace in " + JointLabel(current) +
                                            ", found " + Quote(token.text));
            }
        }

        if (!lex_.Next(token))
            return Fail(lex_.Line(), "the file ends before MOTION");
        if (token.text == "ROOT")
            return Fail(token.line, "a second ROOT: only one skeleton per file is supported");
        if (token.text != "MOTION")
            return Fail(token.line, "expected MOTION after the hierarchy, found " + Quote(token.text));
        // A frame without values would be a blank line, and ParseFrames skips blank lines, so no
        // frame could ever be counted.
        if (bvh_.channelCount == 0)
            return Fail(token.line, "the hierarchy has no channels, so there is no motion to read");
        motionLine_ = token.line;
        return true;
    }

    bool AddJoint(int parent, bool endSite, int line)
    {
        // Tested before the push, so the list never grows past the limit. End Sites pass through
        // here too and count towards it.
        if (static_cast<int>(bvh_.joints.size()) >= limits_.maxJoints)
            return Fail(line, "more than " + Thousands(limits_.maxJoints) + " joints");
        BvhJoint joint;
        joint.parent = parent;
        joint.endSite = endSite;
        joint.line = line;
        bvh_.joints.push_back(std::move(joint));
        return true;
    }

    // ROOT or JOINT (already taken): the name, then the joint's opening
    // brace, offset and channels.
    bool BeginJoint(const Token& keyword, int parent)
    {
        std::string name;
        Token token;
        // The name is every token up to the brace or the end of the keyword's line, joined by
        // single spaces: "JOINT Left   Arm {" gives "Left Arm". Peeking leaves the brace in place
        // for Expect.
        while (lex_.Peek(token) && token.line == keyword.line && token.text != "{") {
            lex_.Next(token);
            if (!name.empty())
                name += ' ';
            name += token.text;
        }
        const std::string kind(keyword.text);
        if (name.empty())
            return Fail(keyword.line, kind + " without a name");
        if (HasControlCharacter(name))
            return Fail(keyword.line, kind + " name " + Quote(name) + " holds a control character");
        // Looked up before the joint is added, or it could find itself. Refusing duplicates is
        // what lets FindJoint identify a joint by name alone.
        const int earlier = bvh_.FindJoint(name);
        if (earlier >= 0)
            return Fail(keyword.line, "a second joint named " + Quote(name) + " (the first is on line " +
                                          std::to_string(bvh_.joints[earlier].line) + ")");
        if (!AddJoint(parent, false, keyword.line))
            return false;
        const int index = static_cast<int>(bvh_.joints.size()) - 1;
        // The name has to be stored before JointLabel is called, since the label is built from it.
        bvh_.joints[index].name = name;
        const std::string where = JointLabel(index);
        return Expect("{", where) && ParseOffset(index) && ParseChannels(index);
    }

    // "End" taken: "Site", then a block with an offset only.
    bool EndSite(const Token& keyword, int parent)
    {
        Token token;
        if (!lex_.Next(token) || token.text != "Site")
            return Fail(keyword.line, "expected End Site in " + JointLabel(parent));
        // The new entry keeps a channel count of zero, so an End Site takes no values from a
        // frame.
        if (!AddJoint(parent, true, keyword.line))
            return false;
        const int index = static_cast<int>(bvh_.joints.size()) - 1;
        const std::string where = JointLabel(index);
        if (!Expect("{", where) || !ParseOffset(index))
            return false;
        if (!lex_.Next(token))
            return Fail(lex_.Line(), "the file ends inside " + where + ": a closing brace is missing");
        // Caught ahead of the general brace check just to give a more telling message.
        if (token.text == "CHANNELS")
            return Fail(token.line, where + " has CHANNELS; an End Site has none");
        if (token.text != "}")
            return Fail(token.line, "expected a closing brace after the OFFSET of " + where + ", found " +
                                        Quote(token.text));
        return true;
    }

    bool ParseValue(const std::string& what, double& value)
    {
        Token token;
        if (!lex_.Next(token))
            return Fail(lex_.Line(), "the file ends inside " + what);
        // The value may already be written when the range test below fails; ParseBvh then discards
        // the whole result.
        if (!ParseNumber(token.text, value))
            return Fail(token.line, what + ": " + Quote(token.text) + " is not a number");
        if (std::fabs(value) > limits_.maxMagnitude)
            return Fail(token.line, what + ": " + Quote(token.text) + " is out of range");
        return true;
    }

    bool ParseOffset(int j)
    {
        const std::string where = JointLabel(j);
        if (!Expect("OFFSET", where))
            return false;
        const std::string what = "the OFFSET of " + where;
        // The reference stays valid because no joint is added while the three numbers are read.
        Vec3d& offset = bvh_.joints[j].offset;
        // The && chain runs from left to right, so the numbers are taken in file order and reading
        // stops at the first bad one.
        return ParseValue(what, offset.x) && ParseValue(what, offset.y) && ParseValue(what, offset.z);
    }

    bool ParseChannels(int j)
    {
        const std::string where = JointLabel(j);
        if (!Expect("CHANNELS", where))
            return false;
        const std::string what = "the CHANNELS of " + where;
        Token token;
        if (!lex_.Next(token))
            return Fail(lex_.Line(), "the file ends inside " + what);
        std::int64_t count = 0;
        // This bound also protects joint.channels, which has room for kMaxChannels entries and is
        // filled by the loop below.
        if (!ParseWhole(token.text, count) || count < 0 || count > BvhJoint::kMaxChannels)
            return Fail(token.line, what + ": the count " + Quote(token.text) + " is not a whole number from 0 to 6");
        BvhJoint& joint = bvh_.joints[j];
        for (int k = 0; k < count; ++k) {
            if (!lex_.Next(token))
                return Fail(lex_.Line(), "the file ends inside " + what);
            BvhChannel channel{};
            if (!ParseChannelName(token.text, channel))
                return Fail(token.line, what + ": " + Quote(token.text) + " is not a channel name (" +
                                            std::to_string(count) + " were announced)");
            // A repeated channel is refused by its parsed value, so "Xposition" and "XPOSITION"
            // count as the same.
            for (int i = 0; i < k; ++i)
                if (joint.channels[i] == channel)
                    return Fail(token.line, what + ": " + Quote(token.text) + " appears twice");
            joint.channels[k] = channel;
        }
        joint.channelCount = static_cast<int>(count);
        // The running total is the position of this joint's first value within a frame: a root
        // with 6 channels followed by a child with 3 gives 0 and 6, and 9 values per frame. This
        // holds because joints are parsed in the order in which their values are written.
        joint.firstChannel = bvh_.channelCount;
        bvh_.channelCount += joint.channelCount;
        return true;
    }

    // A header field "Label:" followed by its value, or "Label:value".
    bool HeaderValue(std::string_view label, const std::string& shown, Token& value)
    {
        Token token;
        if (!lex_.Next(token))
            return Fail(lex_.Line(), "the file ends before " + shown);
        // A token shorter than the label yields a shorter piece, which simply compares unequal.
        if (token.text.substr(0, label.size()) != label)
            return Fail(token.line, "expected " + shown + ", found " + Quote(token.text));
        // "Frames:2" is a single token, and its value is what follows the label, here "2". In
        // "Frames: 2" the token ends with the label and the value is the next token.
        if (token.text.size() > label.size()) {
            value = {token.text.substr(label.size()), token.line};
            return true;
        }
        if (!lex_.Next(value))
            return Fail(lex_.Line(), "the file ends before the value of " + shown);
        return true;
    }

    bool ParseMotion()
    {
        Token token;
        if (!HeaderValue("Frames:", "'Frames:'", token))
            return false;
        std::int64_t frames = 0;
        if (!ParseWhole(token.text, frames))
            return Fail(token.line, "Frames: " + Quote(token.text) + " is not a whole number");
        // Also turns away negative counts, which the unsigned conversions below would make huge.
        if (frames < 1)
            return Fail(token.line, "Frames: " + std::to_string(frames) + "; a file needs at least one frame");
        if (frames > limits_.maxFrames)
            return Fail(token.line, "Frames: " + Thousands(static_cast<std::uint64_t>(frames)) +
                                        " is more than the limit of " + Thousands(limits_.maxFrames));
        // The product can't overflow: both factors fit in an int by now, so it stays below 2 to
        // the power 62. With the default limits 1,000,000 frames of 33 channels pass, while 34
        // channels make 34,000,000 values, above the 33,554,432 allowed.
        const std::uint64_t total = static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(bvh_.channelCount);
        if (total > limits_.maxValues)
            return Fail(token.line, Thousands(static_cast<std::uint64_t>(frames)) + " frames of " +
                                        std::to_string(bvh_.channelCount) + " channels are more than the limit of " +
                                        Thousands(limits_.maxValues) + " values");
        // "Frame Time:" contains a space and so arrives as two tokens.
        if (!Expect("Frame", "the MOTION header") || !HeaderValue("Time:", "'Frame Time:'", token))
            return false;
        const int timeLine = token.line;
        // Must be taken before the Peek below, which skips white space and would move the position
        // to the first frame's values. ParseFrames looks for the next line break from here and
        // would then lose that frame.
        const std::size_t afterTime = lex_.Position();
        if (!ParseNumber(token.text, bvh_.frameTime) || !(bvh_.frameTime > 0.0))
            return Fail(timeLine, "Frame Time: " + Quote(token.text) + " is not a positive number of seconds");
        Token extra;
        if (lex_.Peek(extra) && extra.line == timeLine)
            return Fail(timeLine, "unexpected " + Quote(extra.text) + " after the frame time");
        bvh_.frameCount = static_cast<int>(frames);
        // Reserved once, after the limits have been checked. If the memory can't be had this
        // throws, and ParseBvh turns that into an error.
        bvh_.values.reserve(static_cast<std::size_t>(total));
        return ParseFrames(afterTime, timeLine);
    }

    // One line of values per frame, from the line after `from`'s; blank lines
    // are skipped.
    bool ParseFrames(std::size_t from, int fromLine)
    {
        const std::size_t channels = static_cast<std::size_t>(bvh_.channelCount);
        const std::string channelText = std::to_string(channels);
        // If the text ends with the frame time there is no line break, the loop is not entered,
        // and the missing frames are reported at the end.
        std::size_t pos = text_.find('\n', from);
        int line = fromLine;
        int frame = 0;
        // Captures by reference, so the label follows the current frame; messages count from 1.
        auto label = [&frame] { return "frame " + std::to_string(frame + 1); };
        while (pos != std::string_view::npos) {
            ++pos;  // past the line break
            // A final line break starts no further line, so the line number stays on the last real
            // one for the message at the end.
            if (pos >= text_.size())
                break;
            ++line;
            std::size_t end = text_.find('\n', pos);
            if (end == std::string_view::npos)
                end = text_.size();
            std::size_t count = 0;
            // Values are split within [pos, end), so a frame never borrows from the next line: a
            // missing value is reported on the line that lacks it and does not shift the later
            // frames.
            for (std::size_t at = pos;;) {
                while (at < end && IsSpace(text_[at]))
                    ++at;
                if (at >= end)
                    break;
                std::size_t stop = at;
                while (stop < end && !IsSpace(text_[stop]))
                    ++stop;
                const std::string_view value = text_.substr(at, stop - at);
                if (frame >= bvh_.frameCount) {
                    // Some writers announce one frame fewer than they write.
                    // The announced frames are complete; what follows is
                    // ignored and reported.
                    if (bvh_.ignoredLines++ == 0)
                        bvh_.firstIgnoredLine = line;
                    // Leaving at the first value counts the line once and keeps count at 0, so the
                    // frame number stays put. With "Frames: 2" and three lines of values,
                    // ignoredLines is 1 and firstIgnoredLine is the third of them.
                    break;
                }
                // Tested before the value is stored, so a row never exceeds its channels and the
                // total stays within what was reserved.
                if (count == channels)
                    return Fail(line, label() + " has more than " + channelText + " values; the hierarchy has " +
                                          channelText + " channels");
                double number = 0.0;
                if (!ParseNumber(value, number))
                    return Fail(line, label() + ": " + Quote(value) + " is not a number");
                if (std::fabs(number) > limits_.maxMagnitude)
                    return Fail(line, label() + ": " + Quote(value) + " is out of range");
                bvh_.values.push_back(number);
                ++count;
                at = stop;
            }
            // A count of 0 means a blank or an ignored line; neither completes a frame.
            if (count > 0) {
                if (count < channels)
                    return Fail(line, label() + " has " + std::to_string(count) + " values; the hierarchy has " +
                                          channelText + " channels");
                ++frame;
            }
            // Stops on the line break itself, because the loop steps past it at the top.
            pos = end < text_.size() ? end : std::string_view::npos;
        }
        if (frame < bvh_.frameCount)
            return Fail(line, "the file ends after " + Thousands(frame) + " of the " + Thousands(bvh_.frameCount) +
                                  " frames that Frames: announces (on line " + std::to_string(motionLine_) + ")");
        return true;
    }

    // The same text as the lexer's, so a position taken from lex_ can be used as an index here.
    std::string_view text_;
    Lexer lex_;
    BvhFile& bvh_;
    BvhError& error_;
    // A reference, so the limits must outlive the parser; ParseBvh uses the parser up within its
    // own call.
    const BvhLimits& limits_;
    int motionLine_ = 0;
};

}  // namespace

std::string BvhError::Text() const
{
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

int BvhFile::FindJoint(std::string_view name) const
{
    // A linear search. BeginJoint runs it for every named joint, so the cost of a hierarchy grows
    // with the square of its joints, held down by maxJoints.
    for (std::size_t j = 0; j < joints.size(); ++j)
        if (!joints[j].endSite && joints[j].name == name)
            return static_cast<int>(j);
    return -1;
}

// Looks at direct children of j only; an End Site under a child of j is found through that child.
int BvhFile::EndSiteOf(int j) const
{
    for (std::size_t k = 0; k < joints.size(); ++k)
        if (joints[k].endSite && joints[k].parent == j)
            return static_cast<int>(k);
    return -1;
}

bool ParseBvh(std::string_view text, BvhFile& bvh, BvhError& error, const BvhLimits& limits)
{
    bvh = BvhFile();
    error = BvhError();
    // Left in place, the mark would stick to the first token, which would then not equal
    // HIERARCHY.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")  // a UTF-8 byte-order mark
        text.remove_prefix(3);
    bool ok = false;
    // Strings and vectors grow throughout the parse, so running out of memory can surface at many
    // points. Both exceptions a failed allocation or reserve may raise are turned into an ordinary
    // error here.
    try {
        ok = Parser(text, bvh, error, limits).Run();
    } catch (const std::bad_alloc&) {
        error = {0, "not enough memory to read the file"};
    } catch (const std::length_error&) {
        error = {0, "not enough memory to read the file"};
    }
    // Drops the joints and values read before the failure, so callers never see part of a file.
    if (!ok)
        bvh = BvhFile();
    return ok;
}

bool ReadBvhFile(const std::string& path, BvhFile& bvh, BvhError& error, const BvhLimits& limits)
{
    bvh = BvhFile();
    std::vector<std::uint8_t> bytes;
    // The one byte beyond the limit lets the size check below tell a file of exactly the permitted
    // size from a larger one.
    switch (ReadFileBytes(path, bytes, limits.maxFileBytes + 1)) {
    case FileReadStatus::Ok:
        break;
    case FileReadStatus::CannotOpen:
        error = {0, "can't open '" + path + "'"};
        return false;
    case FileReadStatus::NoMemory:
        error = {0, "not enough memory to read '" + path + "'"};
        return false;
    case FileReadStatus::ReadError:
        error = {0, "can't read '" + path + "'"};
        return false;
    }
    if (bytes.size() > limits.maxFileBytes) {
        error = {0, "'" + path + "' is larger than the limit of " + Thousands(limits.maxFileBytes) + " bytes"};
        return false;
    }
    // The bytes live until the parse returns, and that is long enough: names are copied into
    // strings and numbers into doubles, so the result keeps no view into them.
    return ParseBvh(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), bvh, error, limits);
}
