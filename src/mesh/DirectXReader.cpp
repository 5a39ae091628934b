// DirectX .x import through Assimp: the first mesh of the file becomes the
// shape's geometry.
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
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "mesh/C3dImportShape.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"
#include "mesh/ReaderFile.h"

namespace {

bool Fail(std::string* reason, std::string text)
{
    SetReason(reason, std::move(text));
    return false;
}

// Text, binary and compressed DirectX files all start with "xof ". Checking
// it keeps Assimp from reading some other format that merely carries .x.
bool HasDirectXSignature(const std::string& path, std::string* reason)
{
    ReaderFile file;
    if (!file.Open(path, reason))
        return false;
    char signature[4];
    if (!file.ReadAt(0, signature, sizeof signature) || std::memcmp(signature, "xof ", 4) != 0)
        return Fail(reason, "not a DirectX file");
    return true;
}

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

struct Geometry {
    std::vector<Vector3> vertices;
    std::vector<C3dTexCoord> texCoords;
    std::vector<std::int32_t> faceData;  // face-data form, ended by 0
    bool hasTexCoords = false;
    struct Run {
        unsigned material;
        int firstFace;
        int faceCount;
    };
    std::vector<Run> materialRuns;
};

bool Gather(const std::vector<const aiMesh*>& parts, Geometry& geometry, std::string* reason)
{
    long long triangles = 0;
    for (const aiMesh* part : parts) {
        for (unsigned f = 0; f < part->mNumFaces; ++f) {
            if (part->mFaces[f].mNumIndices >= 3)
                triangles += part->mFaces[f].mNumIndices - 2;
        }
        geometry.hasTexCoords = geometry.hasTexCoords || part->HasTextureCoords(0);
    }
    if (triangles > MaxMeshTriangles)
        return Fail(reason, "more than 2048 triangles");
    if (triangles == 0)
        return Fail(reason, "no triangles");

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
                    return Fail(reason, "face uses vertex " + std::to_string(index) + " of " +
                                            std::to_string(part->mNumVertices));
                const aiVector3D& p = part->mVertices[index];
                aiVector3D uv = part->HasTextureCoords(0) ? part->mTextureCoords[0][index] : aiVector3D();
                CornerKey key{{Bits(p.x), Bits(p.y), Bits(p.z), Bits(uv.x), Bits(uv.y)}};
                auto [entry, added] = joined.try_emplace(key, static_cast<int>(geometry.vertices.size()));
                if (added) {
                    if (geometry.vertices.size() == std::size_t(MaxMeshVertices))
                        return Fail(reason, "more than 2048 vertices");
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
        if (face > firstFace)
            geometry.materialRuns.push_back({part->mMaterialIndex, firstFace, face - firstFace});
    }
    geometry.faceData.push_back(0);
    return true;
}

// Where a texture named by the file may be: beside the file (names are
// usually relative to it, often with Windows separators), or, for a name
// carrying a path of the machine that wrote the file, its last component
// beside the file.
std::vector<std::string> TextureCandidates(const std::string& xPath, std::string name)
{
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    const std::filesystem::path texture(name);
    const std::filesystem::path folder = std::filesystem::path(xPath).parent_path();
    std::vector<std::string> candidates;
    candidates.push_back(texture.is_absolute() ? texture.string() : (folder / texture).string());
    if (texture.has_parent_path() && texture.has_filename())
        candidates.push_back((folder / texture.filename()).string());
    return candidates;
}

void ApplyTextures(C3dImportShape& shape, const aiScene& scene, const Geometry& geometry, const std::string& path)
{
    std::map<std::string, const C3dTexture*> loaded;
    for (const Geometry::Run& run : geometry.materialRuns) {
        if (run.material >= scene.mNumMaterials || scene.mMaterials[run.material] == nullptr)
            continue;
        aiString name;
        if (scene.mMaterials[run.material]->GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS ||
            name.length == 0)
            continue;
        auto [entry, added] = loaded.try_emplace(name.C_Str(), nullptr);
        if (added) {
            for (const std::string& candidate : TextureCandidates(path, name.C_Str())) {
                entry->second = shape.OnLoadTexture(candidate);
                if (entry->second != nullptr)
                    break;
            }
        }
        if (entry->second != nullptr)
            shape.SetFaceTextures(run.firstFace, run.faceCount, entry->second);
    }
}

}  // namespace

int ReadDirectXFile(C3dImportShape& shape, const std::string& path, std::string* reason)
{
    if (!HasDirectXSignature(path, reason))
        return -1;
    try {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(
            path, aiProcess_Triangulate | aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure);
        if (scene == nullptr) {
            SetReason(reason, std::string("not a readable DirectX file (") + importer.GetErrorString() + ")");
            return -1;
        }
        if (scene->mNumMeshes == 0 || scene->mMeshes == nullptr || scene->mMeshes[0] == nullptr) {
            SetReason(reason, "no mesh in the file");
            return -1;
        }
        Geometry geometry;
        if (!Gather(FirstMeshParts(*scene), geometry, reason))
            return -1;

        shape.ResetGeometry();
        if (!shape.AddFaces(static_cast<int>(geometry.vertices.size()), geometry.vertices.data(),
                            geometry.faceData.data(), geometry.faceData.size())) {
            SetReason(reason, "the mesh could not be built");
            return -1;
        }
        if (geometry.hasTexCoords)
            shape.SetTexCoords(std::move(geometry.texCoords));
        ApplyTextures(shape, *scene, geometry, path);
        shape.SetPerspectiveTexturing(true);
        return 0;
    } catch (const std::exception& error) {
        SetReason(reason, std::string("the file could not be read (") + error.what() + ")");
        return -1;
    }
}
