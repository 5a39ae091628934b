// sample-generator DIRECTORY: writes the shipped samples into DIRECTORY.
//
//   humanoid.obj  the sample character around the default skeleton
//   default.spz   the skeleton's rest pose, named "default"
//   mocap.spz     the sample animation (walk cycle and idle)
//
// The output depends on nothing but the code: running it again gives the same
// bytes, which a test checks against the committed files in samples/.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HumanoidMesh.h"
#include "MocapPoses.h"
#include "RestSkeleton.h"
#include "flexmodel/PoseFile.h"
#include "mesh/ModelMesh.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "sample-generator: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool WritePoses(const std::filesystem::path& path, const std::vector<PoseRecord>& poses)
{
    std::vector<std::uint8_t> bytes = EncodePoseFile(poses);
    return WriteFile(path, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-generator DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);

    RestSkeleton skeleton;
    std::array<Vec3d, kJointCount> rest;
    for (int j = 0; j < kJointCount; ++j)
        rest[j] = skeleton.RestJoint(j);

    ObjMesh humanoid = BuildHumanoid(rest);
    if (humanoid.vertices.size() > MaxMeshVertices || humanoid.texCoords.size() > MaxMeshTexCoords ||
        humanoid.TriangleCount() > MaxMeshTriangles) {
        std::fprintf(stderr, "sample-generator: the character exceeds the mesh capacities\n");
        return 1;
    }
    if (!humanoid.GroupsClosed()) {
        std::fprintf(stderr, "sample-generator: a piece of the character is not closed\n");
        return 1;
    }
    const std::string obj = ObjText(humanoid, "body");

    PoseRecord restPose = skeleton.RestPose();
    restPose.SetName("default");

    std::vector<PoseRecord> mocap;
    std::string error;
    if (!MakeMocapPoses(skeleton, mocap, error)) {
        std::fprintf(stderr, "sample-generator: %s\n", error.c_str());
        return 1;
    }

    if (!WriteFile(directory / "humanoid.obj", obj.data(), obj.size()) ||
        !WritePoses(directory / "default.spz", {restPose}) || !WritePoses(directory / "mocap.spz", mocap))
        return 1;
    std::printf("sample-generator: wrote humanoid.obj (%zu vertices, %d triangles, %zu texture coordinates, "
                "%zu pieces), default.spz (1 pose), mocap.spz (%zu poses) to %s\n",
                humanoid.vertices.size(), humanoid.TriangleCount(), humanoid.texCoords.size(),
                humanoid.groups.size(), mocap.size(), directory.string().c_str());
    return 0;
}
