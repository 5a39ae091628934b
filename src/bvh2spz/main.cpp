/*
 * Hands the arguments after the program name to RunBvh2Spz and returns its exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "bvh2spz/BvhConversion.h"
#include "platform/StandardStreams.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunBvh2Spz(args, stdout, stderr, IsTerminal(stderr));
}
