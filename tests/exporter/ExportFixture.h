#pragma once
// A poseable model for export tests: the default skeleton in a scene, an
// imported mesh of boxes each bound to one bone, body parts built, and an
// owner that answers the exporter from a scripted host. Works in a fresh
// temporary directory, which is also the start-up directory.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ExportHarness.h"
#include "MeshFixtures.h"
#include "SkeletonInScene.h"
#include "flexmodel/FlexExporter.h"
#include "flexmodel/PoseFile.h"
#include "kit/C3dScene.h"

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory_ = std::filesystem::temp_directory_path() /
                     ("vardelin-export-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(directory_);
        model->owner = &owner;
        model->SetReferenceFrame(&scene);
        model->BuildSkeleton();
        HangSkeleton(*model, scene);
    }

    void TearDown() override
    {
        model.reset();
        std::filesystem::remove_all(directory_);
    }

    std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }
    std::string Directory() const { return directory_.string() + "/"; }

    Vec3d JointAt(int j) const { return model->joints[j].Shape()->GetPosition(&scene); }

    // A box of shared vertices around the middle of a bone, bound to it, with
    // texture coordinates (one per vertex, all within 0..1).
    void AddBoundBox(int bone, float halfSize = 1.0f)
    {
        ModelMesh& mesh = model->importedModel.mesh;
        Vec3d start = JointAt(BoneJointTable[bone][0]), end = JointAt(BoneJointTable[bone][1]);
        meshfixtures::BoxOptions options;
        options.centre = ((start + end) * 0.5).ToFloat();
        options.halfSize = halfSize;
        int firstVertex = mesh.vertexCount;
        meshfixtures::AddBox(mesh, options);
        for (int v = firstVertex; v < mesh.vertexCount; ++v) {
            model->bones[bone].partVertices.SetRange(v, 1);
            mesh.texCoords[v] = {0.1f * (v % 10), 0.05f * (v % 20), 0.0f};
        }
        mesh.texCoordCount = mesh.vertexCount;
        for (int t = 0; t < mesh.triangleCount; ++t) {
            mesh.texFaces[4 * t] = 3;
            for (int k = 1; k <= 3; ++k)
                mesh.texFaces[4 * t + k] = mesh.faces[4 * t + k];
        }
        mesh.texFaces[4 * mesh.triangleCount] = 0;
    }

    // A pose file of `count` poses: the start pose with the left calf and the
    // neck bent a little more in each, and the root moving forward.
    void WritePoseFile(const std::string& name, int count, int version = 4)
    {
        std::vector<PoseRecord> poses;
        for (int i = 0; i < count; ++i) {
            PoseRecord pose = model->workPose;
            pose.SetName("walk" + std::to_string(i + 1));
            pose.boneAngles[2][2] += 0.2 * i;
            pose.boneAngles[26][0] += 0.1 * i;
            pose.boneOrigins[8][0] += 1.0 * i;
            poses.push_back(pose);
        }
        std::vector<std::uint8_t> bytes = EncodePoseFile(poses);
        bytes[4] = static_cast<std::uint8_t>(version);
        std::ofstream(PathOf(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // Runs an export to out.fm with the given pose file.
    void Export(const std::string& poseFile, ExportSettings settings = {})
    {
        settings.startupDirectory = Directory();
        owner.host.saveFileAnswers.push_back(PathOf("out.fm"));
        FlexExporter exporter(*model, owner, settings);
        exporter.Export(&poseFile);
    }

    std::vector<std::uint8_t> ReadBytes(const std::string& name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    C3dScene scene;
    std::unique_ptr<SkeletonModel> model = std::make_unique<SkeletonModel>();
    ExportOwnerForTests owner{*model};

private:
    std::filesystem::path directory_;
    static inline int counter_ = 0;
};
