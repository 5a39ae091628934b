// Quake 2 MD2 import on arbitrary bytes: the frame list, then the first frame
// and the last listed frame by name, as the frame choice would pick them.

#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

namespace {

void ReadFrame(ModelMesh& mesh, const std::string& path, const std::string* name)
{
    std::string reason;
    if (ReadMd2Frame(mesh, path, name, &reason) == 0) {
        fuzz::RequireSoundMesh(mesh);
    } else {
        fuzz::Require(!reason.empty(), "a failed frame read gives a reason");
        fuzz::RequireEmptyMesh(mesh);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto mesh = std::make_unique<ModelMesh>();
    const std::string path = fuzz::WriteInput("input.md2", data, size);
    std::vector<std::string> names{"left over"};
    std::string reason;
    int listed = ListMd2Frames(path, names, &reason);
    if (listed < 0) {
        fuzz::Require(!reason.empty(), "a failed listing gives a reason");
        fuzz::Require(names.empty(), "a failed listing leaves no names");
    } else {
        fuzz::Require(static_cast<std::size_t>(listed) == names.size(), "the listing counts its names");
    }
    // The reader checks the file by itself; it must not depend on the lister.
    ReadFrame(*mesh, path, nullptr);
    if (!names.empty())
        ReadFrame(*mesh, path, &names.back());
    return 0;
}
