// The DirectX import path on arbitrary bytes: the whole Load of a .x file,
// through the reader process into the shape and from the shape into the
// mesh. Whatever the file does to the reader, the import must come back with
// a sound mesh or a reason. Texture names in the file resolve inside the
// scratch directory.

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "ScriptedFrameHost.h"
#include "mesh/C3dImportShape.h"
#include "mesh/ModelMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto mesh = std::make_unique<ModelMesh>();
    const std::string path = fuzz::WriteInput("input.x", data, size);
    ScriptedFrameHost host;
    C3dImportShape shape;
    if (shape.Load(*mesh, path, host)) {
        // The mesh takes the shape's geometry without Finalize, so only the
        // geometry is promised.
        fuzz::RequireSoundMesh(*mesh, false);
        fuzz::Require(mesh->triangleCount > 0, "an imported mesh has triangles");
        fuzz::Require(shape.VertexCount() == mesh->vertexCount, "shape and mesh hold the same vertices");
    } else {
        fuzz::Require(!C3dImportShape::LastFailureReason().empty(), "a failed import gives a reason");
    }
    fuzz::Require(host.messages.empty(), "the import shows no message itself");
    return 0;
}
