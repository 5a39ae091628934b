// vardelin-batch: the tool's commands without a window, driven by the
// command line. See BatchHelp() or run vardelin-batch --help.

#include <cstdio>
#include <string>
#include <vector>

#include "batch/BatchHost.h"
#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "platform/StandardStreams.h"
#include "platform/Version.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    BatchOptions options;
    std::string error = ParseBatchArguments(args, options);
    if (options.help) {
        std::fputs(BatchHelp(), stdout);
        return kBatchOk;
    }
    if (options.version) {
        std::printf("vardelin-batch %s\n", kVardelinVersion);
        return kBatchOk;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "vardelin-batch: %s\n%s", error.c_str(), BatchUsage());
        return kBatchBadUsage;
    }
    BatchHost host(stdout, stderr, IsTerminal(stdout));
    return RunBatch(options, host);
}
