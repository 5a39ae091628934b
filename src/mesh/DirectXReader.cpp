// DirectX .x import: the first mesh of the file becomes the shape's
// geometry, with the texture images its materials name.
//
// The file is parsed by Assimp, which does not survive every damaged file
// (null reads, endless waits, requests for many gigabytes were seen). So it
// is parsed in vardelin-directx-reader, a process of its own with limits on
// time and memory; this side checks the answer and builds the shape. A reader
// that crashes or is stopped makes the import fail with the reason.

#include <cstring>
#include <string>
#include <vector>

#include "mesh/C3dImportShape.h"
#include "mesh/DirectXGeometry.h"
#include "mesh/MeshReaders.h"
#include "mesh/ReaderFile.h"
#include "platform/ChildProcess.h"
#include "platform/ProgramLocation.h"

namespace {

// An 18 MB file is read in a fifth of a second; a reader still busy after
// this is stuck.
constexpr auto kReaderTimeLimit = std::chrono::seconds(15);
// A full answer (2,048 vertices and triangles and their texture names) takes
// well under a megabyte.
constexpr std::size_t kMaxAnswer = std::size_t(8) << 20;
constexpr const char* kReaderName = "vardelin-directx-reader";

// Text, binary and compressed DirectX files all start with "xof ". Checking
// it keeps Assimp from reading some other format that merely carries .x.
bool HasDirectXSignature(const std::string& path, std::string* reason)
{
    ReaderFile file;
    if (!file.Open(path, reason))
        return false;
    char signature[4];
    if (!file.ReadAt(0, signature, sizeof signature) || std::memcmp(signature, "xof ", 4) != 0)
        return FailWith(reason, "not a DirectX file");
    return true;
}

// The reader program: in the installed helper directory, beside the running
// program, or where the build put it.
std::string ReaderProgram()
{
    return FindHelperProgram(kReaderName, ProgramDirectory(), VARDELIN_DIRECTX_READER);
}

bool RunReader(const std::string& path, DirectXGeometry& geometry, std::string* reason)
{
    const ChildRun run = RunChild(ReaderProgram(), {path}, kReaderTimeLimit, kMaxAnswer);
    if (run.end == ChildRun::End::CannotStart)
        return FailWith(reason, "the DirectX reader is missing: " + run.Describe());
    if (!run.Succeeded())
        return FailWith(reason, "the DirectX reader could not read the file: " + run.Describe());
    std::string failure;
    switch (DecodeDirectXAnswer(run.output, geometry, failure)) {
    case DirectXAnswer::Geometry:
        return true;
    case DirectXAnswer::Failure:
        return FailWith(reason, failure);
    case DirectXAnswer::Damaged:
        break;
    }
    return FailWith(reason, "the DirectX reader gave a damaged answer");
}

}  // namespace

int ReadDirectXFile(C3dImportShape& shape, const std::string& path, std::string* reason)
{
    DirectXGeometry geometry;
    if (!HasDirectXSignature(path, reason) || !RunReader(path, geometry, reason))
        return -1;
    shape.ResetGeometry();
    if (!shape.AddFaces(static_cast<int>(geometry.vertices.size()), geometry.vertices.data(),
                        geometry.faceData.data(), geometry.faceData.size())) {
        SetReason(reason, "the mesh could not be built");
        return -1;
    }
    if (!geometry.texCoords.empty())
        shape.SetTexCoords(std::move(geometry.texCoords));
    shape.ApplyTextureRuns(path, geometry.textureRuns);
    shape.SetPerspectiveTexturing(true);
    return 0;
}
