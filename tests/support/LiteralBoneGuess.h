#pragma once
// The plain form of Guess Bindings, step by step: the initial guess of a
// bone, the search for a triangle a bone may claim, and the whole command.
// The fast form must agree with it binding for binding.

#include "mesh/BitSet.h"
#include "skeleton/SkeletonModel.h"

bool LiteralInitialBoneGuess(SkeletonModel& model, TriangleSet& out, const TriangleSet& pool, int b);
int LiteralClaimableTriangle(const SkeletonModel& model, int b, const TriangleSet& assigned, const TriangleSet& pool);
void LiteralGuessBindings(SkeletonModel& model, const TriangleSet& selection);
