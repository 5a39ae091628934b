// The frame list of a FlexModel import on arbitrary bytes.

#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

// Lists the frames of a file made from the bytes, then asks for the first one listed and requires
// that reading it is refused with -1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto mesh = std::make_unique<ModelMesh>();
    const std::string path = fuzz::WriteInput("input.fm", data, size);
    // Starts with a stale name, so a failed listing passes only if the list was really cleared.
    std::vector<std::string> names{"left over"};
    std::string reason;
    int listed = ListFlexFrames(path, names, &reason);
    if (listed < 0) {
        fuzz::Require(!reason.empty(), "a failed listing gives a reason");
        fuzz::Require(names.empty(), "a failed listing leaves no names");
    } else {
        fuzz::Require(static_cast<std::size_t>(listed) == names.size(), "the listing counts its names");
        // An empty listing is still tried, with a null name in place of a frame's.
        const std::string* name = names.empty() ? nullptr : &names.front();
        fuzz::Require(ReadFlexFrame(*mesh, path, name, &reason) == -1, "FlexModel frames are never imported");
    }
    return 0;
}
