#pragma once
// The system's own shape: a kit shape that is built from a ModelMesh (one face
// per triangle, in mesh order, so faces can be painted by triangle index) and
// read back into one, and that imports model files into a mesh.

#include <optional>
#include <string>
#include <vector>

#include "kit/C3dShape.h"

class FrameHost;
class ModelMesh;
struct ModelTextures;
struct TextureRun;

class C3dImportShape : public C3dShape {
public:
    // Imports a model file into `mesh` and rebuilds this shape from it. With
    // an empty file name the user is asked for one (Open dialog). The reader
    // is chosen by the file's extension; .md2 and .fm files first offer their
    // frame names for the user to pick one. The shape is then named
    // "File object: " + fileName. Answers the imported file's name, or no
    // value on any failure (LastFailureReason says why).
    //
    // The texture images the file names are shown on the faces that wear
    // them (ApplyTextureRuns); an MD2 whose skin is not found wears the image
    // beside it that has the model's own name. Images that are missing or
    // unreadable leave their faces plain and make one status line.
    std::optional<std::string> Load(ModelMesh& mesh, const std::string& fileName, FrameHost& host);
    // The file name of the last import (chosen or given), kept until the next.
    static const std::string& LastFileName();
    // Why the last Load failed; empty after a success or a cancelled dialog.
    static const std::string& LastFailureReason();

    // Loads an image file into a new texture that this shape keeps. Null when
    // the file is not a regular file, cannot be read as an image or is more
    // than 4096 pixels wide or high. Used for the textures of DirectX files.
    const C3dTexture* OnLoadTexture(const std::string& textureName);

    // Puts the image each run names on the run's faces as their skin. A name
    // is looked for from the model file at `modelPath` (FindReferencedFiles,
    // other image extensions included) and loaded once, by OnLoadTexture.
    // With `noteMissing`, names that give no image are added to
    // TexturesNotFound. Answers how many faces got a skin.
    int ApplyTextureRuns(const std::string& modelPath, const std::vector<TextureRun>& runs, bool noteMissing = true);
    // Sets the corner texture coordinates from the mesh's texture triangles
    // (face t is triangle t), mapped into the images as `textures` says. An
    // index outside the mesh's texture coordinates gives (0, 0).
    void SetCornerTexCoordsFromMesh(const ModelMesh& mesh, const ModelTextures& textures);
    // Takes over the skins, texture coordinates and adopted images of the
    // shape this one was rebuilt from, face by face; a corner keeps the
    // coordinates of the same vertex in the old face, so reversed windings
    // keep the picture in place. False, taking nothing but the images, when
    // the face counts differ.
    bool KeepTexturesOf(C3dImportShape& old);
    // The texture names of the last Load that gave no image.
    const std::vector<std::string>& TexturesNotFound() const { return texturesNotFound_; }

    // Rebuilds the geometry from the mesh's vertices and faces (normals
    // generated) and names the shape. False, leaving the shape empty, when
    // the mesh's face list is not valid for its vertices.
    bool SetFromMesh(const ModelMesh& mesh, const std::string& name);
    // The mesh's LoadFromShape on this shape.
    bool ReadIntoMesh(ModelMesh& mesh, const C3dFrame* reference, bool geometryOnly) const;
    // Gouraud-shaded and lit, or unlit wireframe.
    void SetSolid() { SetQuality(C3dRenderQuality::Gouraud); }
    void SetWireframe() { SetQuality(C3dRenderQuality::Wireframe); }

private:
    // The images the file at `path` names, on the shape just built from the
    // mesh, with the coordinates that map them.
    void ShowFileTextures(const ModelMesh& mesh, const ModelTextures& textures, const std::string& path,
                          bool quake2);

    std::vector<std::string> texturesNotFound_;
};
