/*
 * Checks how the program finds its own directory, the installed files that belong to it, and a
 * helper program. The install directories are checked as plain path results, while
 * FindHelperProgram runs against real files laid out in a scratch prefix, with bin next to
 * libexec/vardelin.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScratchFiles.h"
#include "platform/ProgramLocation.h"

namespace fs = std::filesystem;

TEST(ProgramLocation, TheProgramDirectoryHoldsTheRunningProgram)
{
    const fs::path directory = ProgramDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_TRUE(directory.is_absolute());
    // This holds only while the test executable is named platform_tests.
    EXPECT_TRUE(fs::is_regular_file(directory / "platform_tests")) << directory;
}

TEST(ProgramLocation, InstalledFilesLieUnderThePrefixOfTheProgramsDirectory)
{
    EXPECT_EQ(InstalledHelperDirectory("/opt/vd/bin"), fs::path("/opt/vd/libexec/vardelin"));
    EXPECT_EQ(InstalledSamplesDirectory("/opt/vd/bin"), fs::path("/opt/vd/share/vardelin/samples"));
    // An unknown program directory must not turn into a path relative to
    // the current directory.
    EXPECT_TRUE(InstalledHelperDirectory({}).empty());
    EXPECT_TRUE(InstalledSamplesDirectory({}).empty());
}

TEST(ProgramLocation, TheHelperIsTakenFromTheInstallThenBesideTheProgramThenTheBuild)
{
    enum class Entry { None, Executable, PlainFile, Directory };
    enum class Found { Installed, Beside, Built };
    struct Case {
        const char* what;
        Entry installed;
        Entry beside;
        bool knownProgramDirectory;
        Found expected;
    };
    // A directory usually carries execute permission too, so the fifth row catches a search that
    // tests for that alone. The last row passes an empty program directory although both helpers
    // exist, so neither may be found.
    const Case cases[] = {
        {"both: the installed one", Entry::Executable, Entry::Executable, true, Found::Installed},
        {"only beside the program", Entry::None, Entry::Executable, true, Found::Beside},
        {"neither: the build's", Entry::None, Entry::None, true, Found::Built},
        {"a file that cannot run is passed over", Entry::PlainFile, Entry::Executable, true, Found::Beside},
        {"a directory of that name is passed over", Entry::Directory, Entry::Directory, true, Found::Built},
        {"program directory unknown", Entry::Executable, Entry::Executable, false, Found::Built},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory prefix;
        const fs::path bin = prefix.Path() / "bin";
        const fs::path helpers = prefix.Path() / "libexec" / "vardelin";
        fs::create_directories(bin);
        fs::create_directories(helpers);
        auto make = [](const fs::path& path, Entry entry) {
            if (entry == Entry::Directory) {
                fs::create_directories(path);
            } else if (entry != Entry::None) {
                // The temporary stream closes the file at the end of this statement. A file made
                // this way has no execute permission, so the mode is set explicitly afterwards.
                std::ofstream(path) << "#!/bin/sh\n";
                fs::permissions(path, entry == Entry::Executable ? fs::perms(0755) : fs::perms(0644));
            }
        };
        make(helpers / "helper", c.installed);
        make(bin / "helper", c.beside);

        // The test creates nothing at this path: the search has to return it as given when the
        // other two places fail.
        const std::string built = "/build/mesh/helper";
        const std::string expected = c.expected == Found::Installed ? (helpers / "helper").string()
                                     : c.expected == Found::Beside  ? (bin / "helper").string()
                                                                    : built;
        EXPECT_EQ(FindHelperProgram("helper", c.knownProgramDirectory ? bin : fs::path(), built), expected);
    }
}
