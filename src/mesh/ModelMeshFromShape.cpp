// Read-back of a kit shape's geometry into a mesh.

#include "kit/C3dShape.h"
#include "mesh/ModelMesh.h"

bool ModelMesh::LoadFromShape(const C3dShape& shape, const C3dFrame* reference, bool geometryOnly)
{
    const std::vector<Vector3>& source = shape.Vertices();
    if (source.size() > std::size_t(MaxMeshVertices))
        return false;
    // Count the triangles first: a polygon of n corners becomes a fan of n - 2.
    int triangles = 0;
    for (int f = 0; f < shape.FaceCount(); ++f)
        triangles += static_cast<int>(shape.FaceVertices(f).size()) - 2;
    if (triangles > MaxMeshTriangles)
        return false;

    vertexCount = static_cast<int>(source.size());
    if (geometryOnly) {
        std::copy(source.begin(), source.end(), vertices);
    } else {
        // Each vertex where it stands in the world, relative to the reference
        // frame: the shape's whole placement (turn, move and any stretch).
        C3dTransform toReference = (reference ? reference->LocalToWorld().Inverse() : C3dTransform{}) *
                                   shape.LocalToWorld();
        for (int v = 0; v < vertexCount; ++v)
            vertices[v] = toReference.ApplyToPoint(source[v]).ToFloat();
    }

    int t = 0;
    for (int f = 0; f < shape.FaceCount(); ++f) {
        auto corners = shape.FaceVertices(f);
        for (std::size_t k = 1; k + 1 < corners.size(); ++k, ++t) {
            faces[4 * t] = 3;
            faces[4 * t + 1] = corners[0];
            faces[4 * t + 2] = corners[k];
            faces[4 * t + 3] = corners[k + 1];
        }
    }
    triangleCount = t;
    faces[4 * t] = 0;
    return true;
}
