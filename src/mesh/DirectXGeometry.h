#pragma once
// What a DirectX .x file gives the import: the first mesh's geometry and the
// texture each run of its faces names, or the reason it cannot be read.
//
// The file is parsed by Assimp in a reader process of its own (see
// DirectXReader.cpp); this is what that process hands back, and the byte form
// it hands it back in. The decoder trusts nothing it receives: counts,
// indices and lengths are checked against the mesh capacities and the bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "kit/C3dShape.h"
#include "kit/Vector3.h"
#include "mesh/ModelTextures.h"

struct DirectXGeometry {
    std::vector<Vector3> vertices;
    std::vector<C3dTexCoord> texCoords;  // one per vertex, or none
    std::vector<std::int32_t> faceData;  // triangles in face-data form, ended by 0
    using TextureRun = ::TextureRun;
    std::vector<TextureRun> textureRuns;

    int TriangleCount() const { return static_cast<int>(faceData.size() / 4); }
};

// Assimp's reading of the file at `path`: true with the geometry, or false
// with the reason. Runs in the reader process.
bool ReadDirectXGeometry(const std::string& path, DirectXGeometry& geometry, std::string& reason);

// The reader process's answer: the geometry, or (geometry null) the reason.
std::vector<std::uint8_t> EncodeDirectXAnswer(const DirectXGeometry* geometry, const std::string& reason);

enum class DirectXAnswer {
    Geometry,  // `geometry` holds the mesh
    Failure,   // `reason` says why the file could not be read
    Damaged,   // the bytes are not a whole, consistent answer
};
DirectXAnswer DecodeDirectXAnswer(const std::vector<std::uint8_t>& bytes, DirectXGeometry& geometry,
                                  std::string& reason);
