// Assimp's reading of a DirectX .x file: the first mesh of the file as
// DirectXGeometry. Runs in the reader process only (see DirectXReader.cpp).
//
// Assimp hands the data over in its own conventions, so the reader undoes
// them to get the file's own:
// - It turns the left-handed file right-handed (z negated, windings
//   reversed, v flipped); aiProcess_ConvertToLeftHanded turns it back, which
//   is also the kit's handedness.
// - It gives every face corner a vertex of its own. The system needs the
//   vertex sharing of the file (winding propagation and group detection walk
//   shared edges), so corners that agree in position and texture coordinate
//   are joined again, numbered in order of first use. aiProcess_
//   JoinIdenticalVertices is not used: it would also compare the per-face
//   normals (and so keep a cube's corners apart) and works within one Assimp
//   mesh only.
// - It splits a mesh with several materials into one mesh per material, so
//   the parts of the file's first mesh are gathered again (see FirstMeshParts).
//   Their faces come out grouped by material rather than in file order.
// Polygons are triangulated by Assimp (aiProcess_Triangulate); points and
// lines are left out.

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "mesh/DirectXGeometry.h"
#include "mesh/ModelMesh.h"
#include "mesh/ReaderFile.h"

namespace {

const char* const kTooMuchMemory = "the file asks for more memory than its reader may use";

// Assimp splits one mesh of the file into consecutive meshes, one per
// material, each carrying the file mesh's name. The parts of the first mesh
// are mesh 0 and the meshes after it with that name, each with a material not
// seen yet in the run. (Two unnamed meshes of the file with different
// materials, one after the other, cannot be told apart from such parts.)
std::vector<const aiMesh*> FirstMeshParts(const aiScene& scene)
{
    std::vector<const aiMesh*> parts{scene.mMeshes[0]};
    for (unsigned m = 1; m < scene.mNumMeshes; ++m) {
        const aiMesh* mesh = scene.mMeshes[m];
        if (mesh == nullptr || mesh->mName != parts.front()->mName)
            break;
        bool repeated = false;
        for (const aiMesh* part : parts)
            repeated = repeated || part->mMaterialIndex == mesh->mMaterialIndex;
        if (repeated)
            break;
        parts.push_back(mesh);
    }
    return parts;
}

// Position and texture coordinate, compared bit for bit.
struct CornerKey {
    std::uint32_t bits[5];

    friend bool operator==(const CornerKey&, const CornerKey&) = default;
};

struct CornerKeyHash {
    std::size_t operator()(const CornerKey& key) const
    {
        std::size_t hash = 0;
        for (std::uint32_t b : key.bits)
            hash = hash * 1000003u ^ b;
        return hash;
    }
};

// -0 and +0 are the same place.
std::uint32_t Bits(float value)
{
    if (value == 0.0f)
        return 0;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The diffuse texture a material names, or "" for none.
std::string TextureOf(const aiScene& scene, unsigned material)
{
    if (material >= scene.mNumMaterials || scene.mMaterials == nullptr || scene.mMaterials[material] == nullptr)
        return "";
    aiString name;
    if (scene.mMaterials[material]->GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS)
        return "";
    return name.C_Str();
}

bool Gather(const aiScene& scene, const std::vector<const aiMesh*>& parts, DirectXGeometry& geometry,
            std::string& reason)
{
    long long triangles = 0;
    bool hasTexCoords = false;
    for (const aiMesh* part : parts) {
        for (unsigned f = 0; f < part->mNumFaces; ++f) {
            if (part->mFaces[f].mNumIndices >= 3)
                triangles += part->mFaces[f].mNumIndices - 2;
        }
        hasTexCoords = hasTexCoords || part->HasTextureCoords(0);
    }
    if (triangles > MaxMeshTriangles)
        return FailWith(&reason, "more than 2048 triangles");
    if (triangles == 0)
        return FailWith(&reason, "no triangles");

    std::unordered_map<CornerKey, int, CornerKeyHash> joined;
    int face = 0;
    for (const aiMesh* part : parts) {
        const int firstFace = face;
        for (unsigned f = 0; f < part->mNumFaces; ++f) {
            const aiFace& source = part->mFaces[f];
            if (source.mNumIndices < 3)
                continue;
            std::vector<int> corners;
            for (unsigned k = 0; k < source.mNumIndices; ++k) {
                unsigned index = source.mIndices[k];
                if (index >= part->mNumVertices)
                    return FailWith(&reason, "face uses vertex " + std::to_string(index) + " of " +
                                            std::to_string(part->mNumVertices));
                const aiVector3D& p = part->mVertices[index];
                aiVector3D uv = part->HasTextureCoords(0) ? part->mTextureCoords[0][index] : aiVector3D();
                CornerKey key{{Bits(p.x), Bits(p.y), Bits(p.z), Bits(uv.x), Bits(uv.y)}};
                auto [entry, added] = joined.try_emplace(key, static_cast<int>(geometry.vertices.size()));
                if (added) {
                    if (geometry.vertices.size() == std::size_t(MaxMeshVertices))
                        return FailWith(&reason, "more than 2048 vertices");
                    geometry.vertices.push_back({p.x, p.y, p.z});
                    geometry.texCoords.push_back({uv.x, uv.y});
                }
                corners.push_back(entry->second);
            }
            // A polygon left by the triangulation (there should be none)
            // becomes a fan.
            for (std::size_t k = 1; k + 1 < corners.size(); ++k, ++face)
                geometry.faceData.insert(geometry.faceData.end(), {3, corners[0], corners[k], corners[k + 1]});
        }
        std::string texture = TextureOf(scene, part->mMaterialIndex);
        if (face > firstFace && !texture.empty())
            geometry.textureRuns.push_back({firstFace, face - firstFace, std::move(texture)});
    }
    geometry.faceData.push_back(0);
    if (!hasTexCoords)
        geometry.texCoords.clear();
    return true;
}

}  // namespace

bool ReadDirectXGeometry(const std::string& path, DirectXGeometry& geometry, std::string& reason)
{
    geometry = DirectXGeometry();
    try {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(
            path, aiProcess_Triangulate | aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure);
        if (scene == nullptr) {
            const std::string error = importer.GetErrorString();
            // Assimp turns a failed allocation into an error text.
            if (error.find("bad_alloc") != std::string::npos)
                return FailWith(&reason, kTooMuchMemory);
            return FailWith(&reason, "not a readable DirectX file (" + error + ")");
        }
        if (scene->mNumMeshes == 0 || scene->mMeshes == nullptr || scene->mMeshes[0] == nullptr)
            return FailWith(&reason, "no mesh in the file");
        return Gather(*scene, FirstMeshParts(*scene), geometry, reason);
    } catch (const std::bad_alloc&) {
        return FailWith(&reason, kTooMuchMemory);
    } catch (const std::exception& error) {
        return FailWith(&reason, std::string("the file could not be read (") + error.what() + ")");
    }
}
