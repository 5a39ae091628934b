/*
 * Checks replacing and reading whole files on a real file system, inside scratch directories.
 * Writes go either through WriteFileReplacing in one call or through ReplacingFile in steps: Open,
 * writing to Stream, Flush, then Commit. The write tests look at the target afterwards, and
 * several also at the directory's entries, so that a damaged target or a leftover temporary file
 * shows. Reading is checked for a whole file, a size limit and paths that cannot be read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>

#include "ScratchFiles.h"
#include "platform/FileRead.h"
#include "platform/SafeFileWrite.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd', 0, 1, 2};

// Each byte depends only on its index, so a shorter pattern is a prefix of a longer one, which the
// limited read further down relies on. Values wrap at 256: index 36 gives 255, and index 37 gives
// 262, stored as 6.
std::vector<std::uint8_t> Pattern(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

}  // namespace

TEST(WriteFileReplacing, ReplacesTheFileKeepingItsPermissionsAndLeavesNothingElse)
{
    ScratchDirectory dir;
    std::string path = dir.File("poses.spz");
    WriteAllBytes(path, kOld);
    ::chmod(path.c_str(), 0640);

    std::vector<std::uint8_t> bytes = Pattern(200000);
    std::string error;
    EXPECT_EQ(WriteFileReplacing(path, bytes, &error), FileWriteStatus::Ok) << error;
    EXPECT_EQ(ReadAllBytes(path), bytes);
    // The 0640 set on the old file must survive. A replacement created as a new file would
    // otherwise get its mode from the creating call and the umask.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"poses.spz"});

    // A new file is created as well, and an empty one is a file too.
    std::string fresh = dir.File("new.bnz");
    EXPECT_EQ(WriteFileReplacing(fresh, {}), FileWriteStatus::Ok);
    EXPECT_TRUE(fs::is_regular_file(fresh));
    EXPECT_EQ(fs::file_size(fresh), 0u);
}

TEST(WriteFileReplacing, ThroughASymbolicLinkReplacesTheLinkedFile)
{
    ScratchDirectory dir;
    std::string real = dir.File("real.spz");
    std::string link = dir.File("link.spz");
    WriteAllBytes(real, kOld);
    fs::create_symlink(real, link);

    EXPECT_EQ(WriteFileReplacing(link, Pattern(10)), FileWriteStatus::Ok);
    // Renaming a new file over the link's own name would leave a plain file here and the old bytes
    // in real.spz.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAllBytes(real), Pattern(10));
}

// Everything under a directory: relative path to contents ("<dir>" for folders).
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const fs::path& root)
{
    // The map sorts by relative path, so two snapshots compare equal whatever order the iterator
    // visits the entries in.
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).string();
        files[name] = entry.is_directory() ? std::vector<std::uint8_t>{'<', 'd', 'i', 'r', '>'}
                                           : ReadAllBytes(entry.path().string());
    }
    return files;
}

TEST(WriteFileReplacing, FailureLeavesEverythingAsItWasAndNoTemporaryBehind)
{
    struct Case {
        const char* what;
        const char* target;
        bool directoryAtTarget;
        bool limitFileSize;
        FileWriteStatus expected;
    };
    const Case cases[] = {
        {"target is a directory", "target", true, false, FileWriteStatus::Refused},
        {"directory does not exist", "missing/target", false, false, FileWriteStatus::CannotCreate},
        {"write stops short", "target", false, true, FileWriteStatus::CannotWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        WriteAllBytes(dir.File("other"), kOld);
        if (c.directoryAtTarget) {
            fs::create_directory(dir.File("target"));
            WriteAllBytes(dir.File("target/inside"), kOld);
        } else {
            WriteAllBytes(dir.File("target"), kOld);
        }
        const auto before = Snapshot(dir.Path());

        FileWriteStatus status;
        std::string error;
        {
            // The limit object lives only inside this block, so that it is gone before the checks
            // and the next case. At 4096 bytes it is smaller than the 10000 bytes to be written.
            std::optional<FileSizeLimit> limit;
            if (c.limitFileSize)
                limit.emplace(4096);
            status = WriteFileReplacing(dir.File(c.target), Pattern(10000), &error);
        }
        EXPECT_EQ(status, c.expected);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
}

TEST(ReplacingFile, AFlushedFileReplacesItsTargetOnlyAtCommit)
{
    // The exporter flushes its output and the reference copy side by side,
    // then commits the copy only if the output was committed.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "abandoned");
        ScratchDirectory dir;
        const std::string path = dir.File("model.fm");
        WriteAllBytes(path, kOld);
        const std::vector<std::uint8_t> bytes = Pattern(300000);
        {
            // Leaving this block destroys the file object. In the abandoned run that happens after
            // Flush but without Commit, and the old contents must then remain with no second entry
            // beside them.
            ReplacingFile file;
            std::string error;
            ASSERT_EQ(file.Open(path, &error), FileWriteStatus::Ok) << error;
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()), bytes.size());
            ASSERT_EQ(file.Flush(&error), FileWriteStatus::Ok) << error;
            EXPECT_EQ(file.Stream(), nullptr);
            EXPECT_EQ(ReadAllBytes(path), kOld);
            if (commit) {
                EXPECT_EQ(file.Commit(&error), FileWriteStatus::Ok) << error;
            }
        }
        EXPECT_EQ(ReadAllBytes(path), commit ? bytes : kOld);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.fm"});
    }
}

TEST(ReadFileBytes, ReadsWholeOrUpToTheLimitAndRefusesDirectories)
{
    ScratchDirectory dir;
    std::string path = dir.File("data");
    WriteAllBytes(path, Pattern(100000));
    std::vector<std::uint8_t> bytes;

    EXPECT_EQ(ReadFileBytes(path, bytes), FileReadStatus::Ok);
    EXPECT_EQ(bytes, Pattern(100000));
    EXPECT_EQ(ReadFileBytes(path, bytes, 297), FileReadStatus::Ok);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(Pattern(297)));
    EXPECT_TRUE(CanOpenForReading(path));

    for (const std::string& bad : {dir.File("missing"), dir.Path().string()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ReadFileBytes(bad, bytes), FileReadStatus::CannotOpen);
        // On the first pass the vector still holds the 297 bytes of the limited read, so a failed
        // read has to clear it, not just leave it alone.
        EXPECT_TRUE(bytes.empty());
        EXPECT_FALSE(CanOpenForReading(bad));
    }
}
