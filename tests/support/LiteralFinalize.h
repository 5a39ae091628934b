#pragma once
// Finalize as first written: every undecided triangle's ray tested against
// every triangle, every vertex search a scan of the face list. Kept as the
// reference the fast form must agree with, result for result.

#include "groups/BitSet.h"
#include "mesh/ModelMesh.h"
#include "mesh/TrianglePlane.h"

void LiteralOrientFromOutside(ModelMesh& mesh, const TrianglePlane* planes, const TriangleSet& usable,
                              TriangleSet& undecided);
void LiteralOrientByNeighbours(ModelMesh& mesh, TriangleSet& undecided);
void LiteralFinalize(ModelMesh& mesh);
