#pragma once
// A frame with a visual: a polygon mesh (vertex list and faces), per-vertex
// normals, a texture and colour per face, and a render quality. Faces are
// added in the count-prefixed face-data form (n, i1, ..., in, ..., 0), so a
// ModelMesh can be handed over without conversion and read back.

#include <cstdint>
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kit/C3dFrame.h"
#include "kit/C3dTexture.h"
#include "kit/Vector3.h"
#include "kit/C3dRevision.h"

enum class C3dRenderQuality {
    Gouraud,    // solid, lit
    Wireframe,  // edges only, unlit
};

struct C3dTexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

class C3dShape : public C3dFrame {
public:
    C3dShape();  // an empty shape named "3D Shape"

    // Drops all geometry; placement, name and quality stay.
    void ResetGeometry();
    // Appends vertices and the faces of a face-data list whose indices refer
    // to these vertices, then generates normals. At most faceWords words are
    // read. False, and nothing added, when a run has fewer than 3 corners, an
    // index is out of range or the list is not ended by 0 in time.
    bool AddFaces(int vertexCount, const Vector3* vertices, const std::int32_t* faceData, std::size_t faceWords);
    // Appends another shape's vertices and faces (in its own coordinates).
    void AddShapeGeometry(const C3dShape& other);
    // Per-vertex normals: the average of the normals of the faces around it.
    void GenerateNormals();

    // Builders; each replaces the geometry. A sphere of `bands` latitude bands
    // around the local y axis; a tube or cone from one point to another, with
    // an optional cap at each end (a zero radius ends in a point).
    bool CreateSphere(double radius, int bands);
    bool CreateCone(const Vector3& from, double fromRadius, bool capFrom, const Vector3& to, double toRadius,
                    bool capTo, int sides);

    int VertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<Vector3>& Normals() const { return normals_; }
    int FaceCount() const { return static_cast<int>(faceLooks_.size()); }
    std::span<const int> FaceVertices(int face) const;
    // Unit normal (b - a) x (c - a) of the face's first three corners.
    Vec3d FaceNormal(int face) const;
    // The faces in face-data form with a normal index after every vertex
    // index: n, v1, n1, ..., vn, nn, ..., 0.
    std::vector<std::int32_t> GetFaceData() const;
    // Bounding box in the shape's own coordinates; false when it is empty.
    bool GetBox(Vector3& min, Vector3& max) const;

    // Texture coordinates, one per vertex (optional).
    void SetTexCoords(std::vector<C3dTexCoord> texCoords);
    const std::vector<C3dTexCoord>& TexCoords() const { return texCoords_; }
    // Texture coordinates per face corner, in face order (optional). When
    // there is one for every corner they take the place of the per-vertex
    // ones, so that a vertex can sit on a seam of the image.
    void SetCornerTexCoords(std::vector<C3dTexCoord> texCoords);
    const std::vector<C3dTexCoord>& CornerTexCoords() const { return cornerTexCoords_; }
    int CornerCount() const { return static_cast<int>(faceCorners_.size()); }

    // Appearance. Textures are not owned unless adopted. Setting the texture
    // the whole shape already wears changes nothing (no new revision).
    void SetTexture(const C3dTexture* texture);
    void SetFaceTextures(int firstFace, int count, const C3dTexture* texture);
    const C3dTexture* FaceTexture(int face) const { return faceLooks_[face].texture; }
    void SetColor(const C3dColor& color);
    void SetFaceColors(int firstFace, int count, const C3dColor& color);
    C3dColor FaceColor(int face) const { return faceLooks_[face].color; }
    void SetQuality(C3dRenderQuality quality);
    C3dRenderQuality Quality() const { return quality_; }
    void SetPerspectiveTexturing(bool on) { perspectiveTexturing_ = on; }
    bool PerspectiveTexturing() const { return perspectiveTexturing_; }
    // The picture a model file maps onto a face (null: none). It lies under
    // the face's texture and colour: it shows as it is where they make white;
    // elsewhere it only shades their colour by its brightness, so that a
    // highlighted face keeps the highlight's hue. Not owned unless adopted.
    void SetFaceSkins(int firstFace, int count, const C3dTexture* skin);
    const C3dTexture* FaceSkin(int face) const { return faceLooks_[face].skin; }
    // Keeps a texture alive for as long as the shape lives.
    const C3dTexture* AdoptTexture(std::unique_ptr<C3dTexture> texture);
    // Hands every adopted texture to another shape, which keeps them alive
    // from then on (a shape rebuilt in place of this one).
    void PassAdoptedTextures(C3dShape& to);
    // The adopted textures, for whoever must keep them alive beyond this
    // shape (an undo step that may build the shape again); a shape adopts
    // them back with AdoptTextures.
    const std::vector<std::shared_ptr<const C3dTexture>>& AdoptedTextures() const { return ownedTextures_; }
    void AdoptTextures(const std::vector<std::shared_ptr<const C3dTexture>>& textures);

    // Change counters for a renderer's caches.
    std::uint64_t GeometryRevision() const { return geometryRevision_; }
    std::uint64_t AppearanceRevision() const { return appearanceRevision_; }

private:
    struct FaceLook {
        const C3dTexture* texture = nullptr;
        C3dColor color;
        const C3dTexture* skin = nullptr;
    };

    void AddTriangle(int a, int b, int c, const Vec3d& inside);
    // Applies a change to the faces of a run, clipped to the shape.
    template <typename Change>
    void ForFaces(int firstFace, int count, Change change)
    {
        const long long begin = std::max(firstFace, 0);
        const long long end = count > 0 ? std::min<long long>(FaceCount(), 0LL + firstFace + count) : begin;
        for (long long f = begin; f < end; ++f)
            change(faceLooks_[f]);
        appearanceRevision_ = NextKitRevision();
    }

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<C3dTexCoord> texCoords_;
    std::vector<C3dTexCoord> cornerTexCoords_;
    std::vector<int> faceStarts_;   // offset of each face's first corner
    std::vector<int> faceCorners_;  // vertex indices of all faces
    std::vector<FaceLook> faceLooks_;
    // The texture every face wears, when SetTexture put it there and no face
    // has been added or repainted since.
    std::optional<const C3dTexture*> textureAllOver_;
    C3dRenderQuality quality_ = C3dRenderQuality::Gouraud;
    bool perspectiveTexturing_ = false;
    std::vector<std::shared_ptr<const C3dTexture>> ownedTextures_;
    std::uint64_t geometryRevision_ = NextKitRevision();
    std::uint64_t appearanceRevision_ = NextKitRevision();
};
