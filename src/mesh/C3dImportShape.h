#pragma once
// The system's own shape: a kit shape that is built from a ModelMesh (one face
// per triangle, in mesh order, so faces can be painted by triangle index) and
// read back into one. Importing model files is added with the readers.

#include <string>

#include "kit/C3dShape.h"

class ModelMesh;

class C3dImportShape : public C3dShape {
public:
    // Rebuilds the geometry from the mesh's vertices and faces (normals
    // generated) and names the shape. False, leaving the shape empty, when
    // the mesh's face list is not valid for its vertices.
    bool SetFromMesh(const ModelMesh& mesh, const std::string& name);
    // The mesh's LoadFromShape on this shape.
    bool ReadIntoMesh(ModelMesh& mesh, const C3dFrame* reference, bool geometryOnly) const;
    // Gouraud-shaded and lit, or unlit wireframe.
    void SetSolid() { SetQuality(C3dRenderQuality::Gouraud); }
    void SetWireframe() { SetQuality(C3dRenderQuality::Wireframe); }
};
