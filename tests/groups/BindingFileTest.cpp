/*
 * Saves and loads the triangle sets of all bones through a scripted host, which supplies the
 * dialog answers and records requests, status lines and messages. A saved file is inspected byte
 * by byte, altered and loaded back. Further tests cover files of the wrong size, cancelled dialogs
 * and a write that fails halfway, where neither the sets in memory nor the old file may change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "ScratchFiles.h"
#include "ScriptedFrameHost.h"
#include "groups/BindingFile.h"
#include "flexformat/LittleEndian.h"

using meshfixtures::Members;

namespace {

// 37 sets, each different: set b holds b, b + 37, 2047 - b and a run at 64 * b.
struct Bindings {
    TriangleSet sets[kBindingRecordCount];

    void Fill()
    {
        // For b = 7 this gives triangles 7, 44 and 2040 and the run 448 to 449. The run length b %
        // 5 goes from 0 to 4, so sets also differ in size and a swap of two records is noticed.
        for (int b = 0; b < kBindingRecordCount; ++b) {
            sets[b].SetRange(b, 1);
            sets[b].SetRange(b + 37, 1);
            sets[b].SetRange(2047 - b, 1);
            sets[b].SetRange(64 * b, b % 5);
        }
    }
    // The result points into this object, so it must not outlive it. Loading through it writes
    // straight into sets.
    BindingSets Targets()
    {
        BindingSets targets;
        for (int b = 0; b < kBindingRecordCount; ++b)
            targets[b] = &sets[b];
        return targets;
    }
    ConstBindingSets Sources() const
    {
        ConstBindingSets sources;
        for (int b = 0; b < kBindingRecordCount; ++b)
            sources[b] = &sets[b];
        return sources;
    }
};

void ExpectSameBindings(const Bindings& actual, const Bindings& expected)
{
    for (int b = 0; b < kBindingRecordCount; ++b)
        EXPECT_EQ(Members(actual.sets[b]), Members(expected.sets[b])) << "bone " << b;
}

}  // namespace

TEST(BindingFile, SaveThenLoadRestoresEveryBoneAndIgnoresTheHeaderWords)
{
    ScratchDirectory directory;
    const std::string path = directory.File("all.bnd");
    Bindings saved;
    saved.Fill();
    ScriptedFrameHost host;
    host.saveFileAnswers.push_back(path);
    ASSERT_EQ(SaveBindingFile(host, saved.Sources()), path);
    ASSERT_EQ(host.saveFileRequests.size(), 1u);
    EXPECT_EQ(host.saveFileRequests[0].defaultExtension, ".bnd");
    EXPECT_EQ(host.saveFileRequests[0].filter, "Vardelin Binding Files (*.bnd)|*.bnd|All Files (*.*)|*.*||");
    EXPECT_TRUE(host.saveFileRequests[0].hideReadOnly);
    EXPECT_EQ(host.LastStatus(), "Enter a file name to save the bindings to...");
    EXPECT_TRUE(host.messages.empty());

    std::vector<std::uint8_t> bytes = ReadAllBytes(path);
    // 37 records of 276 bytes each: 20 bytes of header words and 256 bytes with one bit for each
    // of 2048 triangles.
    ASSERT_EQ(bytes.size(), 10212u);
    // Bone 5's record: the two counts, then triangle 42 (5 + 37) as bit 2 of byte 5.
    const std::uint8_t* record = bytes.data() + 5 * 276;
    EXPECT_EQ(GetInt32LE(record + 12), 256);
    EXPECT_EQ(GetInt32LE(record + 16), 2048);
    // Byte 5 covers triangles 40 to 47, and 42 is the only one of them in set 5, so the whole byte
    // can be compared.
    EXPECT_EQ(record[20 + 5], 1u << 2);

    // Whatever the header words hold, only the bit fields are taken.
    for (int b = 0; b < kBindingRecordCount; ++b) {
        PutInt32LE(bytes.data() + b * 276, 0x12345678);
        PutInt32LE(bytes.data() + b * 276 + 8, -1);
    }
    WriteAllBytes(path, bytes);
    Bindings loaded;
    // Triangles 1000 to 1009 are not in the saved set 3. They must be gone afterwards, which shows
    // that loading replaces a set instead of adding to it.
    loaded.sets[3].SetRange(1000, 10);
    host.openFileAnswers.push_back(path);
    ASSERT_EQ(LoadBindingFile(host, loaded.Targets()), path);
    EXPECT_EQ(host.openFileRequests[0].filter, host.saveFileRequests[0].filter);
    EXPECT_EQ(host.LastStatus(), "Enter a file name to load the bindings from...");
    ExpectSameBindings(loaded, saved);
}

TEST(BindingFile, AFileOfAnyOtherSizeOrNoFileChangesNothing)
{
    ScratchDirectory directory;
    Bindings before;
    before.Fill();
    struct Case {
        const char* name;
        std::size_t size;  // 0: no file at all
        std::string message;
    };
    const std::string path = directory.File("odd.bnd");
    const Case cases[] = {
        {"one byte short", 10211, "'" + path + "' does not appear to be a valid .bnd file."},
        {"one byte over", 10213, "'" + path + "' does not appear to be a valid .bnd file."},
        {"missing", 0, "Can't open '" + path + "'."},
    };
    for (const Case& c : cases) {
        // Removes the file of the previous case, so that the last one really finds none.
        std::filesystem::remove(path);
        if (c.size > 0)
            WriteAllBytes(path, std::vector<std::uint8_t>(c.size, 0xff));
        Bindings bindings;
        bindings.Fill();
        ScriptedFrameHost host;
        host.openFileAnswers.push_back(path);
        EXPECT_FALSE(LoadBindingFile(host, bindings.Targets())) << c.name;
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message}) << c.name;
        ExpectSameBindings(bindings, before);
    }

    // A cancelled dialog reads nothing and says nothing.
    ScriptedFrameHost host;
    Bindings bindings;
    EXPECT_FALSE(LoadBindingFile(host, bindings.Targets()));
    EXPECT_FALSE(SaveBindingFile(host, bindings.Sources()));
    EXPECT_TRUE(host.messages.empty());
}

TEST(BindingFile, AFailedSaveLeavesTheOldFileWhole)
{
    ScratchDirectory directory;
    const std::string path = directory.File("kept.bnd");
    const std::vector<std::uint8_t> old(10212, 0x5a);
    WriteAllBytes(path, old);
    Bindings bindings;
    bindings.Fill();
    ScriptedFrameHost host;
    host.saveFileAnswers.push_back(path);
    {
        // 4096 bytes is less than the 10212 needed, so the write breaks off partway. The inner
        // block ends the limit before the results are checked.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(SaveBindingFile(host, bindings.Sources()));
    }
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't write binding data to '" + path + "'."});
    EXPECT_EQ(ReadAllBytes(path), old);
    // The old file must be the only entry, so a partly written temporary file may not stay behind
    // either.
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"kept.bnd"});
}
