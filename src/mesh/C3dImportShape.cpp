/*
 * Passes geometry between a ModelMesh and the shape, building through AddFaces and reading back
 * through the mesh's own LoadFromShape.
 */
#include "mesh/C3dImportShape.h"

#include "mesh/ModelMesh.h"

bool C3dImportShape::SetFromMesh(const ModelMesh& mesh, const std::string& name)
{
    ResetGeometry();
    SetName(name);
    int vertexCount = mesh.SafeVertexCount();
    // Four words per triangle and one more: 12 triangles give 49.
    std::size_t faceWords = 4 * std::size_t(mesh.SafeTriangleCount()) + 1;
    bool built = AddFaces(vertexCount, mesh.vertices, mesh.faces, faceWords);
    SetPerspectiveTexturing(true);
    return built;
}

bool C3dImportShape::ReadIntoMesh(ModelMesh& mesh, const C3dFrame* reference, bool geometryOnly) const
{
    return mesh.LoadFromShape(*this, reference, geometryOnly);
}
