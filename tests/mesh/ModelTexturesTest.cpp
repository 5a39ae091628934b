// Imported models wear the images their files name, found from the model's
// folder; images that are not there leave the import as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ImportFiles.h"
#include "ScratchFiles.h"
#include "ScriptedFrameHost.h"
#include "mesh/C3dImportShape.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

using importfiles::Sample;
using importfiles::SolidBmp;

namespace {

struct Import {
    std::unique_ptr<ModelMesh> mesh = std::make_unique<ModelMesh>();
    std::unique_ptr<C3dImportShape> shape = std::make_unique<C3dImportShape>();
    ScriptedFrameHost host;
    std::optional<std::string> result;

    void Load(const std::string& fileName)
    {
        std::vector<std::string> frames;
        if (ListMd2Frames(fileName, frames) > 0)
            host.frameNameAnswers.push_back(frames.front());
        result = shape->Load(*mesh, fileName, host);
    }
};

// A model of three triangles: the first wears "skin" (named by another
// extension, other letter case and a Windows folder that is not there), the
// second "gone" (not there at all), the third no material.
std::string WriteSkinnedModel(const ScratchDirectory& folder)
{
    folder.Write("skin.bmp", SolidBmp(3, 2));
    folder.Write("model.mtl", "newmtl skin\nmap_Kd textures\\Skin.PCX\nnewmtl gone\nmap_Kd gone.png\n");
    return folder.Write("model.obj",
                        "mtllib model.mtl\n"
                        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                        "vt 0.25 0.75\nvt 1 0\nvt 0 1\n"
                        "usemtl skin\nf 1/1 2/2 3/3\n"
                        "usemtl gone\nf 1/1 2/2 4/3\n"
                        "usemtl\nf 1/1 3/2 4/3\n");
}

}  // namespace

TEST(ModelTextures, SampleModelsWearTheImagesBesideThem)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    struct Case {
        const char* file;
        int width;
        int height;
    };
    const Case cases[] = {
        {"OBJ/spider.obj", 249, 250},                   // five materials, named ".\SpiderTex.jpg" and so on
        {"3DS/cube_with_diffuse_texture.3DS", 512, 512},  // "TEST.PNG", lying there as test.png
        {"MD2/sydney.md2", 308, 193},                     // names no skin: sydney.bmp, by the model's name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Import import;
        import.Load(Sample(c.file));
        ASSERT_TRUE(import.result) << C3dImportShape::LastFailureReason();
        const C3dImportShape& shape = *import.shape;
        EXPECT_TRUE(shape.TexturesNotFound().empty());
        EXPECT_TRUE(import.host.statusLines.empty());

        std::set<std::pair<int, int>> sizes;
        int skinned = 0;
        for (int f = 0; f < shape.FaceCount(); ++f) {
            if (const C3dTexture* skin = shape.FaceSkin(f)) {
                sizes.insert({skin->Width(), skin->Height()});
                ++skinned;
            }
        }
        EXPECT_TRUE(sizes.count({c.width, c.height})) << "no skin of " << c.width << " x " << c.height;
        EXPECT_EQ(skinned, shape.FaceCount());
        EXPECT_EQ(shape.CornerTexCoords().size(), std::size_t(shape.CornerCount()));
    }
}

TEST(ModelTextures, MissingImagesLeaveTheirFacesPlainWithOneStatusLine)
{
    ScratchDirectory folder;
    Import import;
    import.Load(WriteSkinnedModel(folder));
    ASSERT_TRUE(import.result) << C3dImportShape::LastFailureReason();
    const C3dImportShape& shape = *import.shape;
    ASSERT_EQ(shape.FaceCount(), 3);
    ASSERT_NE(shape.FaceSkin(0), nullptr);
    EXPECT_EQ(shape.FaceSkin(0)->Width(), 3);
    EXPECT_EQ(shape.FaceSkin(1), nullptr);
    EXPECT_EQ(shape.FaceSkin(2), nullptr);
    EXPECT_EQ(shape.TexturesNotFound(), (std::vector<std::string>{"gone.png"}));
    ASSERT_EQ(import.host.statusLines.size(), 1u);
    EXPECT_NE(import.host.statusLines[0].find("'gone.png'"), std::string::npos) << import.host.statusLines[0];

    // Corner coordinates: v counts down from the image's top; the corner
    // of vertex 0 has (0.25, 0.75) in the file.
    const auto& corners = shape.CornerTexCoords();
    ASSERT_EQ(corners.size(), 9u);
    for (int k = 0; k < 3; ++k) {
        if (shape.FaceVertices(0)[std::size_t(k)] == 0) {
            EXPECT_FLOAT_EQ(corners[std::size_t(k)].u, 0.25f);
            EXPECT_FLOAT_EQ(corners[std::size_t(k)].v, 0.25f);
        }
    }
}

// The whole-model turns rebuild the shape from the mesh, and turning a model
// inside out again reverses every winding: the picture must stay where it was.
TEST(ModelTextures, ARebuiltShapeKeepsThePictureWhateverTheWinding)
{
    ScratchDirectory folder;
    Import import;
    import.Load(WriteSkinnedModel(folder));
    ASSERT_TRUE(import.result) << C3dImportShape::LastFailureReason();
    ModelMesh reversed(*import.mesh);
    for (int t = 0; t < reversed.triangleCount; ++t)
        reversed.FlipTriangle(t);

    C3dImportShape rebuilt;
    ASSERT_TRUE(rebuilt.SetFromMesh(reversed, "rebuilt"));
    ASSERT_TRUE(rebuilt.KeepTexturesOf(*import.shape));
    const std::vector<C3dTexCoord> before = import.shape->CornerTexCoords();
    std::vector<std::vector<int>> beforeFaces;
    for (int f = 0; f < import.shape->FaceCount(); ++f)
        beforeFaces.emplace_back(import.shape->FaceVertices(f).begin(), import.shape->FaceVertices(f).end());
    import.shape.reset();  // the images now live with the rebuilt shape

    ASSERT_NE(rebuilt.FaceSkin(0), nullptr);
    EXPECT_EQ(rebuilt.FaceSkin(0)->Width(), 3);
    EXPECT_EQ(rebuilt.FaceSkin(1), nullptr);
    const auto& after = rebuilt.CornerTexCoords();
    ASSERT_EQ(after.size(), before.size());
    for (int f = 0; f < rebuilt.FaceCount(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const int vertex = rebuilt.FaceVertices(f)[std::size_t(k)];
            const int old = int(std::find(beforeFaces[f].begin(), beforeFaces[f].end(), vertex) - beforeFaces[f].begin());
            ASSERT_LT(old, 3);
            EXPECT_EQ(after[std::size_t(3 * f + k)].u, before[std::size_t(3 * f + old)].u) << f << " " << k;
            EXPECT_EQ(after[std::size_t(3 * f + k)].v, before[std::size_t(3 * f + old)].v) << f << " " << k;
        }
    }
}
