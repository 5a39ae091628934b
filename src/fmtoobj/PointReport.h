#pragma once
// The /x report: the chosen frame's reference points and skeleton cluster
// positions, decoded into model space, with arm lengths and the angle between
// the arms.

#include <cstdio>

#include "flexformat/FlexChunkWalk.h"

// Prints the 7 references when the file has a "references" chunk, then the 3
// skeleton clusters when its "skeleton" chunk has positions; each part
// appears on its own whether or not the other does.
void PrintPointReport(std::FILE* console, const FlexModelView& model);
