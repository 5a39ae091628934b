#pragma once
// The model file readers of the import. Each fills a ModelMesh from one file
// and answers 0 on success or -1 on failure; none shows a message. When a
// reader fails and `reason` is given, it receives a short explanation for the
// status line and the log ("more than 2048 triangles", "face uses vertex 5001
// of 342", ...).
//
// Every reader treats its file as untrusted: counts, offsets, sizes and
// indices are checked against the file and the mesh capacities before use.
//
// Readers of formats that name texture images fill `textures`, when given,
// with the image each triangle wears as the file names it. What they find
// there never fails a read and never changes the mesh.

#include <string>
#include <vector>

class C3dImportShape;
class ModelMesh;
struct ModelTextures;

// Wavefront OBJ: "v", "vt", "f" and "g" lines; then Finalize. Faces without a
// "g" line go to the group "default". Textures: the "map_Kd" image of each
// triangle's material ("usemtl"), from the libraries "mtllib" names.
int ReadObjFile(ModelMesh& mesh, const std::string& path, std::string* reason = nullptr,
                ModelTextures* textures = nullptr);

// AutoCAD files are not read: the mesh becomes a fixed cube of edge 20 round
// the origin (8 vertices, 12 triangles), then Finalize. Always 0.
int BuildPlaceholderCube(ModelMesh& mesh, const std::string& path);

// 3D Studio: every object becomes a triangle group; vertices, faces and
// texture maps of all objects are concatenated; then Finalize. Textures: the
// texture map file of the material each face list gives a triangle.
int Read3dsFile(ModelMesh& mesh, const std::string& path, std::string* reason = nullptr,
                ModelTextures* textures = nullptr);

// Quake 2 MD2. The lister clears `names` and appends every frame name in file
// order; it answers the number of frames or -1. The reader takes the frame of
// that name (the first frame when frameName is null), with one group "mesh"
// holding every triangle, then Finalize; on failure the mesh is left empty.
// Textures: the first skin name on every triangle, coordinates in pixels of
// the skin size the header gives.
int ListMd2Frames(const std::string& path, std::vector<std::string>& names, std::string* reason = nullptr);
int ReadMd2Frame(ModelMesh& mesh, const std::string& path, const std::string* frameName,
                 std::string* reason = nullptr, ModelTextures* textures = nullptr);

// FlexModel: the frames can be listed, but no frame is ever imported, so
// ReadFlexFrame always answers -1 and leaves the mesh alone.
int ListFlexFrames(const std::string& path, std::vector<std::string>& names, std::string* reason = nullptr);
int ReadFlexFrame(ModelMesh& mesh, const std::string& path, const std::string* frameName,
                  std::string* reason = nullptr);

// DirectX: the first mesh of the file becomes the shape's geometry (polygons
// triangulated), with its texture coordinates and, as the skins of their
// faces, the texture images its materials name (the shape's
// ApplyTextureRuns; an image that does not load is left out). The shape's
// earlier geometry is dropped.
int ReadDirectXFile(C3dImportShape& shape, const std::string& path, std::string* reason = nullptr);
