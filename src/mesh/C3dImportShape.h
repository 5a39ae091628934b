#pragma once
// The system's own shape: a kit shape that is built from a ModelMesh (one face
// per triangle, in mesh order, so faces can be painted by triangle index) and
// read back into one, and that imports model files into a mesh.

#include <optional>
#include <string>

#include "kit/C3dShape.h"

class FrameHost;
class ModelMesh;

class C3dImportShape : public C3dShape {
public:
    // Imports a model file into `mesh` and rebuilds this shape from it. With
    // an empty file name the user is asked for one (Open dialog). The reader
    // is chosen by the file's extension; .md2 and .fm files first offer their
    // frame names for the user to pick one. The shape is then named
    // "File object: " + fileName. Answers the imported file's name, or no
    // value on any failure (LastFailureReason says why).
    std::optional<std::string> Load(ModelMesh& mesh, const std::string& fileName, FrameHost& host);
    // The file name of the last import (chosen or given), kept until the next.
    static const std::string& LastFileName();
    // Why the last Load failed; empty after a success or a cancelled dialog.
    static const std::string& LastFailureReason();

    // Loads an image file into a new texture that this shape keeps. Null when
    // the file is not a regular file, cannot be read as an image or is more
    // than 4096 pixels wide or high. Used for the textures of DirectX files.
    const C3dTexture* OnLoadTexture(const std::string& textureName);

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
