// The fmtoobj converter on arbitrary bytes: the strict chunk walk and, for a
// file it accepts, the .obj output and the point report. The converter writes
// into the current directory, so each run takes place in the scratch
// directory; every file it reports as written must be there.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzSupport.h"
#include "fmtoobj/FmToObj.h"

namespace {

constexpr const char* kInput = "input.fm";

void Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* console = open_memstream(&text, &length);
    if (console == nullptr)
        fuzz::Fail("cannot open the console stream");
    int code = RunFmToObj(static_cast<int>(arguments.size()), argv.data(), console);
    std::fclose(console);
    std::string output(text, length);
    std::free(text);

    fuzz::Require(code == 0 || code == -1, "the exit code is 0 or -1 for a file that opens");
    if (code == -1)
        fuzz::Require(output.find("\nFATAL: ") != std::string::npos, "a fatal end prints its reason");
    // The files written are reported after the walk, which ends with an empty
    // line (a chunk named "Wrote: ..." starts a line of the walk, so only the
    // lines after it count).
    const std::size_t walkEnd = output.find("\n\n");
    if (code != 0 || walkEnd == std::string::npos)
        return;
    for (std::size_t at = output.find("\nWrote: ", walkEnd); at != std::string::npos;
         at = output.find("\nWrote: ", at + 1)) {
        std::size_t end = output.find('\n', at + 1);
        std::string name = output.substr(at + 8, end - at - 8);
        std::error_code error;
        bool here = std::filesystem::is_regular_file(std::filesystem::path(fuzz::ScratchDirectory()) / name, error);
        fuzz::Require(here && name.find('/') == std::string::npos,
                      "every written file lies in the current directory");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string home = std::filesystem::current_path().string();
    fuzz::WriteInput(kInput, data, size);
    if (::chdir(fuzz::ScratchDirectory().c_str()) != 0)
        fuzz::Fail("cannot enter the scratch directory");
    Run({"fmtoobj", "/x", "/p", "/2", kInput});
    Run({"fmtoobj", "/g", "/m", "3", kInput});
    Run({"fmtoobj", "/4", "/f", "walk1", kInput});
    fuzz::ClearScratch(kInput);
    if (::chdir(home.c_str()) != 0)
        fuzz::Fail("cannot return from the scratch directory");
    return 0;
}
