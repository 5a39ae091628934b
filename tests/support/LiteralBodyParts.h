#pragma once
// Body-part generation as first written, the reference for the fast form.

#include "groups/BitSet.h"
#include "skeleton/SkeletonModel.h"

bool LiteralGenerateBodyParts(SkeletonModel& model, TriangleSet& problem);
