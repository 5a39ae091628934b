#include "groups/MeshAdjacency.h"

namespace {

// Distance below which a corner counts as lying on the plane.
constexpr double kOnPlaneTolerance = 0.000001;

// -1 behind the plane, 0 on it, +1 in front.
int SideOf(const Vec3d& normal, const Vec3d& point, const Vector3& corner)
{
    double d = Dot(normal, Vec3d(corner) - point);
    if (d > -kOnPlaneTolerance && d < kOnPlaneTolerance)
        return 0;
    return d < 0.0 ? -1 : 1;
}

}  // namespace

int FloodFill(const ModelMesh& mesh, TriangleSet& result, const TriangleSet& allowed, int seedVertex)
{
    result.Clear();
    VertexSet frontier;
    frontier.SetRange(seedVertex, 1);
    // A vertex whose triangles have all been looked at gives nothing more.
    VertexSet searched;
    int added = 0;
    bool grew = true;
    while (grew) {
        grew = false;
        for (int v = frontier.FindSetRun(0, 1); v >= 0; v = frontier.FindSetRun(v + 1, 1)) {
            if (searched.Test(v))
                continue;
            searched.SetRange(v, 1);
            int cursor = -1;
            while (mesh.FindTriangleWithVertex(cursor, v)) {
                int u = cursor;
                if (!allowed.Test(u) || result.Test(u))
                    continue;
                result.SetRange(u, 1);
                for (int k = 1; k <= 3; ++k)
                    frontier.SetRange(mesh.faces[4 * u + k], 1);
                ++added;
                grew = true;
            }
        }
    }
    return added;
}

int Neighbours(const ModelMesh& mesh, int t, int* out, int capacity)
{
    if (t < 0 || t >= mesh.SafeTriangleCount())
        return 0;
    const std::int32_t* f = mesh.faces + 4 * t;
    const int corners[3] = {f[1], f[2], f[3]};
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        int cursor = -1;
        while (mesh.FindEdge(cursor, corners[k], corners[(k + 1) % 3])) {
            int u = cursor / 3;
            if (u == t)
                continue;
            if (out == nullptr) {
                ++count;
                continue;
            }
            if (count >= capacity)
                return count;
            out[count++] = u;
        }
    }
    return count;
}

void SplitByPlane(const ModelMesh& mesh, const TriangleSet& source, const Vector3& normal, const Vector3& point,
                  TriangleSet& positive, TriangleSet& negative, TriangleSet& onPlane)
{
    const Vec3d n(normal);
    const Vec3d p(point);
    for (int t = source.FindSetRun(0, 1); t >= 0; t = source.FindSetRun(t + 1, 1)) {
        int corners[3];
        if (!mesh.GetTriangle(t, corners[0], corners[1], corners[2]))
            continue;
        bool front = false;
        bool behind = false;
        for (int corner : corners) {
            int side = SideOf(n, p, mesh.vertices[corner]);
            front = front || side > 0;
            behind = behind || side < 0;
        }
        if (front && !behind)
            positive.SetRange(t, 1);
        else if (behind && !front)
            negative.SetRange(t, 1);
        else
            onPlane.SetRange(t, 1);
    }
}
