// The DirectX reader process's answer on arbitrary bytes: whatever comes back
// from that process, the import either gets geometry it can build a shape
// from or refuses the answer.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "kit/C3dShape.h"
#include "mesh/DirectXGeometry.h"
#include "mesh/ModelMesh.h"

// Decodes the bytes as an answer and checks what each of the three outcomes promises: geometry
// within the mesh's capacity that builds a shape, a failure that has a reason, or damage, of which
// nothing more is asked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    DirectXGeometry geometry;
    std::string reason;
    switch (DecodeDirectXAnswer(bytes, geometry, reason)) {
    case DirectXAnswer::Geometry: {
        fuzz::Require(geometry.vertices.size() <= std::size_t(MaxMeshVertices), "vertices within capacity");
        fuzz::Require(geometry.TriangleCount() > 0 && geometry.TriangleCount() <= MaxMeshTriangles,
                      "triangles within capacity");
        // Texture coordinates may be missing altogether, but a partial list would leave some
        // vertices without one.
        fuzz::Require(geometry.texCoords.empty() || geometry.texCoords.size() == geometry.vertices.size(),
                      "one texture coordinate per vertex");
        C3dShape shape;
        fuzz::Require(shape.AddFaces(static_cast<int>(geometry.vertices.size()), geometry.vertices.data(),
                                     geometry.faceData.data(), geometry.faceData.size()),
                      "an accepted answer builds a shape");
        // Run over the built shape, so a run that reaches outside its faces has a chance to show
        // here.
        for (const DirectXGeometry::TextureRun& run : geometry.textureRuns)
            shape.SetFaceTextures(run.firstFace, run.faceCount, nullptr);
        // Encoding the decoded geometry must give back the same bytes, so input that the decoder
        // ignored or altered, such as extra bytes at the end, fails here.
        fuzz::Require(EncodeDirectXAnswer(&geometry, "") == bytes, "an accepted answer is read exactly");
        break;
    }
    case DirectXAnswer::Failure:
        fuzz::Require(!reason.empty(), "a failure answer carries its reason");
        break;
    case DirectXAnswer::Damaged:
        break;
    }
    return 0;
}
