#pragma once
// The two orientation steps of ModelMesh::Finalize, kept apart so that each
// can be checked on its own.

#include "mesh/BitSet.h"
#include "mesh/ModelMesh.h"
#include "mesh/TrianglePlane.h"

// Looks at the mesh from (+-200, 0, 0), (0, +-200, 0) and (0, 0, +-200), in this
// order. A triangle in `undecided` that is the nearest hit of the ray from the
// viewpoint to its centroid is visible: it is turned to face the viewpoint
// and leaves `undecided`. The sweep from one viewpoint is repeated while its
// last pass flipped something; once nothing is undecided the remaining
// viewpoints are skipped. `planes` holds one record per triangle, built from
// the winding before the sweep; triangles outside `usable` are never hit and
// never visible.
void OrientFromOutside(ModelMesh& mesh, const TrianglePlane* planes, const TriangleSet& usable,
                       TriangleSet& undecided);

// Spreads the orientation of decided triangles (those not in `undecided`)
// across shared edges: an undecided triangle that runs along a shared edge in
// the same direction as its decided neighbour is flipped, and either way it
// is decided and spreads further before the search around the neighbour goes
// on (depth first). Passes over all decided triangles repeat until one
// decides nothing. Uses an explicit stack, so chains of any length are safe.
void OrientByNeighbours(ModelMesh& mesh, TriangleSet& undecided);
