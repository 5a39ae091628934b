/*
 * Checks the store that saves a skeleton's bone lengths to a .bnz file and reads them back. Each
 * test runs it against a scratch directory and a scripted host, which supplies dialog and yes/no
 * answers and records the messages, questions and status lines it receives. An empty path makes
 * the store ask for a file name, while a non-empty one is used directly. The refusal and failure
 * cases check both the reported text and that the caller's lengths or the file on disk stay as
 * they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "ScratchFiles.h"
#include "ScriptedFrameHost.h"
#include "flexformat/LittleEndian.h"
#include "skeleton/BoneLengthFile.h"

namespace {

const char* const kFilter = "Vardelin Bone Files (*.bnz)|*.bnz|All Files (*.*)|*.*||";
const char* const kInvalid = "Bone lengths are invlid (must be in range 0.0 - 64.0).";

// Wraps the array in a struct so that a full set of lengths can be returned and copied by value.
struct Lengths {
    double v[kBoneCount];
};

Lengths Filled(double value)
{
    Lengths l;
    for (double& x : l.v)
        x = value;
    return l;
}

// Builds the expected file image without going through the store: bone b sits at offset 8 * b,
// with no header or trailer, so 37 bones give 296 bytes.
std::vector<std::uint8_t> FileBytes(const Lengths& l)
{
    std::vector<std::uint8_t> bytes(kBoneCount * 8);
    for (int b = 0; b < kBoneCount; ++b)
        PutFloat64LE(bytes.data() + 8 * b, l.v[b]);
    return bytes;
}

// Compares bit patterns rather than values, so a load that altered even the last bit of one length
// would show.
bool SameBits(const Lengths& a, const Lengths& b)
{
    return std::memcmp(a.v, b.v, sizeof a.v) == 0;
}

}  // namespace

TEST(BoneLengthFile, SavedFileIsTheLengthsAsLittleEndianDoublesAndLoadsBack)
{
    ScratchDirectory dir;
    std::string path = dir.File("bones.bnz");
    Lengths saved = Filled(2.5);
    // Distinct values at the first two bones and the last one expose a shifted or reversed order.
    // 64.0 is also the largest length a load accepts.
    saved.v[0] = 1.0;
    saved.v[1] = 0.5;
    saved.v[36] = 64.0;

    ScriptedFrameHost host;
    host.saveFileAnswers = {path};
    host.openFileAnswers = {path};
    BoneLengthFileStore store;
    EXPECT_EQ(store.WriteBoneLengths(host, "", saved.v), path);
    // The file does not exist yet, so the save must not ask about overwriting.
    EXPECT_TRUE(host.questions.empty());

    auto bytes = ReadAllBytes(path);
    ASSERT_EQ(bytes.size(), 296u);
    // The low byte comes first. For example, 2.5 is 1.25 * 2, which is 0x4004000000000000 as a
    // double, so its file bytes end in 04 40.
    const std::vector<std::uint8_t> one = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    const std::vector<std::uint8_t> half = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
    const std::vector<std::uint8_t> twoAndHalf = {0, 0, 0, 0, 0, 0, 0x04, 0x40};
    const std::vector<std::uint8_t> sixtyFour = {0, 0, 0, 0, 0, 0, 0x50, 0x40};
    auto at = [&](int b) { return std::vector<std::uint8_t>(bytes.begin() + 8 * b, bytes.begin() + 8 * b + 8); };
    EXPECT_EQ(at(0), one);
    EXPECT_EQ(at(1), half);
    EXPECT_EQ(at(2), twoAndHalf);
    EXPECT_EQ(at(35), twoAndHalf);
    EXPECT_EQ(at(36), sixtyFour);

    // Starts from zeros, which match none of the saved lengths, so a bone the load skipped would
    // be noticed.
    Lengths loaded = Filled(0.0);
    EXPECT_EQ(store.ReadBoneLengths(host, "", loaded.v), path);
    EXPECT_TRUE(SameBits(loaded, saved));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(store.LoadPath(), path);
    EXPECT_EQ(store.SavePath(), path);

    EXPECT_EQ(host.statusLines, (std::vector<std::string>{"Enter a file name to save the bones to...",
                                                          "Enter a file name to load the bones from..."}));
    ASSERT_EQ(host.saveFileRequests.size(), 1u);
    ASSERT_EQ(host.openFileRequests.size(), 1u);
    for (const FileDialogRequest& request : {host.saveFileRequests[0], host.openFileRequests[0]}) {
        EXPECT_EQ(request.defaultExtension, ".bnz");
        EXPECT_EQ(request.initialName, "");
        EXPECT_EQ(request.filter, kFilter);
        EXPECT_TRUE(request.hideReadOnly);
    }
}

TEST(BoneLengthFile, LoadRefusesWrongSizesAndLengthsOutsideTheRange)
{
    // Every other bone holds a valid 10.0, so the one changed value is the only possible reason
    // for refusal.
    auto withBone = [](int bone, double value) {
        Lengths l = Filled(10.0);
        l.v[bone] = value;
        return FileBytes(l);
    };
    // Cuts or zero-pads a valid image. At 297 bytes all 37 lengths are still intact, so only an
    // exact size check can refuse the file.
    auto sized = [](std::size_t size) {
        auto bytes = FileBytes(Filled(10.0));
        bytes.resize(size, 0);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool badSize;  // else: a bad length
    };
    // The range is open at the bottom and closed at the top: 0.0 is refused here, while 64.0 loads
    // further down. NaN needs its own case because every ordered comparison with it is false, so a
    // test written as "too small or too large" would let it through.
    const Case cases[] = {
        {"297 bytes", sized(297), true},
        {"295 bytes", sized(295), true},
        {"0 bytes", {}, true},
        {"bone 0 is 0.0", withBone(0, 0.0), false},
        {"bone 36 is 64.000001", withBone(36, 64.000001), false},
        {"negative", withBone(10, -1.0), false},
        {"NaN", withBone(5, std::numeric_limits<double>::quiet_NaN()), false},
        {"infinity", withBone(20, std::numeric_limits<double>::infinity()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        std::string path = dir.File("bad.bnz");
        WriteAllBytes(path, c.bytes);
        ScriptedFrameHost host;
        BoneLengthFileStore store;
        Lengths lengths = Filled(3.0);
        EXPECT_EQ(store.ReadBoneLengths(host, path, lengths.v), std::nullopt);
        const std::string expected = c.badSize ? "'" + path + "' does not appear to be a valid .bnz file." : kInvalid;
        EXPECT_EQ(host.messages, std::vector<std::string>{expected});
        // The bad bone can be as late as index 36, so the whole file has to be checked before the
        // first length reaches the caller's array.
        EXPECT_TRUE(SameBits(lengths, Filled(3.0)));
    }

    // The upper bound itself is a valid length.
    ScratchDirectory dir;
    std::string path = dir.File("max.bnz");
    WriteAllBytes(path, FileBytes(Filled(64.0)));
    ScriptedFrameHost host;
    BoneLengthFileStore store;
    Lengths lengths = Filled(3.0);
    EXPECT_EQ(store.ReadBoneLengths(host, path, lengths.v), path);
    EXPECT_TRUE(SameBits(lengths, Filled(64.0)));
    EXPECT_TRUE(host.messages.empty());
}

TEST(BoneLengthFile, OverwriteAsksAndNoLeavesTheFileByteForByte)
{
    ScratchDirectory dir;
    std::string path = dir.File("bones.bnz");
    const std::vector<std::uint8_t> before = {'n', 'o', 't', ' ', 'b', 'o', 'n', 'e', 's'};
    WriteAllBytes(path, before);
    ScriptedFrameHost host;
    // The answers are used in order: the first write is declined, the second goes ahead.
    host.yesNoAnswers = {false, true};
    BoneLengthFileStore store;

    EXPECT_EQ(store.WriteBoneLengths(host, path, Filled(1.0).v), std::nullopt);
    EXPECT_EQ(host.questions, std::vector<std::string>{"OK to overwrite '" + path + "'?"});
    EXPECT_EQ(ReadAllBytes(path), before);

    EXPECT_EQ(store.WriteBoneLengths(host, path, Filled(1.0).v), path);
    EXPECT_EQ(ReadAllBytes(path), FileBytes(Filled(1.0)));
    EXPECT_TRUE(host.messages.empty());
}

TEST(BoneLengthFile, FailuresAndCancelsChangeNothing)
{
    ScratchDirectory dir;
    std::string path = dir.File("bones.bnz");
    const std::vector<std::uint8_t> before = {1, 2, 3};
    WriteAllBytes(path, before);
    BoneLengthFileStore store;

    // A write that stops short keeps the old file.
    ScriptedFrameHost shortWrite;
    shortWrite.yesNoAnswers = {true};
    {
        // A full file needs 296 bytes, so a limit of 100 makes the write fail partway. The block
        // confines the limit to this one call.
        FileSizeLimit limit(100);
        EXPECT_EQ(store.WriteBoneLengths(shortWrite, path, Filled(1.0).v), std::nullopt);
    }
    EXPECT_EQ(shortWrite.messages, std::vector<std::string>{"Can't write bone data to '" + path + "'."});
    EXPECT_EQ(ReadAllBytes(path), before);
    // No partly written or temporary file may stay behind next to the old one.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"bones.bnz"});

    // A directory is neither read nor replaced; a missing file is not read.
    std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    ScriptedFrameHost folderHost;
    EXPECT_EQ(store.WriteBoneLengths(folderHost, folder, Filled(1.0).v), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    Lengths lengths = Filled(3.0);
    EXPECT_EQ(store.ReadBoneLengths(folderHost, folder, lengths.v), std::nullopt);
    std::string missing = dir.File("missing.bnz");
    EXPECT_EQ(store.ReadBoneLengths(folderHost, missing, lengths.v), std::nullopt);
    // The folder appears twice, once for the write and once for the read. No question is recorded,
    // so the write gives up on a directory before it reaches the overwrite prompt.
    EXPECT_EQ(folderHost.messages, (std::vector<std::string>{"Can't open '" + folder + "'.", "Can't open '" + folder + "'.",
                                                             "Can't open '" + missing + "'."}));
    EXPECT_TRUE(folderHost.questions.empty());

    // Cancelled dialogs: no message, nothing written or changed.
    ScriptedFrameHost cancel;
    EXPECT_EQ(store.WriteBoneLengths(cancel, "", Filled(1.0).v), std::nullopt);
    EXPECT_EQ(store.ReadBoneLengths(cancel, "", lengths.v), std::nullopt);
    EXPECT_TRUE(cancel.messages.empty());
    // The same array went through the folder, missing-file and cancelled reads, so this covers all
    // three.
    EXPECT_TRUE(SameBits(lengths, Filled(3.0)));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bones.bnz", "folder"}));
}
