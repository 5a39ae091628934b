#pragma once
// The plain form of body-part generation, step by step, for the fast form to
// be checked against.

#include "mesh/BitSet.h"
#include "skeleton/SkeletonModel.h"

bool LiteralGenerateBodyParts(SkeletonModel& model, TriangleSet& problem);
