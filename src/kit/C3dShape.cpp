/*
 * Stores a polygon mesh in flat arrays: faceStarts_ holds each face's offset into faceCorners_,
 * and faceLooks_ runs parallel to it and gives the face count. Adding geometry shifts the incoming
 * indices by the current vertex count, regenerates the normals and draws new revision numbers. The
 * per-face setters go through ForFaces, which clips the run and draws an appearance revision,
 * while textureAllOver_ remembers a uniform texture so that repeating SetTexture costs nothing.
 */
#include "kit/C3dShape.h"

#include <algorithm>
#include <limits>
#include "kit/C3dRevision.h"

C3dShape::C3dShape()
{
    SetName("3D Shape");
}

void C3dShape::ResetGeometry()
{
    // ownedTextures_ is left alone, so textures adopted before the reset stay alive for faces
    // added later.
    vertices_.clear();
    normals_.clear();
    texCoords_.clear();
    cornerTexCoords_.clear();
    faceStarts_.clear();
    faceCorners_.clear();
    faceLooks_.clear();
    textureAllOver_.reset();
    geometryRevision_ = NextKitRevision();
    appearanceRevision_ = NextKitRevision();
}

bool C3dShape::AddFaces(int vertexCount, const Vector3* vertices, const std::int32_t* faceData,
                        std::size_t faceWords)
{
    if (vertexCount < 0 || (vertexCount > 0 && !vertices) || (faceWords > 0 && !faceData))
        return false;
    // Check the whole list before adding anything.
    std::size_t word = 0;
    std::size_t faces = 0;
    for (;;) {
        if (word >= faceWords)
            return false;
        std::int32_t count = faceData[word++];
        if (count == 0)
            break;
        // The count is compared with the words left instead of being added to word, so a huge
        // count cannot overflow. For {3, 0, 1, 2, 0} the count is 3 with 4 words left; a run that
        // uses up all the words passes here and fails at the top of the next turn, for want of the
        // closing 0.
        if (count < 3 || std::size_t(count) > faceWords - word)
            return false;
        for (std::int32_t k = 0; k < count; ++k) {
            std::int32_t index = faceData[word++];
            if (index < 0 || index >= vertexCount)
                return false;
        }
        ++faces;
    }

    // Taken before the insert, so that the new faces point at the new vertices: with 8 vertices
    // present, index 2 of the list becomes 10.
    int base = VertexCount();
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    faceStarts_.reserve(faceStarts_.size() + faces);
    // This pass has no bounds of its own; it relies on the check above having found the closing 0.
    for (word = 0;;) {
        std::int32_t count = faceData[word++];
        if (count == 0)
            break;
        faceStarts_.push_back(static_cast<int>(faceCorners_.size()));
        for (std::int32_t k = 0; k < count; ++k)
            faceCorners_.push_back(base + faceData[word++]);
        faceLooks_.push_back(FaceLook{});
    }
    // The new faces wear no texture, so the shape can no longer count as uniformly textured.
    textureAllOver_.reset();
    GenerateNormals();
    geometryRevision_ = NextKitRevision();
    appearanceRevision_ = NextKitRevision();
    return true;
}

void C3dShape::AddShapeGeometry(const C3dShape& other)
{
    int base = VertexCount();
    vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
    for (int f = 0; f < other.FaceCount(); ++f) {
        faceStarts_.push_back(static_cast<int>(faceCorners_.size()));
        for (int v : other.FaceVertices(f))
            faceCorners_.push_back(base + v);
        // The look carries plain texture pointers; ownership of adopted textures does not come
        // along, so something must keep them alive for this shape too.
        faceLooks_.push_back(other.faceLooks_[f]);
    }
    textureAllOver_.reset();
    GenerateNormals();
    geometryRevision_ = NextKitRevision();
    appearanceRevision_ = NextKitRevision();
}

std::span<const int> C3dShape::FaceVertices(int face) const
{
    std::size_t begin = faceStarts_[face];
    // A face ends where the next one starts, and the last ends with the corner list: with starts
    // {0, 3} and 7 corners, face 1 covers corners 3 to 6.
    std::size_t end = face + 1 < FaceCount() ? std::size_t(faceStarts_[face + 1]) : faceCorners_.size();
    return std::span<const int>(faceCorners_.data() + begin, end - begin);
}

Vec3d C3dShape::FaceNormal(int face) const
{
    auto corners = FaceVertices(face);
    Vec3d a = vertices_[corners[0]], b = vertices_[corners[1]], c = vertices_[corners[2]];
    return Normalize(Cross(b - a, c - a));
}

void C3dShape::GenerateNormals()
{
    std::vector<Vec3d> sums(vertices_.size());
    for (int f = 0; f < FaceCount(); ++f) {
        auto corners = FaceVertices(f);
        Vec3d a = vertices_[corners[0]], b = vertices_[corners[1]], c = vertices_[corners[2]];
        // Left unnormalised on purpose of weighting: its length is twice the area of the triangle
        // of the first three corners, so larger triangles pull the vertex normal more.
        Vec3d n = Cross(b - a, c - a);
        for (int v : corners)
            sums[v] += n;
    }
    normals_.resize(vertices_.size());
    for (std::size_t v = 0; v < sums.size(); ++v)
        normals_[v] = Normalize(sums[v]).ToFloat();
}

std::vector<std::int32_t> C3dShape::GetFaceData() const
{
    std::vector<std::int32_t> words;
    // Two words per corner, a count per face and the closing 0: a single triangle takes 3 * 2 + 1
    // + 1 = 8.
    words.reserve(faceCorners_.size() * 2 + faceStarts_.size() + 1);
    for (int f = 0; f < FaceCount(); ++f) {
        auto corners = FaceVertices(f);
        words.push_back(static_cast<std::int32_t>(corners.size()));
        for (int v : corners) {
            words.push_back(v);
            words.push_back(v);  // one normal per vertex, same index
        }
    }
    words.push_back(0);
    return words;
}

bool C3dShape::GetBox(Vector3& min, Vector3& max) const
{
    if (vertices_.empty()) {
        min = max = Vector3{};
        return false;
    }
    // Starting from a real vertex and not from zero keeps the origin out of a box that lies away
    // from it.
    min = max = vertices_.front();
    for (const Vector3& v : vertices_) {
        min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
        max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
    }
    return true;
}

void C3dShape::SetTexCoords(std::vector<C3dTexCoord> texCoords)
{
    texCoords_ = std::move(texCoords);
    geometryRevision_ = NextKitRevision();
}

void C3dShape::SetCornerTexCoords(std::vector<C3dTexCoord> texCoords)
{
    cornerTexCoords_ = std::move(texCoords);
    geometryRevision_ = NextKitRevision();
}

void C3dShape::SetTexture(const C3dTexture* texture)
{
    // The skeleton's shapes are repainted in their own colour at every pose.
    if (textureAllOver_ == texture)
        return;
    // SetFaceTextures clears textureAllOver_, so the mark must be set after it. An empty mark
    // equals no texture, not even null, so a first SetTexture(nullptr) still gets here.
    SetFaceTextures(0, FaceCount(), texture);
    textureAllOver_ = texture;
}

void C3dShape::SetFaceTextures(int firstFace, int count, const C3dTexture* texture)
{
    ForFaces(firstFace, count, [texture](FaceLook& look) { look.texture = texture; });
    textureAllOver_.reset();
}

void C3dShape::SetFaceSkins(int firstFace, int count, const C3dTexture* skin)
{
    // textureAllOver_ stays as it is, since it tracks the texture and not the skin.
    ForFaces(firstFace, count, [skin](FaceLook& look) { look.skin = skin; });
}

void C3dShape::SetColor(const C3dColor& color)
{
    SetFaceColors(0, FaceCount(), color);
}

void C3dShape::SetFaceColors(int firstFace, int count, const C3dColor& color)
{
    ForFaces(firstFace, count, [color](FaceLook& look) { look.color = color; });
}

void C3dShape::SetQuality(C3dRenderQuality quality)
{
    quality_ = quality;
    appearanceRevision_ = NextKitRevision();
}

const C3dTexture* C3dShape::AdoptTexture(std::unique_ptr<C3dTexture> texture)
{
    ownedTextures_.push_back(std::move(texture));
    // The texture itself does not move when the vector grows, so the returned pointer holds as
    // long as the texture is kept.
    return ownedTextures_.back().get();
}

void C3dShape::AdoptTextures(const std::vector<std::shared_ptr<const C3dTexture>>& textures)
{
    ownedTextures_.insert(ownedTextures_.end(), textures.begin(), textures.end());
}

void C3dShape::PassAdoptedTextures(C3dShape& to)
{
    // Without this check the loop would append to the vector it is walking, and the clear would
    // then drop the textures.
    if (&to == this)
        return;
    for (auto& texture : ownedTextures_)
        to.ownedTextures_.push_back(std::move(texture));
    ownedTextures_.clear();
}
