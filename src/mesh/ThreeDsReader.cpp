// 3D Studio reader: the editor's objects, each with its vertices, faces and
// texture map, become one mesh with a triangle group per object. When asked,
// the materials' texture map files and the materials of the faces are read
// too. Everything else in the chunk tree (lights, cameras, keyframer) is
// skipped.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "flexformat/LittleEndian.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"
#include "mesh/ModelTextures.h"
#include "mesh/ReaderFile.h"

namespace {

constexpr std::uint16_t kMainChunk = 0x4D4D;
constexpr std::uint16_t kEditorChunk = 0x3D3D;
constexpr std::uint16_t kObjectChunk = 0x4000;
constexpr std::uint16_t kObjectMeshChunk = 0x4100;
constexpr std::uint16_t kVerticesChunk = 0x4110;
constexpr std::uint16_t kFacesChunk = 0x4120;
constexpr std::uint16_t kTextureMapChunk = 0x4140;
constexpr std::uint16_t kFaceMaterialChunk = 0x4130;  // inside the face list, after the faces
constexpr std::uint16_t kMaterialChunk = 0xAFFF;
constexpr std::uint16_t kMaterialNameChunk = 0xA000;
constexpr std::uint16_t kMaterialTextureChunk = 0xA200;
constexpr std::uint16_t kMapFileNameChunk = 0xA300;

constexpr std::uint64_t kChunkHeaderSize = 6;  // 16-bit identifier, 32-bit length
constexpr std::size_t kMaxObjectName = 11;
constexpr std::size_t kMaxMaterialText = 255;

class ThreeDsReader {
public:
    ThreeDsReader(ReaderFile& file, ModelMesh& mesh, std::string* reason, bool readMaterials)
        : file_(file), mesh_(mesh), reason_(reason), readMaterials_(readMaterials)
    {
    }

    bool Read()
    {
        std::uint16_t id = 0;
        std::uint32_t length = 0;
        if (!ReadChunkHeader(0, id, length) || id != kMainChunk)
            return Fail("not a 3D Studio file");
        // A main chunk that claims more than the file holds is read to the end
        // of the file; sub-chunks that run past it are left out.
        std::uint64_t end = std::min<std::uint64_t>(length, file_.Size());
        if (!Walk(kMainChunk, kChunkHeaderSize, end))
            return false;
        if (mesh_.vertexCount == 0 || mesh_.triangleCount == 0)
            return Fail("no object mesh with vertices and faces");
        return true;
    }

    // Texture coordinates beyond the capacity are dropped, and with them all
    // the others: the mesh then gets the default ones.
    bool TexCoordsExceeded() const { return texCoordsExceeded_; }

    // The texture map file of each triangle's material.
    void CollectTextures(ModelTextures& textures) const
    {
        textures = ModelTextures{};
        for (int t = 0; t < mesh_.triangleCount && std::size_t(t) < triangleMaterials_.size(); ++t) {
            auto map = materialMaps_.find(triangleMaterials_[std::size_t(t)]);
            if (map != materialMaps_.end())
                textures.Add(t, map->second);
        }
    }

private:
    bool Fail(std::string text)
    {
        SetReason(reason_, std::move(text));
        return false;
    }

    bool ReadChunkHeader(std::uint64_t at, std::uint16_t& id, std::uint32_t& length)
    {
        std::uint8_t bytes[kChunkHeaderSize];
        if (!file_.ReadAt(at, bytes, sizeof bytes))
            return false;
        id = static_cast<std::uint16_t>(GetInt16LE(bytes));
        length = static_cast<std::uint32_t>(GetInt32LE(bytes + 2));
        return true;
    }

    // Reads the sub-chunks in [start, end). A sub-chunk whose length is below
    // a header's or runs past `end` ends the walk, so every step moves on and
    // nothing outside the parent is read.
    bool Walk(std::uint16_t parent, std::uint64_t start, std::uint64_t end)
    {
        std::uint64_t at = start;
        while (at < end && end - at >= kChunkHeaderSize) {
            std::uint16_t id = 0;
            std::uint32_t length = 0;
            if (!ReadChunkHeader(at, id, length))
                return Fail("the file could not be read");
            if (length < kChunkHeaderSize || length > end - at)
                break;
            if (!Handle(parent, id, at + kChunkHeaderSize, at + length))
                return false;
            at += length;
        }
        return true;
    }

    bool Handle(std::uint16_t parent, std::uint16_t id, std::uint64_t data, std::uint64_t end)
    {
        if (parent == kMainChunk && id == kEditorChunk)
            return Walk(kEditorChunk, data, end);
        if (parent == kEditorChunk && id == kObjectChunk)
            return Object(data, end);
        if (parent == kObjectChunk && id == kObjectMeshChunk)
            return Walk(kObjectMeshChunk, data, end);
        if (parent == kObjectMeshChunk && id == kVerticesChunk)
            return Vertices(data, end);
        if (parent == kObjectMeshChunk && id == kFacesChunk)
            return Faces(data, end);
        if (parent == kObjectMeshChunk && id == kTextureMapChunk)
            return TextureMap(data, end);
        if (!readMaterials_)
            return true;
        if (parent == kFacesChunk && id == kFaceMaterialChunk)
            return FaceMaterial(data, end);
        if (parent == kEditorChunk && id == kMaterialChunk)
            return Material(data, end);
        if (parent == kMaterialChunk && id == kMaterialNameChunk)
            return ReadText(data, end, kMaxMaterialText, materialName_, data);
        if (parent == kMaterialChunk && id == kMaterialTextureChunk)
            return Walk(kMaterialTextureChunk, data, end);
        if (parent == kMaterialTextureChunk && id == kMapFileNameChunk)
            return ReadText(data, end, kMaxMaterialText, materialMap_, data);
        return true;
    }

    // The text at `at` runs to its NUL; without one, it fills the chunk.
    // Keeps at most `maxKept` characters; `next` is set past the NUL.
    bool ReadText(std::uint64_t at, std::uint64_t end, std::size_t maxKept, std::string& text, std::uint64_t& next)
    {
        text.clear();
        bool terminated = false;
        while (at < end && !terminated) {
            char block[64];
            std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, end - at));
            if (!file_.ReadAt(at, block, count))
                return Fail("the file could not be read");
            for (std::size_t i = 0; i < count && !terminated; ++i, ++at) {
                if (block[i] == '\0')
                    terminated = true;
                else if (text.size() < maxKept)
                    text.push_back(block[i]);
            }
        }
        next = at;
        return true;
    }

    // A material's name and texture map file, whichever comes first; the
    // first material of a name counts.
    bool Material(std::uint64_t data, std::uint64_t end)
    {
        materialName_.clear();
        materialMap_.clear();
        if (!Walk(kMaterialChunk, data, end))
            return false;
        if (!materialName_.empty() && !materialMap_.empty())
            materialMaps_.try_emplace(materialName_, materialMap_);
        return true;
    }

    // A material name, a count and that many indices into the face list the
    // chunk sits in. Indices past the list, or a count past the chunk, are
    // left out.
    bool FaceMaterial(std::uint64_t data, std::uint64_t end)
    {
        std::string name;
        std::uint64_t at = data;
        if (!ReadText(data, end, kMaxMaterialText, name, at))
            return false;
        std::uint8_t bytes[2];
        if (end - at < 2 || !file_.ReadAt(at, bytes, 2))
            return true;
        const std::uint64_t count = static_cast<std::uint16_t>(GetInt16LE(bytes));
        if (2 * count > end - at - 2)
            return true;
        std::vector<std::uint8_t> indices(2 * count);
        if (!file_.ReadAt(at + 2, indices.data(), indices.size()))
            return Fail("the file could not be read");
        triangleMaterials_.resize(MaxMeshTriangles);
        for (std::uint64_t i = 0; i < count; ++i) {
            const int face = static_cast<std::uint16_t>(GetInt16LE(indices.data() + 2 * i));
            if (face < faceListCount_)
                triangleMaterials_[std::size_t(faceListFirst_ + face)] = name;
        }
        return true;
    }

    // The record count at the start of a data chunk, after checking that
    // count records of `recordSize` bytes follow inside the chunk.
    bool ReadCount(std::uint64_t data, std::uint64_t end, std::uint64_t recordSize, const char* what, int& count,
                   std::vector<std::uint8_t>& records)
    {
        std::uint8_t bytes[2];
        if (end - data < 2 || !file_.ReadAt(data, bytes, 2))
            return Fail(std::string(what) + " without its count");
        count = static_cast<std::uint16_t>(GetInt16LE(bytes));
        std::uint64_t size = recordSize * std::uint64_t(count);
        if (size > end - data - 2)
            return Fail(std::string(what) + " runs past its chunk");
        records.resize(size);
        if (!file_.ReadAt(data + 2, records.data(), records.size()))
            return Fail("the file could not be read");
        return true;
    }

    bool Object(std::uint64_t data, std::uint64_t end)
    {
        std::string name;
        std::uint64_t at = data;
        if (!ReadText(data, end, kMaxObjectName, name, at))
            return false;
        if (name.empty())
            name = "Default name";
        // When all slots are taken, the last group collects the triangles.
        mesh_.AddGroup(name);
        group_ = mesh_.groupCount - 1;
        vertexBase_ = mesh_.vertexCount;
        objectVertices_ = 0;
        const int firstTriangle = mesh_.triangleCount;
        if (!Walk(kObjectChunk, at, end))
            return false;

        // Only now are the object's vertices known, whichever list came first.
        for (int t = firstTriangle; t < mesh_.triangleCount; ++t) {
            for (int k = 1; k <= 3; ++k) {
                int index = mesh_.faces[4 * t + k] - vertexBase_;
                if (index >= objectVertices_)
                    return Fail("face uses vertex " + std::to_string(index) + " of " +
                                std::to_string(objectVertices_));
            }
        }
        return true;
    }

    bool Vertices(std::uint64_t data, std::uint64_t end)
    {
        int count = 0;
        std::vector<std::uint8_t> records;
        if (!ReadCount(data, end, 12, "vertex list", count, records))
            return false;
        if (mesh_.vertexCount + count > MaxMeshVertices)
            return Fail("more than 2048 vertices");
        vertexBase_ = mesh_.vertexCount;
        objectVertices_ = count;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = records.data() + 12 * i;
            mesh_.vertices[mesh_.vertexCount++] = {GetFloat32LE(p), GetFloat32LE(p + 4), GetFloat32LE(p + 8)};
        }
        return true;
    }

    bool Faces(std::uint64_t data, std::uint64_t end)
    {
        int count = 0;
        std::vector<std::uint8_t> records;
        if (!ReadCount(data, end, 8, "face list", count, records))
            return false;
        if (mesh_.triangleCount + count > MaxMeshTriangles)
            return Fail("more than 2048 triangles");
        TriangleSet* set = group_ >= 0 ? mesh_.groups[group_].get() : nullptr;
        faceListFirst_ = mesh_.triangleCount;
        faceListCount_ = count;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = records.data() + 8 * i;
            std::int32_t* face = mesh_.faces + 4 * mesh_.triangleCount;
            face[0] = 3;
            // Checked against the object's vertices when the object ends.
            for (int k = 0; k < 3; ++k)
                face[1 + k] = vertexBase_ + static_cast<std::uint16_t>(GetInt16LE(p + 2 * k));
            if (set != nullptr)
                set->SetRange(mesh_.triangleCount, 1);
            ++mesh_.triangleCount;
        }
        mesh_.faces[4 * mesh_.triangleCount] = 0;
        // The face list's own sub-chunks (the faces' materials) follow its faces.
        return !readMaterials_ || Walk(kFacesChunk, data + 2 + 8 * std::uint64_t(count), end);
    }

    // One texture coordinate per vertex: the object's coordinates are stored
    // at its vertex base, so vertex i of the mesh has texture coordinate i
    // whatever other objects carry.
    bool TextureMap(std::uint64_t data, std::uint64_t end)
    {
        int count = 0;
        std::vector<std::uint8_t> records;
        if (!ReadCount(data, end, 8, "texture map", count, records))
            return false;
        if (vertexBase_ + count > MaxMeshTexCoords) {
            texCoordsExceeded_ = true;
            return true;
        }
        for (int i = mesh_.texCoordCount; i < vertexBase_; ++i)
            mesh_.texCoords[i] = TexCoord{};
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = records.data() + 8 * i;
            mesh_.texCoords[vertexBase_ + i] = TexCoord{GetFloat32LE(p), GetFloat32LE(p + 4), 0.0f};
        }
        mesh_.texCoordCount = std::max(mesh_.texCoordCount, vertexBase_ + count);
        return true;
    }

    ReaderFile& file_;
    ModelMesh& mesh_;
    std::string* reason_;
    int group_ = -1;
    int vertexBase_ = 0;
    int objectVertices_ = 0;
    bool texCoordsExceeded_ = false;
    bool readMaterials_ = false;
    int faceListFirst_ = 0;
    int faceListCount_ = 0;
    std::vector<std::string> triangleMaterials_;  // by triangle, when any is given
    std::map<std::string, std::string> materialMaps_;
    std::string materialName_;
    std::string materialMap_;
};

}  // namespace

int Read3dsFile(ModelMesh& mesh, const std::string& path, std::string* reason, ModelTextures* textures)
{
    mesh.Reset();
    ReaderFile file;
    if (!file.Open(path, reason))
        return -1;
    ThreeDsReader reader(file, mesh, reason, textures != nullptr);
    if (!reader.Read()) {
        mesh.Reset();
        return -1;
    }
    file.Close();
    if (textures != nullptr)
        reader.CollectTextures(*textures);

    const int triangles = mesh.triangleCount;
    mesh.faces[4 * triangles] = 0;
    if (reader.TexCoordsExceeded())
        mesh.texCoordCount = 0;
    if (mesh.texCoordCount > 0) {
        // Every vertex gets a texture coordinate (objects without a texture
        // map get (0, 0)), and every texture triangle uses the coordinates of
        // its vertices.
        for (int i = mesh.texCoordCount; i < mesh.vertexCount; ++i)
            mesh.texCoords[i] = TexCoord{};
        mesh.texCoordCount = std::max(mesh.texCoordCount, mesh.vertexCount);
        std::copy(mesh.faces, mesh.faces + 4 * triangles + 1, mesh.texFaces);
    } else {
        mesh.texFaces[4 * triangles] = 0;
    }
    mesh.Finalize();
    return 0;
}
