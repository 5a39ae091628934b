/*
 * Copies a mesh into plain points and triangles and measures its bounds and signed volume. Both
 * measures go through the triangles, so points that no triangle uses have no effect.
 */
#include "rigging/TriangleSoup.h"

#include <algorithm>
#include <cmath>

#include "mesh/ModelMesh.h"

TriangleSoup TriangleSoup::FromMesh(const ModelMesh& mesh)
{
    TriangleSoup soup;
    const int vertexCount = mesh.SafeVertexCount();
    soup.points.reserve(vertexCount);
    // Non-finite vertices are copied too, so that triangle indices still match; the triangles
    // using them are dropped below.
    for (int v = 0; v < vertexCount; ++v)
        soup.points.emplace_back(mesh.vertices[v]);
    auto finite = [&](int v) {
        const Vector3& p = mesh.vertices[v];
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    for (int t = 0; t < mesh.SafeTriangleCount(); ++t) {
        int a = 0, b = 0, c = 0;
        if (mesh.GetTriangle(t, a, b, c) && finite(a) && finite(b) && finite(c))
            soup.triangles.push_back({a, b, c});
    }
    return soup;
}

bool TriangleSoup::Bounds(Vec3d& low, Vec3d& high) const
{
    // Without triangles this returns false and leaves low and high untouched.
    bool any = false;
    for (const auto& triangle : triangles) {
        for (int v : triangle) {
            const Vec3d& p = points[v];
            if (!any) {
                low = high = p;
                any = true;
                continue;
            }
            low = MinOf(low, p);
            high = MaxOf(high, p);
        }
    }
    return any;
}

double TriangleSoup::SignedVolume() const
{
    Vec3d low, high;
    if (!Bounds(low, high))
        return 0.0;
    // Tetrahedra from a point near the mesh keep the sums small.
    const Vec3d origin = (low + high) * 0.5;
    // Each term is six times a tetrahedron's signed volume, hence the division: corners one unit
    // along each axis from origin give 1, so 1/6. Reversed winding flips the sign.
    double volume = 0;
    for (const auto& t : triangles)
        volume += Dot(points[t[0]] - origin, Cross(points[t[1]] - origin, points[t[2]] - origin));
    return volume / 6.0;
}
