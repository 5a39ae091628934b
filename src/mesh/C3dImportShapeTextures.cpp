// The pictures an imported model wears: the images its file names put on
// their faces as skins, the coordinates that map them, and keeping both when
// the shape is rebuilt.

#include <algorithm>
#include <map>
#include <span>

#include "mesh/C3dImportShape.h"
#include "mesh/ModelMesh.h"
#include "mesh/ModelTextures.h"
#include "mesh/ReferencedFiles.h"

// Dresses a shape's faces in the images a model names, works out the coordinates that place them,
// and carries both over from an older shape. Runs are applied first; the result sums the faces
// covered run by run, and zero tells the caller there is nothing to map. Corner coordinates are
// held in one flat list in face order, an order KeepTexturesOf relies on to find a face's old
// entries.
int C3dImportShape::ApplyTextureRuns(const std::string& modelPath, const std::vector<TextureRun>& runs,
                                     bool noteMissing)
{
    // A failed search stays here as null, so a name shared by ten runs is looked for, and noted as
    // missing, once.
    std::map<std::string, const C3dTexture*> loaded;
    int skinned = 0;
    for (const TextureRun& run : runs) {
        auto [entry, added] = loaded.try_emplace(run.texture, nullptr);
        if (added) {
            for (const std::string& candidate : FindReferencedFiles(modelPath, run.texture, true)) {
                entry->second = OnLoadTexture(candidate);
                if (entry->second != nullptr)
                    break;
            }
            if (entry->second == nullptr && noteMissing)
                texturesNotFound_.push_back(run.texture);
        }
        if (entry->second == nullptr || run.faceCount <= 0 || run.firstFace < 0 || run.firstFace >= FaceCount())
            continue;
        // A run reaching past the last face is cut: with 12 faces, first 10 and count 5 give 2.
        const int count = std::min(run.faceCount, FaceCount() - run.firstFace);
        SetFaceSkins(run.firstFace, count, entry->second);
        skinned += count;
    }
    return skinned;
}

void C3dImportShape::SetCornerTexCoordsFromMesh(const ModelMesh& mesh, const ModelTextures& textures)
{
    const int triangles = std::min(mesh.SafeTriangleCount(), FaceCount());
    const int texCoordCount = std::clamp(mesh.texCoordCount, 0, MaxMeshTexCoords);
    std::vector<C3dTexCoord> corners;
    corners.reserve(std::size_t(triangles) * 3);
    for (int t = 0; t < triangles; ++t) {
        for (int k = 1; k <= 3; ++k) {
            const int index = mesh.texFaces[4 * t + k];
            if (index < 0 || index >= texCoordCount) {
                // The placeholder keeps three entries per triangle, so later corners stay in step.
                corners.push_back({});
                continue;
            }
            const TexCoord& tc = mesh.texCoords[index];
            // A positive span scales the value down: 64 with a span of 256 gives 0.25.
            const float u = textures.uSpan > 0.0f ? tc.u / textures.uSpan : tc.u;
            const float v = textures.vSpan > 0.0f ? tc.v / textures.vSpan : tc.v;
            corners.push_back({u, textures.vFromBottom ? 1.0f - v : v});
        }
    }
    SetCornerTexCoords(std::move(corners));
}

bool C3dImportShape::KeepTexturesOf(C3dImportShape& old)
{
    // Done ahead of the face count test, so it happens even when the result is false.
    old.PassAdoptedTextures(*this);
    if (old.FaceCount() != FaceCount())
        return false;
    for (int f = 0; f < FaceCount(); ++f) {
        if (old.FaceSkin(f) != nullptr)
            SetFaceSkins(f, 1, old.FaceSkin(f));
    }
    if (old.TexCoords().size() == std::size_t(VertexCount()))
        SetTexCoords(old.TexCoords());

    const std::vector<C3dTexCoord>& oldCorners = old.CornerTexCoords();
    if (oldCorners.size() != std::size_t(old.CornerCount()))
        return true;
    std::vector<C3dTexCoord> corners;
    corners.reserve(std::size_t(CornerCount()));
    std::size_t oldStart = 0;
    for (int f = 0; f < FaceCount(); ++f) {
        std::span<const int> before = old.FaceVertices(f);
        // Matching by vertex index lets a reversed face keep its mapping: old 4, 7, 9 with
        // coordinates a, b, c becomes 4, 9, 7 with a, c, b. A vertex the old face lacked gets a
        // default coordinate.
        for (int v : FaceVertices(f)) {
            std::size_t k = 0;
            while (k < before.size() && before[k] != v)
                ++k;
            corners.push_back(k < before.size() ? oldCorners[oldStart + k] : C3dTexCoord{});
        }
        oldStart += before.size();
    }
    SetCornerTexCoords(std::move(corners));
    return true;
}
