#include "flexformat/FlexVertexNormals.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "flexformat/FlexNormals.h"

namespace {

// Two doubles side by side. The division and square root units take both
// lanes at once, and each lane's result is the one it would have alone.
using Double2 = double __attribute__((vector_size(16)));

Double2 SquareRoot(Double2 v)
{
#if defined(__SSE2__)
    return _mm_sqrt_pd(v);
#else
    return Double2{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

struct Normals2 {
    Double2 x;
    Double2 y;
    Double2 z;
};

// The unit normals (P[c] - P[a]) x (P[b] - P[a]) of two triangles, one in
// each lane; a normal of length 0 stays as it is.
Normals2 FaceNormals(std::span<const FlexVec3> positions, const int (&first)[3], const int (&second)[3])
{
    auto corner = [&](const int (&corners)[3], int k) -> const FlexVec3& {
        return positions[static_cast<std::size_t>(corners[k])];
    };
    const FlexVec3 &a0 = corner(first, 0), &b0 = corner(first, 1), &c0 = corner(first, 2);
    const FlexVec3 &a1 = corner(second, 0), &b1 = corner(second, 1), &c1 = corner(second, 2);
    const Double2 ax{a0.x, a1.x}, ay{a0.y, a1.y}, az{a0.z, a1.z};
    const Double2 ux = Double2{c0.x, c1.x} - ax, uy = Double2{c0.y, c1.y} - ay, uz = Double2{c0.z, c1.z} - az;
    const Double2 vx = Double2{b0.x, b1.x} - ax, vy = Double2{b0.y, b1.y} - ay, vz = Double2{b0.z, b1.z} - az;
    const Double2 nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const Double2 length = SquareRoot(nx * nx + ny * ny + nz * nz);
    const auto flat = length == 0.0;
    return {flat ? nx : nx / length, flat ? ny : ny / length, flat ? nz : nz / length};
}

// Each used vertex's sum of the face normals around it, in ascending
// triangle order; the three coordinates are added side by side, each as it
// would be alone. One whose face normals cancel keeps its zero sum and is
// matched like any other vector. Made for processors with AVX, which add
// the three at once, and for any other.
__attribute__((target_clones("avx", "default"))) void SumAround(std::span<const FaceNormal> faces,
                                                                 std::span<const int> aroundStart,
                                                                 std::span<const int> around,
                                                                 std::span<FlexDirection> sums)
{
    for (std::size_t k = 0; k < sums.size(); ++k) {
        FaceNormal sum{};
        for (int at = aroundStart[k]; at < aroundStart[k + 1]; ++at)
            sum += faces[static_cast<std::size_t>(around[static_cast<std::size_t>(at)])];
        sums[k] = {sum[0], sum[1], sum[2]};
    }
}

}  // namespace

FlexVertexNormals::FlexVertexNormals(std::size_t vertexCount, std::span<const FlexTriangle> triangles)
    : vertexCount_(vertexCount), indices_(vertexCount)
{
    std::vector<std::vector<int>> around(vertexCount);
    for (const FlexTriangle& triangle : triangles) {
        const int a = triangle.vertex[0], b = triangle.vertex[1], c = triangle.vertex[2];
        bool inside = true;
        for (int corner : {a, b, c})
            inside = inside && corner >= 0 && static_cast<std::size_t>(corner) < vertexCount;
        if (!inside)
            continue;
        // A triangle that repeats a corner counts once for that vertex.
        const int t = static_cast<int>(triangles_.size());
        triangles_.push_back({{a, b, c}});
        around[static_cast<std::size_t>(a)].push_back(t);
        if (b != a)
            around[static_cast<std::size_t>(b)].push_back(t);
        if (c != a && c != b)
            around[static_cast<std::size_t>(c)].push_back(t);
    }
    aroundStart_.push_back(0);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (around[v].empty())
            continue;
        usedVertices_.push_back(static_cast<int>(v));
        around_.insert(around_.end(), around[v].begin(), around[v].end());
        aroundStart_.push_back(static_cast<int>(around_.size()));
    }
    // Room for a second lane past an odd last triangle.
    const std::size_t lanes = triangles_.size() + 1;
    faces_.resize(lanes);
    usedSums_.resize(usedVertices_.size());
    usedIndices_.resize(usedVertices_.size());
}

std::span<const std::uint8_t> FlexVertexNormals::Compute(std::span<const FlexVec3> positions)
{
    if (positions.size() != vertexCount_)
        return {};
    // Two triangles at a time (the last one alone takes both lanes).
    for (std::size_t t = 0; t < triangles_.size(); t += 2) {
        const Triangle& first = triangles_[t];
        const Triangle& second = triangles_[std::min(t + 1, triangles_.size() - 1)];
        const Normals2 faces = FaceNormals(positions, first.corner, second.corner);
        for (std::size_t lane = 0; lane < 2; ++lane)
            faces_[t + lane] = FaceNormal{faces.x[lane], faces.y[lane], faces.z[lane], 0.0};
    }
    SumAround(faces_, aroundStart_, around_, usedSums_);
    NearestNormalIndicesOfDirections(usedSums_, usedIndices_);
    std::fill(indices_.begin(), indices_.end(), std::uint8_t{0});
    for (std::size_t k = 0; k < usedVertices_.size(); ++k)
        indices_[static_cast<std::size_t>(usedVertices_[k])] = usedIndices_[k];
    return indices_;
}

std::vector<std::uint8_t> ComputeNormalIndices(std::span<const FlexVec3> positions,
                                               std::span<const FlexTriangle> triangles)
{
    FlexVertexNormals normals(positions.size(), triangles);
    std::span<const std::uint8_t> indices = normals.Compute(positions);
    return {indices.begin(), indices.end()};
}
