#pragma once
// The plain form of ModelMesh::Finalize, step by step: every ray is tested
// against every triangle, every search for the triangles around a vertex
// walks the face list, and the spread across shared edges recurses. The
// fast Finalize must agree with it result for result.

#include "mesh/BitSet.h"
#include "mesh/ModelMesh.h"
#include "mesh/TrianglePlane.h"

// The sweeps from the six viewpoints; `planes` and `usable` as Finalize
// builds them before the first sweep.
void LiteralOrientFromOutside(ModelMesh& mesh, const TrianglePlane* planes, const TriangleSet& usable,
                              TriangleSet& undecided);
// The spread from decided triangles to their undecided edge neighbours.
void LiteralOrientByNeighbours(ModelMesh& mesh, TriangleSet& undecided);
void LiteralFinalize(ModelMesh& mesh);
