#include "mesh/TriangleRayCaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kLeafSize = 4;
// Hit points stay within this fraction of a triangle's size (plus an absolute
// margin) of its corners; far more than the rounding of IntersectRay.
constexpr double kRelativePad = 1e-3;
constexpr double kAbsolutePad = 1e-5;
// Below this ratio of twice the area to the longest edge squared a triangle
// counts as a sliver: its edge planes meet at angles too flat to trust the box.
constexpr double kSliverRatio = 0.01;

bool Finite(const Vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// True when IntersectRay tests all three edges of the triangle: the centroid
// lies strictly inside each edge plane, as IntersectRay compares them.
bool AllEdgesTested(const TrianglePlane& plane)
{
    const Vec3d centroid(plane.centroid);
    for (int i = 0; i < 3; ++i)
        if (Dot(Vec3d(plane.edgeNormals[i]), centroid) == plane.edgeDistances[i])
            return false;
    return true;
}

// True when IntersectRay can never make the triangle the nearest hit: a zero
// normal meets no ray, and a plane whose distance is not finite (a corner
// that is not finite, or so far out that the plane overflows) puts every hit
// at a distance that is infinite or not a number, which is never below the
// search limit. Hostile files are full of such triangles; testing them on
// every ray only costs time.
bool NeverNearest(const TrianglePlane& plane)
{
    const Vec3d normal(plane.normal);
    return !std::isfinite(plane.planeDistance) || (normal.x == 0.0 && normal.y == 0.0 && normal.z == 0.0);
}

}  // namespace

TriangleRayCaster::TriangleRayCaster(const ModelMesh& mesh, const TrianglePlane* planes, const TriangleSet& usable)
    : planes_(planes)
{
    const int count = mesh.SafeTriangleCount();
    boxes_.resize(count);
    for (int t = 0; t < count; ++t) {
        int a = 0, b = 0, c = 0;
        if (!usable.Test(t) || !mesh.GetTriangle(t, a, b, c) || NeverNearest(planes[t]))
            continue;
        const Vec3d p[3] = {mesh.vertices[a], mesh.vertices[b], mesh.vertices[c]};
        double longest = std::max({Length(p[1] - p[0]), Length(p[2] - p[1]), Length(p[0] - p[2])});
        double doubleArea = Length(Cross(p[1] - p[0], p[2] - p[0]));
        bool bounded = Finite(p[0]) && Finite(p[1]) && Finite(p[2]) && longest > 0.0 &&
                       doubleArea >= kSliverRatio * longest * longest && AllEdgesTested(planes[t]);
        if (!bounded) {
            everyRay_.push_back(t);
            continue;
        }
        Box& box = boxes_[t];
        double magnitude = 0.0;
        for (int k = 0; k < 3; ++k) {
            double lo = std::min({p[0].Axis(k), p[1].Axis(k), p[2].Axis(k)});
            double hi = std::max({p[0].Axis(k), p[1].Axis(k), p[2].Axis(k)});
            box.lo[k] = lo;
            box.hi[k] = hi;
            magnitude = std::max({magnitude, std::abs(lo), std::abs(hi)});
        }
        double pad = kRelativePad * longest + kAbsolutePad * (1.0 + magnitude);
        for (int k = 0; k < 3; ++k) {
            box.lo[k] -= pad;
            box.hi[k] += pad;
        }
        order_.push_back(t);
    }
    if (!order_.empty()) {
        nodes_.reserve(4 * order_.size() / kLeafSize + 2);
        Build(0, static_cast<int>(order_.size()));
    }
}

int TriangleRayCaster::Build(int first, int count)
{
    Box bounds{{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                std::numeric_limits<double>::max()},
               {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
                std::numeric_limits<double>::lowest()}};
    for (int i = first; i < first + count; ++i) {
        const Box& box = boxes_[order_[i]];
        for (int k = 0; k < 3; ++k) {
            bounds.lo[k] = std::min(bounds.lo[k], box.lo[k]);
            bounds.hi[k] = std::max(bounds.hi[k], box.hi[k]);
        }
    }
    int index = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{bounds, first, count, -1});
    if (count <= kLeafSize)
        return index;

    // Split at the median of the box centres along the widest axis.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (bounds.hi[k] - bounds.lo[k] > bounds.hi[axis] - bounds.lo[axis])
            axis = k;
    int half = count / 2;
    auto centre = [&](int t) { return boxes_[t].lo[axis] + boxes_[t].hi[axis]; };
    std::nth_element(order_.begin() + first, order_.begin() + first + half, order_.begin() + first + count,
                     [&](int x, int y) { return centre(x) < centre(y) || (centre(x) == centre(y) && x < y); });
    int left = Build(first, half);
    int right = Build(first + half, count - half);
    nodes_[index].first = left;
    nodes_[index].count = 0;
    nodes_[index].right = right;
    return index;
}

bool TriangleRayCaster::Enters(const Box& box, const Vec3d& origin, const Vec3d& inverse, double limit,
                               double& entry)
{
    double near = 0.0, far = limit;
    for (int k = 0; k < 3; ++k) {
        double o = origin.Axis(k), inv = inverse.Axis(k);
        if (std::isinf(inv)) {
            // Parallel to this slab: inside it or never.
            if (o < box.lo[k] || o > box.hi[k])
                return false;
            continue;
        }
        double t0 = (box.lo[k] - o) * inv, t1 = (box.hi[k] - o) * inv;
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return false;
    }
    entry = near;
    return true;
}

int TriangleRayCaster::Nearest(const Vec3d& origin, const Vec3d& direction, int preferred, double farthest) const
{
    double best = farthest;
    int winner = -1;
    bool preferredWins = false;
    auto consider = [&](int t) {
        Vec3d hit;
        if (!ModelMesh::IntersectRay(planes_[t], origin, direction, hit))
            return;
        double distance = Length(hit - origin);
        if (distance < best) {
            best = distance;
            winner = t;
            preferredWins = t == preferred;
        } else if (distance == best && !preferredWins) {
            if (t == preferred) {
                winner = t;
                preferredWins = true;
            } else {
                winner = std::max(winner, t);
            }
        }
    };

    for (int t : everyRay_)
        consider(t);
    if (nodes_.empty())
        return winner;

    const Vec3d inverse(1.0 / direction.x, 1.0 / direction.y, 1.0 / direction.z);
    // Boxes are entered up to the best distance plus a margin: a hit at
    // exactly the best distance must still be found for the tie rule.
    auto limit = [&] { return best + kAbsolutePad * (1.0 + best); };
    int stack[64];
    int depth = 0;
    double entry = 0.0;
    if (!Enters(nodes_[0].box, origin, inverse, limit(), entry))
        return winner;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& node = nodes_[stack[--depth]];
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i)
                consider(order_[i]);
            continue;
        }
        double leftEntry = 0.0, rightEntry = 0.0;
        int children[2] = {node.first, node.right};
        bool enters[2] = {Enters(nodes_[children[0]].box, origin, inverse, limit(), leftEntry),
                          Enters(nodes_[children[1]].box, origin, inverse, limit(), rightEntry)};
        // Push the farther child first so the nearer one is searched first.
        bool leftFirst = leftEntry <= rightEntry;
        int order[2] = {leftFirst ? 1 : 0, leftFirst ? 0 : 1};
        for (int k : order)
            if (enters[k])
                stack[depth++] = children[k];
    }
    return winner;
}
