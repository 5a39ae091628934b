#pragma once
// Guess Bindings as first written, the reference for the fast form.

#include "groups/BitSet.h"
#include "skeleton/SkeletonModel.h"

bool LiteralInitialBoneGuess(SkeletonModel& model, TriangleSet& out, const TriangleSet& pool, int b);
int LiteralClaimableTriangle(const SkeletonModel& model, int b, const TriangleSet& assigned, const TriangleSet& pool);
void LiteralGuessBindings(SkeletonModel& model, const TriangleSet& selection);
