#pragma once
// Finds the triangle a ray reaches first, as a plain search over every
// triangle with IntersectRay would, but through a bounding-volume hierarchy.
//
// The plain search takes the hits in triangle order; a hit replaces the
// nearest so far when it is nearer, or equally near while the nearest so far
// is not the `preferred` triangle. Its outcome does not depend on the order:
// among the hits at the least distance, `preferred` wins if it is one of
// them, otherwise the highest index does. The hierarchy therefore only has to
// find every hit at the least distance, with the same distances IntersectRay
// gives; it skips a box only when the box lies beyond the nearest hit found
// so far, with room for rounding. Triangles that can never be the nearest
// hit (a zero normal, a plane that is not finite) are left out; those whose
// hit region is not bounded by their box (an edge IntersectRay does not test,
// slivers, other degenerate corners) are tested on every ray.

#include <vector>

#include "mesh/BitSet.h"
#include "mesh/ModelMesh.h"
#include "mesh/TrianglePlane.h"

class TriangleRayCaster {
public:
    // planes[t] for every triangle t of the mesh; only `usable` triangles are hit.
    TriangleRayCaster(const ModelMesh& mesh, const TrianglePlane* planes, const TriangleSet& usable);

    // The nearest triangle hit by the ray (direction of unit length), no
    // farther than `farthest`, or -1 when none is.
    int Nearest(const Vec3d& origin, const Vec3d& direction, int preferred, double farthest = 100000.0) const;

private:
    struct Box {
        double lo[3];
        double hi[3];
    };
    struct Node {
        Box box;
        int first;  // leaf: first entry in order_; inner: index of the left child
        int count;  // leaf: number of triangles; inner: 0
        int right;  // inner: index of the right child
    };

    int Build(int first, int count);
    static bool Enters(const Box& box, const Vec3d& origin, const Vec3d& inverse, double limit, double& entry);

    const TrianglePlane* planes_;
    std::vector<Node> nodes_;
    std::vector<int> order_;       // triangles in the hierarchy, grouped by leaf
    std::vector<Box> boxes_;       // padded box of every triangle, by triangle index
    std::vector<int> everyRay_;    // triangles tested on every ray
};
