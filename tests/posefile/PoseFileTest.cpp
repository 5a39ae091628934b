/*
 * Checks saving and loading of pose files against real files in a scratch directory, with a
 * scripted host that supplies the dialog answers and records what it was asked. Helpers build
 * records from a name and a seed and lay them out as bytes, so a test can prepare a file, valid or
 * not, without going through the store. The tests then call WritePose or ReadPose on a
 * PoseFileStore, or ReadPoseFileRecords directly, and compare the result, the host's messages and
 * the bytes on disk. An empty path or a null name sends the store to the dialogs, and a
 * std::nullopt result means that nothing was saved or loaded.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "ScratchFiles.h"
#include "ScriptedFrameHost.h"
#include "flexmodel/PoseFile.h"
#include "flexformat/LittleEndian.h"

namespace {

const char* const kFilter = "Vardelin Pose Files (*.spz)|*.spz|All Files (*.*)|*.*||";

// A record whose numbers tell it apart from every other seed.
PoseRecord MakeRecord(const std::string& name, double seed)
{
    PoseRecord record;
    record.SetName(name);
    for (int b = 0; b < kBoneCount; ++b)
        for (int k = 0; k < 3; ++k) {
            // With seed 100, bone 2 and k 1 the origin is 102.25 and the angle -101.125. The steps
            // are binary fractions, so the values are exact and records can be compared byte for
            // byte.
            record.boneOrigins[b][k] = seed + b + 0.25 * k;
            record.boneAngles[b][k] = -seed - 0.5 * b - 0.125 * k;
        }
    return record;
}

std::vector<PoseRecord> MakeRecords(const std::vector<std::string>& names)
{
    std::vector<PoseRecord> records;
    // The seed follows the position, 100, 200, 300 and so on, so a second call with the same names
    // gives equal records to compare against, while the same name at another position gets other
    // numbers.
    for (std::size_t i = 0; i < names.size(); ++i)
        records.push_back(MakeRecord(names[i], 100.0 * (i + 1)));
    return records;
}

std::vector<std::uint8_t> RecordBytes(const PoseRecord& record)
{
    std::vector<std::uint8_t> bytes(PoseRecord::kByteSize);
    record.ToBytes(bytes.data());
    return bytes;
}

// Pose-file bytes with a header of our choosing.
std::vector<std::uint8_t> PoseFileBytes(std::int32_t count, std::int32_t version, const std::vector<PoseRecord>& records)
{
    // The count is written as given and not taken from the records, which lets a test claim three
    // records and supply two. Count and version take four bytes each, so the first record starts
    // at byte 8.
    std::vector<std::uint8_t> bytes(8);
    PutInt32LE(bytes.data(), count);
    PutInt32LE(bytes.data() + 4, version);
    for (const PoseRecord& r : records) {
        auto rb = RecordBytes(r);
        bytes.insert(bytes.end(), rb.begin(), rb.end());
    }
    return bytes;
}

void WritePoseFile(const std::string& path, const std::vector<std::string>& names)
{
    auto records = MakeRecords(names);
    // Version 4 is the one the readers accept; the invalid-file test shows version 3 refused.
    WriteAllBytes(path, PoseFileBytes(static_cast<std::int32_t>(records.size()), 4, records));
}

std::vector<std::string> NamesIn(const std::string& path)
{
    std::vector<PoseRecord> records;
    std::string error;
    // An ASSERT macro returns without a value and so cannot be used in a function that returns
    // one. After a failure the test goes on with whatever names were read.
    EXPECT_TRUE(ReadPoseFileRecords(path, records, error)) << error;
    std::vector<std::string> names;
    for (const PoseRecord& r : records)
        names.push_back(r.Name());
    return names;
}

std::string Str(const char* s)
{
    return s;
}

}  // namespace

// ---- Save Pose -------------------------------------------------------------

TEST(WritePose, AddsRecordsAfterTheirPrefixInNumberOrderAndNewPrefixesAtTheEnd)
{
    ScratchDirectory dir;
    std::string path = dir.File("walks.spz");
    WritePoseFile(path, {"idle", "walk1", "walk5", "run"});
    const auto original = MakeRecords({"idle", "walk1", "walk5", "run"});

    ScriptedFrameHost host;
    PoseFileStore store;
    // Each save works on the file the one before it left. walk3 goes to index 2, between walk1 and
    // walk5; walk9 then goes to index 4, after walk5 and ahead of run; jump2 matches no prefix and
    // goes to the end, index 6.
    for (auto [name, seed] : {std::pair{"walk3", 3.0}, {"walk9", 9.0}, {"jump2", 2.0}}) {
        std::string nameUsed;
        std::string given = name;
        // The record's own name differs from the given one, so the check on nameUsed and the names
        // read back show that the given name wins.
        EXPECT_EQ(store.WritePose(host, path, &given, MakeRecord("ignored", seed), nameUsed), path);
        EXPECT_EQ(nameUsed, name);
    }
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(NamesIn(path), (std::vector<std::string>{"idle", "walk1", "walk3", "walk5", "walk9", "run", "jump2"}));

    // Records travel whole: the old ones are unchanged, the new ones carry the
    // caller's numbers under the given name.
    auto bytes = ReadAllBytes(path);
    // Header plus seven records, 12,552 bytes in all. This must be an ASSERT, since the slices
    // below would run past the end of a shorter file.
    ASSERT_EQ(bytes.size(), 8u + 7 * 1792);
    EXPECT_EQ(GetInt32LE(bytes.data()), 7);
    EXPECT_EQ(GetInt32LE(bytes.data() + 4), 4);
    // Record i covers the 1792 bytes from 8 + i * 1792, so record 5 starts at byte 8968.
    auto recordAt = [&](int i) {
        return std::vector<std::uint8_t>(bytes.begin() + 8 + i * 1792, bytes.begin() + 8 + (i + 1) * 1792);
    };
    EXPECT_EQ(recordAt(0), RecordBytes(original[0]));
    // run was record 3 and has moved to 5, because walk3 and walk9 were both inserted ahead of it.
    EXPECT_EQ(recordAt(5), RecordBytes(original[3]));
    EXPECT_EQ(recordAt(2), RecordBytes(MakeRecord("walk3", 3.0)));
    EXPECT_EQ(recordAt(6), RecordBytes(MakeRecord("jump2", 2.0)));
}

TEST(PoseInsertPosition, SplitsNamesBeforeTheirTrailingDigits)
{
    struct Case {
        std::vector<std::string> existing;
        std::string name;
        std::size_t expected;
    };
    const std::vector<std::string> walks = {"idle", "walk1", "walk5", "run"};
    // The expected value is an index to insert before. For walk3 the search passes walk1 and stops
    // at walk5, since 5 is greater than 3, which gives 2. For 12 the prefix is 1 and the number 2,
    // so it goes after 10 and before 13. 4294967297 is 2 to the 32nd plus 1: cut to 32 bits it
    // would become 1, and w2 would wrongly land after it.
    const Case cases[] = {
        {walks, "walk3", 2},
        {walks, "walk9", 3},
        {walks, "jump2", 4},
        {walks, "walk", 1},                  // no digits: number 0
        {walks, "walk5", 3},                 // equal numbers go after
        {{"walk1", "run", "walk2"}, "walk5", 1},  // stops where the first run of its prefix ends
        {{"10", "13", "2"}, "12", 1},        // the first character is always prefix: 1/0, 1/3, 1/2
        {{"a", "", "b"}, "", 2},             // empty name: empty prefix, 0
        {{"w4294967297", "x"}, "w2", 0},     // numbers beyond 32 bits compare by value
        {{}, "idle", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PoseInsertPosition(MakeRecords(c.existing), c.name), c.expected);
    }
}

TEST(WritePose, ExistingNameAsksAndNoLeavesTheFileByteForByte)
{
    ScratchDirectory dir;
    std::string path = dir.File("poses.spz");
    WritePoseFile(path, {"idle", "walk1", "run"});
    const auto before = ReadAllBytes(path);

    ScriptedFrameHost host;
    // The answers are used in order, one for each question: the first save is refused and the
    // second accepted, both through this one host.
    host.yesNoAnswers = {false, true};
    PoseFileStore store;
    std::string name = "walk1";
    std::string nameUsed = "untouched";
    EXPECT_EQ(store.WritePose(host, path, &name, MakeRecord("x", 7.0), nameUsed), std::nullopt);
    // This is checked before the second save, which asks again and would add to the list.
    EXPECT_EQ(host.questions, std::vector<std::string>{"OK to overwrite ''walk1' in " + path + "'?"});
    // A refused save must leave the caller's output as it was, which the preset value makes
    // visible.
    EXPECT_EQ(nameUsed, "untouched");
    EXPECT_EQ(ReadAllBytes(path), before);

    EXPECT_EQ(store.WritePose(host, path, &name, MakeRecord("x", 7.0), nameUsed), path);
    EXPECT_EQ(NamesIn(path), (std::vector<std::string>{"idle", "walk1", "run"}));
    auto after = ReadAllBytes(path);
    ASSERT_EQ(after.size(), before.size());
    // walk1 is record 1, bytes 1800 to 3591. An overwrite replaces it where it stands instead of
    // inserting, so the file keeps its size and order.
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 8 + 1792, after.begin() + 8 + 2 * 1792),
              RecordBytes(MakeRecord("walk1", 7.0)));
    // The first 1800 bytes are the header and the idle record, neither of which the overwrite may
    // change.
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 8 + 1792, before.begin()));
    EXPECT_TRUE(host.messages.empty());
}

TEST(WritePose, NewFileThroughTheDialogsHoldsOneRecordWithTheNameCutTo15)
{
    ScratchDirectory dir;
    std::string path = dir.File("new.spz");
    ScriptedFrameHost host;
    host.poseNameAnswers = {Str("abcdefghijklmnopqrst")};
    host.saveFileAnswers = {path};
    PoseFileStore store;
    std::string nameUsed;
    // The empty path and the null name make the store ask for both. The record's old name must not
    // survive in the file.
    EXPECT_EQ(store.WritePose(host, "", nullptr, MakeRecord("old name", 1.0), nameUsed), path);

    EXPECT_EQ(nameUsed, "abcdefghijklmno");
    EXPECT_EQ(store.SavePath(), path);
    EXPECT_EQ(host.poseNameRequests, 1);
    EXPECT_EQ(host.statusLines, std::vector<std::string>{"Enter a file name to save the pose to..."});
    ASSERT_EQ(host.saveFileRequests.size(), 1u);
    EXPECT_EQ(host.saveFileRequests[0].defaultExtension, ".spz");
    EXPECT_EQ(host.saveFileRequests[0].initialName, "");
    EXPECT_EQ(host.saveFileRequests[0].filter, kFilter);
    EXPECT_TRUE(host.saveFileRequests[0].hideReadOnly);

    auto bytes = ReadAllBytes(path);
    // 8 bytes of header and one record of 1792.
    ASSERT_EQ(bytes.size(), 1800u);
    EXPECT_EQ(GetInt32LE(bytes.data()), 1);
    EXPECT_EQ(GetInt32LE(bytes.data() + 4), 4);
    // All 16 bytes of the name field are compared: 15 characters and the NUL that ends them. That
    // NUL is why longer names are cut to 15.
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "abcdefghijklmno\0", 16), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.end()),
              RecordBytes(MakeRecord("abcdefghijklmno", 1.0)));
}

TEST(WritePose, CancelEndsWithoutMessageOrFile)
{
    ScratchDirectory dir;
    PoseFileStore store;
    std::string nameUsed;

    // A host with no answer scripted for a dialog acts as if the user cancelled it. Here a file is
    // on offer but no name, and the empty request list shows that the name is asked for first and
    // that cancelling it skips the file dialog.
    ScriptedFrameHost cancelName;
    cancelName.saveFileAnswers = {dir.File("a.spz")};
    EXPECT_EQ(store.WritePose(cancelName, "", nullptr, PoseRecord{}, nameUsed), std::nullopt);
    EXPECT_TRUE(cancelName.saveFileRequests.empty());

    ScriptedFrameHost cancelFile;
    cancelFile.poseNameAnswers = {Str("idle")};
    EXPECT_EQ(store.WritePose(cancelFile, "", nullptr, PoseRecord{}, nameUsed), std::nullopt);
    EXPECT_EQ(cancelFile.saveFileRequests.size(), 1u);

    EXPECT_TRUE(cancelName.messages.empty());
    EXPECT_TRUE(cancelFile.messages.empty());
    // The directory must be empty, so a cancelled save may not leave even an empty or temporary
    // file behind.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(WritePose, FailedWriteKeepsTheOldFile)
{
    ScratchDirectory dir;
    std::string path = dir.File("poses.spz");
    WritePoseFile(path, {"idle", "run"});
    const auto before = ReadAllBytes(path);
    ScriptedFrameHost host;
    PoseFileStore store;
    // The name is not in the file yet, so the save adds a third record without asking to
    // overwrite, and the file has to grow past the limit.
    std::string name = "walk1";
    std::string nameUsed;
    {
        // Room for the old file (3,592 bytes) but not the new one (5,384).
        FileSizeLimit limit(4096);
        // The inner block ends the limit's lifetime before the checks that follow.
        EXPECT_EQ(store.WritePose(host, path, &name, PoseRecord{}, nameUsed), std::nullopt);
    }
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't write pose data to '" + path + "'."});
    EXPECT_EQ(ReadAllBytes(path), before);
    // The old file must be the only entry, so whatever a failed save wrote beside it has to be
    // removed again.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"poses.spz"});

    // A path that is a directory is neither read nor replaced.
    ScriptedFrameHost dirHost;
    std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(store.WritePose(dirHost, folder, &name, PoseRecord{}, nameUsed), std::nullopt);
    EXPECT_EQ(dirHost.messages, std::vector<std::string>{"Can't open '" + folder + "'."});
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// ---- Invalid files, for every reader ----------------------------------------

TEST(PoseFile, InvalidFilesAreRefusedByLoadBySaveAndByTheWholeFileRead)
{
    const auto two = MakeRecords({"idle", "walk1"});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The sizes matter here. Counts 0 and -1 have two whole records behind them, so only the count
    // is wrong. INT_MAX * 1792 wraps to -1792 in 32 bits, which would make a size check done in 32
    // bits pass; the size has to be worked out in a wider type.
    const Case cases[] = {
        {"version 3", PoseFileBytes(2, 3, two)},
        {"count 0", PoseFileBytes(0, 4, two)},
        {"negative count", PoseFileBytes(-1, 4, two)},
        {"shorter than its count", PoseFileBytes(3, 4, two)},
        {"one byte short", [&] {
             // Two records need 3592 bytes; this leaves 3591.
             auto b = PoseFileBytes(2, 4, two);
             b.pop_back();
             return b;
         }()},
        {"count whose size exceeds 32 bits", PoseFileBytes(INT_MAX, 4, two)},
        {"shorter than the header", {1, 0, 0, 0, 4}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        std::string path = dir.File("bad.spz");
        WriteAllBytes(path, c.bytes);
        const std::string expected = "Incorrect pose format in '" + path + "'.";
        PoseFileStore store;

        ScriptedFrameHost loadHost;
        std::string recordName = "untouched";
        // The outputs start with known values, so the checks below can show that a refused load
        // changes neither the name nor the record.
        PoseRecord record = MakeRecord("mine", 5.0);
        std::string frame = "idle";
        EXPECT_EQ(store.ReadPose(loadHost, path, &frame, recordName, record), std::nullopt);
        EXPECT_EQ(loadHost.messages, std::vector<std::string>{expected});
        EXPECT_EQ(recordName, "untouched");
        EXPECT_EQ(RecordBytes(record), RecordBytes(MakeRecord("mine", 5.0)));

        ScriptedFrameHost saveHost;
        std::string nameUsed;
        std::string name = "walk2";
        EXPECT_EQ(store.WritePose(saveHost, path, &name, PoseRecord{}, nameUsed), std::nullopt);
        EXPECT_EQ(saveHost.messages, std::vector<std::string>{expected});
        // Saving into an invalid file must not repair or replace it, as it may be something other
        // than a pose file.
        EXPECT_EQ(ReadAllBytes(path), c.bytes);

        // The list starts with one record, so finding it empty afterwards proves that a failed
        // read clears it. ReadPose differs: it leaves its outputs alone on failure.
        std::vector<PoseRecord> records(1);
        std::string error;
        EXPECT_FALSE(ReadPoseFileRecords(path, records, error));
        EXPECT_EQ(error, expected);
        EXPECT_TRUE(records.empty());
    }
}

// ---- Load Pose -------------------------------------------------------------

TEST(ReadPose, FileOfOneRecordNeverAsksAndGivesThatRecordWhateverTheName)
{
    ScratchDirectory dir;
    std::string path = dir.File("default.spz");
    WritePoseFile(path, {"idle"});
    PoseFileStore store;
    const std::string asked = "default";
    // The asked name does not match idle, and the null one would otherwise bring up the frame
    // list; both must give the only record. The cast is needed because a bare nullptr has another
    // type, and the list's element type could not be deduced.
    for (const std::string* frameName : {&asked, static_cast<const std::string*>(nullptr)}) {
        ScriptedFrameHost host;
        std::string recordName;
        PoseRecord record;
        EXPECT_EQ(store.ReadPose(host, path, frameName, recordName, record), path);
        EXPECT_TRUE(host.frameNameLists.empty());
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(recordName, "idle");
        EXPECT_EQ(RecordBytes(record), RecordBytes(MakeRecords({"idle"})[0]));
    }
    EXPECT_EQ(store.LoadPath(), path);
}

TEST(ReadPose, ChoosesByExactNameCutTo15)
{
    ScratchDirectory dir;
    std::string path = dir.File("walks.spz");
    WritePoseFile(path, {"idle", "walk1", "abcdefghijklmno", "walk5"});
    const auto records = MakeRecords({"idle", "walk1", "abcdefghijklmno", "walk5"});
    PoseFileStore store;

    // Through the dialogs: the file, then a frame from the names in file order.
    ScriptedFrameHost host;
    host.openFileAnswers = {path};
    host.frameNameAnswers = {Str("walk5")};
    std::string recordName;
    PoseRecord record;
    EXPECT_EQ(store.ReadPose(host, "", nullptr, recordName, record), path);
    EXPECT_EQ(host.statusLines, std::vector<std::string>{"Enter a file name to load pose information from..."});
    ASSERT_EQ(host.openFileRequests.size(), 1u);
    EXPECT_EQ(host.openFileRequests[0].defaultExtension, ".spz");
    EXPECT_EQ(host.openFileRequests[0].filter, kFilter);
    EXPECT_TRUE(host.openFileRequests[0].hideReadOnly);
    ASSERT_EQ(host.frameNameLists.size(), 1u);
    EXPECT_EQ(host.frameNameLists[0], (std::vector<std::string>{"idle", "walk1", "abcdefghijklmno", "walk5"}));
    EXPECT_EQ(recordName, "walk5");
    EXPECT_EQ(RecordBytes(record), RecordBytes(records[3]));

    // A given name longer than 15 characters is cut before the lookup.
    std::string longName = "abcdefghijklmnopqrst";
    // The 20 letters are cut to abcdefghijklmno, which is record 2.
    EXPECT_EQ(store.ReadPose(host, path, &longName, recordName, record), path);
    EXPECT_EQ(recordName, "abcdefghijklmno");

    // Letter case matters.
    ScriptedFrameHost caseHost;
    std::string upper = "Walk1";
    EXPECT_EQ(store.ReadPose(caseHost, path, &upper, recordName, record), std::nullopt);
    EXPECT_EQ(caseHost.messages,
              std::vector<std::string>{"Pose file '" + path + "' does not have a frame named 'Walk1'."});
    // The failed lookup leaves the name from the load before it.
    EXPECT_EQ(recordName, "abcdefghijklmno");
}

// Found by fuzzing: a record name that fills all 16 bytes without a NUL was
// read as 16 characters, so the name the dialog listed could never be found
// (the chosen name is cut to 15 before the lookup).
TEST(ReadPose, NameFillingItsFieldIsReadAsItsFirst15Characters)
{
    const std::string fixture = VARDELIN_FIXTURES_DIR "/fuzz/pose-name-fills-field.spz";
    PoseFileStore store;
    ScriptedFrameHost single;
    std::string recordName;
    PoseRecord record;
    EXPECT_EQ(store.ReadPose(single, fixture, nullptr, recordName, record), fixture);
    EXPECT_EQ(recordName, std::string(15, '\x88'));

    ScratchDirectory dir;
    std::string path = dir.File("full.spz");
    auto records = MakeRecords({"idle", "x"});
    // Filling the field directly leaves no NUL in its 16 bytes.
    std::memset(records[1].name, 'A', PoseRecord::kNameSize);
    WriteAllBytes(path, PoseFileBytes(2, 4, records));
    ScriptedFrameHost host;
    host.frameNameAnswers = {Str("AAAAAAAAAAAAAAA")};
    EXPECT_EQ(store.ReadPose(host, path, nullptr, recordName, record), path);
    ASSERT_EQ(host.frameNameLists.size(), 1u);
    EXPECT_EQ(host.frameNameLists[0], (std::vector<std::string>{"idle", "AAAAAAAAAAAAAAA"}));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(recordName, "AAAAAAAAAAAAAAA");
    // Record 1 was made with seed 200 and idle with 100, so this number shows which of the two was
    // loaded.
    EXPECT_EQ(record.boneOrigins[0][0], records[1].boneOrigins[0][0]);
}

TEST(ReadPose, CancelAndMissingFile)
{
    ScratchDirectory dir;
    std::string path = dir.File("two.spz");
    WritePoseFile(path, {"idle", "run"});
    PoseFileStore store;
    std::string recordName;
    PoseRecord record;

    ScriptedFrameHost cancelFile;
    EXPECT_EQ(store.ReadPose(cancelFile, "", nullptr, recordName, record), std::nullopt);
    ScriptedFrameHost cancelFrame;
    EXPECT_EQ(store.ReadPose(cancelFrame, path, nullptr, recordName, record), std::nullopt);
    // The list was shown once, so the load ended at the frame dialog and not before it.
    EXPECT_EQ(cancelFrame.frameNameLists.size(), 1u);
    EXPECT_TRUE(cancelFile.messages.empty());
    EXPECT_TRUE(cancelFrame.messages.empty());
    EXPECT_TRUE(recordName.empty());

    for (const std::string& bad : {dir.File("missing.spz"), dir.Path().string()}) {
        ScriptedFrameHost host;
        EXPECT_EQ(store.ReadPose(host, bad, nullptr, recordName, record), std::nullopt);
        EXPECT_EQ(host.messages, std::vector<std::string>{"Can't open '" + bad + "'."});
        // The path is remembered even though opening it failed.
        EXPECT_EQ(store.LoadPath(), bad);
    }
}

TEST(ReadPoseFileRecords, GivesEveryRecordInFileOrderIgnoringBytesAfterThem)
{
    ScratchDirectory dir;
    std::string path = dir.File("mocap.spz");
    const auto records = MakeRecords({"run2", "run1", "idle"});
    auto bytes = PoseFileBytes(3, 4, records);
    // The file may be longer than its count calls for, but not shorter.
    bytes.insert(bytes.end(), {1, 2, 3});
    WriteAllBytes(path, bytes);

    std::vector<PoseRecord> read;
    // The preset text shows that a successful read clears the error.
    std::string error = "stale";
    ASSERT_TRUE(ReadPoseFileRecords(path, read, error));
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(RecordBytes(read[i]), RecordBytes(records[i]));

    EXPECT_FALSE(ReadPoseFileRecords(dir.File("missing.spz"), read, error));
    EXPECT_EQ(error, "Can't open '" + dir.File("missing.spz") + "'.");
}
