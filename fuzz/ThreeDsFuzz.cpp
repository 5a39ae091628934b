// 3D Studio reader on arbitrary bytes.

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One mesh serves every input, so it still holds the previous result when the next read
    // starts. The checks below therefore also show whether the reader clears old contents, on
    // failure too.
    static const auto mesh = std::make_unique<ModelMesh>();
    const std::string path = fuzz::WriteInput("input.3ds", data, size);
    std::string reason;
    if (Read3dsFile(*mesh, path, &reason) == 0) {
        fuzz::RequireSoundMesh(*mesh);
    } else {
        fuzz::Require(!reason.empty(), "a failed read gives a reason");
        fuzz::RequireEmptyMesh(*mesh);
    }
    return 0;
}
