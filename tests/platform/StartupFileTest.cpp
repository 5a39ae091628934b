/*
 * Checks which path FindStartupFile picks when a file may lie in the start-up directory, among the
 * samples, in both or in neither. Each case fills two scratch directories, then compares the
 * returned path and the fromSamples flag.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScratchFiles.h"
#include "platform/StartupFile.h"

namespace fs = std::filesystem;

TEST(StartupFile, TheStartUpDirectoryWinsAndTheSamplesOnlyStandIn)
{
    enum class Entry { None, File, Directory };
    struct Case {
        const char* what;
        Entry startup;
        Entry samples;
        bool samplesKnown;
        bool expectSamples;
    };
    const Case cases[] = {
        {"both: the start-up directory's", Entry::File, Entry::File, true, false},
        {"only the samples: theirs", Entry::None, Entry::File, true, true},
        {"neither: the start-up directory's path", Entry::None, Entry::None, true, false},
        // Whatever the user put there is reported as before, not replaced.
        {"an unreadable entry in the start-up directory still wins", Entry::Directory, Entry::File, true, false},
        {"a directory among the samples is no file", Entry::None, Entry::Directory, true, false},
        {"no samples directory: no fallback", Entry::None, Entry::File, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory startup;
        ScratchDirectory samples;
        auto make = [](const ScratchDirectory& dir, Entry entry) {
            if (entry == Entry::File)
                dir.Write("mocap.spz", "poses");
            else if (entry == Entry::Directory)
                fs::create_directories(dir.Path() / "mocap.spz");
        };
        make(startup, c.startup);
        make(samples, c.samples);

        // The start-up directory is passed with a trailing slash, and the expected path is this
        // string with the name appended; the samples directory is passed without one.
        const std::string startupDirectory = startup.Path().string() + "/";
        // In the last case the samples file exists, but its directory is passed as an empty
        // string, so the start-up path must come back.
        const StartupFile file =
            FindStartupFile(startupDirectory, c.samplesKnown ? samples.Path().string() : "", "mocap.spz");
        EXPECT_EQ(file.fromSamples, c.expectSamples);
        EXPECT_EQ(file.path, c.expectSamples ? samples.File("mocap.spz") : startupDirectory + "mocap.spz");
    }
}
