/*
 * Hands the command line to RunFmToObj and returns its result.
 */
#include <cstdio>

#include "fmtoobj/FmToObj.h"

int main(int argc, char** argv)
{
    return RunFmToObj(argc, argv, stdout);
}
