// Writes that fail part way, as on a full disk: through a file-size limit
// (anywhere) and a small file system of its own (where the test may mount
// one). The user's earlier file stays, nothing half written is left, and the
// failure is told with the system's reason.

#include <gtest/gtest.h>

#include <sys/mount.h>

#include "FaultChild.h"
#include "FaultScenes.h"
#include "ScratchFiles.h"

using namespace faults;

namespace {

// A tmpfs of `bytes` mounted on a fresh directory for as long as it lives.
class SmallFileSystem {
public:
    explicit SmallFileSystem(unsigned long bytes)
    {
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount(dir_.Path().c_str());
    }
    bool Mounted() const { return mounted_; }
    const ScratchDirectory& Dir() const { return dir_; }
    // Fills it up to the last byte.
    void Fill() const
    {
        std::FILE* file = std::fopen(dir_.File("filler").c_str(), "wb");
        std::vector<char> block(4096, 'f');
        while (file && std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
        }
        if (file)
            std::fclose(file);
    }

private:
    ScratchDirectory dir_;
    bool mounted_ = false;
};

}  // namespace

TEST(FullDisk, AnExportThatCannotBeWrittenWholeLeavesTheEarlierModel)
{
    ScratchDirectory dir;
    WriteLongPoseFile(dir.File("long.spz"), 1500);
    WriteAllBytes(dir.File("model.fm"), OlderFile());
    ChildSetup setup{dir.Path()};
    setup.fileSizeLimit = 1 << 20;
    FaultChild run(kBatch, ExportArguments("model.fm", "long.spz"), setup);
    ChildEnd end = run.Wait();

    EXPECT_EQ(end.code, 1);
    EXPECT_NE(run.Output().find("Error writing animation frames - export aborted."), std::string::npos)
        << run.Output();
    EXPECT_NE(run.Output().find("File too large"), std::string::npos);
    EXPECT_EQ(run.Output().find("Flex model generated"), std::string::npos);
    EXPECT_EQ(ReadAllBytes(dir.File("model.fm")), OlderFile());
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

TEST(FullDisk, AFullTargetOrStartupFileSystem)
{
    SmallFileSystem small(256 << 10);
    if (!small.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    ScratchDirectory inputs;
    WriteLongPoseFile(inputs.File("long.spz"), 1500);
    const std::string sample = (kSamples / "mocap.spz").string();
    ScratchDirectory expected;
    ASSERT_EQ(FaultChild(kBatch, ExportArguments("model.fm", sample), {expected.Path()}).Wait().code, 0);

    // The model does not fit where it goes: the earlier one stays.
    const ScratchDirectory& full = small.Dir();
    WriteAllBytes(full.File("model.fm"), OlderFile());
    FaultChild target(kBatch, ExportArguments("model.fm", inputs.File("long.spz")), {full.Path()});
    EXPECT_EQ(target.Wait().code, 1);
    EXPECT_NE(target.Output().find("No space left on device"), std::string::npos) << target.Output();
    EXPECT_EQ(ReadAllBytes(full.File("model.fm")), OlderFile());
    EXPECT_TRUE(Temporaries(full.Path()).empty());

    // The start-up directory is full but the model goes elsewhere: the
    // export is whole and only the copy of its reference points is missing.
    small.Fill();
    ScratchDirectory elsewhere;
    FaultChild startup(kBatch, ExportArguments(elsewhere.File("model.fm"), sample, full.Path().string()),
                       {elsewhere.Path()});
    EXPECT_EQ(startup.Wait().code, 0) << startup.Output();
    EXPECT_EQ(ReadAllBytes(elsewhere.File("model.fm")), ReadAllBytes(expected.File("model.fm")));
    EXPECT_NE(startup.Output().find("refskel.bin' was not updated"), std::string::npos) << startup.Output();
    EXPECT_TRUE(Temporaries(full.Path()).empty());
}

TEST(FullDisk, FmToObjThatCannotWriteItsObjFailsAndKeepsTheEarlierOne)
{
    ScratchDirectory made;
    ASSERT_EQ(FaultChild(kBatch, ExportArguments("model.fm", (kSamples / "mocap.spz").string()), {made.Path()})
                  .Wait()
                  .code,
              0);
    const std::string objName = SampleObjName();

    ScratchDirectory dir;
    WriteAllBytes(dir.File("model.fm"), ReadAllBytes(made.File("model.fm")));
    WriteAllBytes(dir.File(objName), OlderFile());
    ChildSetup setup{dir.Path()};
    setup.fileSizeLimit = 2000;
    FaultChild run(kFmToObj, {"model.fm"}, setup);
    ChildEnd end = run.Wait();

    EXPECT_NE(end.code, 0);
    EXPECT_NE(run.Output().find("FATAL: Can't write " + objName + ": "), std::string::npos) << run.Output();
    EXPECT_NE(run.Output().find("File too large"), std::string::npos) << run.Output();
    EXPECT_EQ(ReadAllBytes(dir.File(objName)), OlderFile());
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
}
