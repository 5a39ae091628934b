/*
 * Exercises the MD2 reader on files built byte by byte and on one installed sample model. Md2File
 * lays out a small valid model, and a test changes its fields before Build or patches the finished
 * bytes through the offset constants. The bytes go to a scratch folder, from where ListMd2Frames
 * reads only the frame names and ReadMd2Frame fills a ModelMesh with one frame. Listing needs less
 * of the file to be right than reading, so the two are judged separately. FrameVertex repeats the
 * fixture's arithmetic to give the expected positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImportFiles.h"
#include "ScratchFiles.h"
#include "MeshFixtures.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"
#include "mesh/ModelTextures.h"

using importfiles::Bytes;
using importfiles::Sample;

namespace {

struct Md2Frame {
    std::string name;
    float scale;
    float translate;
    std::uint8_t firstByte;  // vertex v holds bytes firstByte + v, + 2v, + 3v
};

// An MD2 file of 4 vertices, 2 triangles and 3 texture coordinates, laid out
// as header, skin names, texture coordinates, triangles, frames.
struct Md2File {
    int vertexCount = 4;
    std::vector<std::array<std::int16_t, 6>> triangles{{0, 1, 2, 0, 1, 2}, {0, 2, 3, 2, 1, 0}};
    std::vector<std::array<std::int16_t, 2>> texCoords{{0, 0}, {128, 0}, {64, 256}};
    std::vector<Md2Frame> frames{{"stand1", 1.0f, 0.0f, 10}, {"run", 0.5f, -1.0f, 20},
                                 {"ABCDEFGHIJKLMNOP", 2.0f, 3.0f, 30}};
    std::vector<std::string> skins;

    // Byte offsets of 32-bit header fields, for use with PutI32. They must follow the order in
    // which Build writes the header: the frame size, for example, comes after the 4-byte
    // identifier and three integers, at 16.
    static constexpr std::size_t kSkinsAt = 44, kFrameSizeAt = 16, kVertexCountAt = 24, kTexCoordCountAt = 28,
                                 kTriangleCountAt = 32, kFrameCountAt = 40, kTexCoordsAt = 48, kTrianglesAt = 52,
                                 kFramesAt = 56;

    Bytes Build() const
    {
        // Six floats (24 bytes) and a 16-byte name make the 40, and each vertex adds three
        // position bytes and a normal index. Four vertices give 56.
        const int frameSize = 40 + 4 * vertexCount;
        // The header is 17 fields of 4 bytes, 68 in all, and each skin name takes 64. Without
        // skins the texture coordinates start at 68, the triangles at 80 and the frames at 104,
        // and the file ends at 272.
        const int texCoordsAt = 68 + 64 * int(skins.size());
        const int trianglesAt = texCoordsAt + 4 * int(texCoords.size());
        const int framesAt = trianglesAt + 12 * int(triangles.size());
        const int end = framesAt + frameSize * int(frames.size());
        Bytes b;
        b.Text("IDP2", 4).I32(8).I32(256).I32(256).I32(frameSize).I32(int(skins.size())).I32(vertexCount);
        b.I32(int(texCoords.size())).I32(int(triangles.size())).I32(0).I32(int(frames.size()));
        b.I32(68).I32(texCoordsAt).I32(trianglesAt).I32(framesAt).I32(end).I32(end);
        for (const std::string& skin : skins)
            b.Text(skin, 64);
        for (const auto& tc : texCoords)
            b.I16(tc[0]).I16(tc[1]);
        for (const auto& t : triangles)
            for (std::int16_t index : t)
                b.I16(index);
        for (const Md2Frame& f : frames) {
            b.F32(f.scale).F32(f.scale).F32(f.scale).F32(f.translate).F32(f.translate).F32(f.translate);
            b.Text(f.name, 16);
            for (int v = 0; v < vertexCount; ++v) {
                for (int step = 1; step <= 3; ++step)
                    b.U8(std::uint8_t(f.firstByte + step * v));
                b.U8(0);  // normal index
            }
        }
        return b;
    }
};

Vector3 FrameVertex(const Md2Frame& f, int v)
{
    // Vertex 1 of "run" has the bytes 21, 22, 23 and becomes (9.5, 10, 10.5). Scales and offsets
    // are chosen so that floats hold the results exactly, which lets the tests compare with
    // EXPECT_EQ.
    auto axis = [&](int step) { return float(f.firstByte + step * v) * f.scale + f.translate; };
    return {axis(1), axis(2), axis(3)};
}

}  // namespace

TEST(Md2Reader, ListsFrameNamesAndReadsTheChosenFrame)
{
    ScratchDirectory folder;
    const Md2File file;
    const std::string path = folder.Write("model.md2", file.Build().data);

    std::vector<std::string> names{"stale"};
    ASSERT_EQ(ListMd2Frames(path, names), 3);
    // A name that fills its 16 bytes has no NUL and is still read whole.
    EXPECT_EQ(names, (std::vector<std::string>{"stand1", "run", "ABCDEFGHIJKLMNOP"}));

    auto mesh = std::make_unique<ModelMesh>();
    // The same mesh is reused, so each read must fully replace the frame before it.
    for (int f : {-1, 1, 2}) {  // -1: no name, the first frame
        SCOPED_TRACE(f);
        const std::string* name = f < 0 ? nullptr : &file.frames[std::size_t(f)].name;
        std::string reason;
        ASSERT_EQ(ReadMd2Frame(*mesh, path, name, &reason), 0) << reason;
        const Md2Frame& frame = file.frames[std::size_t(f < 0 ? 0 : f)];
        ASSERT_EQ(mesh->vertexCount, 4);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(mesh->vertices[v], FrameVertex(frame, v));
    }

    // Texture coordinates in skin pixels; each triangle keeps its own.
    ASSERT_EQ(mesh->texCoordCount, 3);
    EXPECT_EQ(mesh->texCoords[1].u, 128.0f);
    EXPECT_EQ(mesh->texCoords[2].v, 256.0f);
    ASSERT_EQ(mesh->triangleCount, 2);
    for (int t = 0; t < 2; ++t) {
        const auto& expected = file.triangles[std::size_t(t)];
        const std::int32_t* f = mesh->faces + 4 * t;
        const std::int32_t* tf = mesh->texFaces + 4 * t;
        // Finalize may have reversed the winding; corners stay paired.
        bool flipped = f[1] != expected[0];
        // A reversed triangle 0, 2, 3 is stored as 3, 2, 0, so corner k is matched with 2 - k.
        // Vertex and texture index go through the same mapping, which is what proves that they
        // moved together.
        for (int k = 0; k < 3; ++k) {
            int from = flipped ? 2 - k : k;
            EXPECT_EQ(f[1 + k], expected[std::size_t(from)]);
            EXPECT_EQ(tf[1 + k], expected[std::size_t(3 + from)]);
        }
    }
    ASSERT_EQ(mesh->groupCount, 1);
    EXPECT_EQ(mesh->groupNames[0], "mesh");
    EXPECT_EQ(meshfixtures::Members(*mesh->groups[0]), (std::vector<int>{0, 1}));
}

TEST(Md2Reader, AFrameNameThatMatchesNoFrameFailsWithAnEmptyMesh)
{
    ScratchDirectory folder;
    const std::string path = folder.Write("model.md2", Md2File{}.Build().data);
    auto mesh = std::make_unique<ModelMesh>();
    // A good read comes first, so the zero counts below show that a failed read clears the mesh
    // rather than leaving the old frame in it.
    ASSERT_EQ(ReadMd2Frame(*mesh, path, nullptr), 0);
    // "stand" is only the start of "stand1", and the last name is the 16-character frame name plus
    // one more letter. Names must therefore match whole, neither by prefix nor after cutting the
    // request to 16 characters.
    for (std::string name : {"walk", "stand", "ABCDEFGHIJKLMNOPQ"}) {
        std::string reason;
        EXPECT_EQ(ReadMd2Frame(*mesh, path, &name, &reason), -1);
        EXPECT_EQ(reason, "no frame named '" + name + "'");
        EXPECT_EQ(mesh->vertexCount, 0);
        EXPECT_EQ(mesh->triangleCount, 0);
        EXPECT_EQ(mesh->groupCount, 0);
    }
}

TEST(Md2Reader, HeadersThatDoNotFitTheFileOrTheMeshFail)
{
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        std::string listReason;  // empty: the frames still list
        std::string readReason;
    };
    using F = Md2File;
    // Listing needs only the 40 bytes before a frame's vertices, while reading needs 56, so a
    // frame size of 52 still lists but cannot be read. A count of 0x7fffffff frames tests the size
    // calculation: 56 times that wraps to -56 in 32 bits and would seem to fit. With 2049 vertices
    // the 56-byte frames are too small as well, so the expected reason also fixes that the limit
    // is checked before the frame size.
    const Case cases[] = {
        {"short header", [](Bytes& b) { b.data.resize(60); }, "file too short for an MD2 header",
         "file too short for an MD2 header"},
        {"frames past the end", [](Bytes& b) { b.PutI32(F::kFramesAt, 1 << 30); },
         "frames run past the end of the file", "frames run past the end of the file"},
        {"negative frames offset", [](Bytes& b) { b.PutI32(F::kFramesAt, -40); },
         "frames run past the end of the file", "frames run past the end of the file"},
        {"huge frame count", [](Bytes& b) { b.PutI32(F::kFrameCountAt, 0x7fffffff); },
         "frames run past the end of the file", "frames run past the end of the file"},
        {"negative frame count", [](Bytes& b) { b.PutI32(F::kFrameCountAt, -1); }, "negative frame count",
         "negative frame count"},
        {"frame size below a header", [](Bytes& b) { b.PutI32(F::kFrameSizeAt, 39); },
         "frame size 39 is below the 40 bytes a frame needs", "frame size 39 is below the 56 bytes a frame needs"},
        {"frame size below its vertices", [](Bytes& b) { b.PutI32(F::kFrameSizeAt, 52); }, "",
         "frame size 52 is below the 56 bytes a frame needs"},
        {"truncated last frame", [](Bytes& b) { b.data.resize(b.data.size() - 1); },
         "frames run past the end of the file", "frames run past the end of the file"},
        {"too many vertices", [](Bytes& b) { b.PutI32(F::kVertexCountAt, 2049); }, "", "more than 2048 vertices"},
        {"too many texture coordinates", [](Bytes& b) { b.PutI32(F::kTexCoordCountAt, 2049); }, "",
         "more than 2048 texture coordinates"},
        {"too many triangles", [](Bytes& b) { b.PutI32(F::kTriangleCountAt, 2049); }, "", "more than 2048 triangles"},
        {"negative count", [](Bytes& b) { b.PutI32(F::kVertexCountAt, -1); }, "", "negative count in the header"},
        {"no triangles", [](Bytes& b) { b.PutI32(F::kTriangleCountAt, 0); }, "", "no triangles"},
        {"no frames", [](Bytes& b) { b.PutI32(F::kFrameCountAt, 0); }, "", "no frames"},
        {"triangles past the end", [](Bytes& b) { b.PutI32(F::kTrianglesAt, 1 << 30); }, "",
         "triangles run past the end of the file"},
        {"texture coordinates past the end", [](Bytes& b) { b.PutI32(F::kTexCoordsAt, -4); }, "",
         "texture coordinates run past the end of the file"},
    };
    ScratchDirectory folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = Md2File{}.Build();
        c.spoil(bytes);
        const std::string path = folder.Write("model.md2", bytes.data);
        std::vector<std::string> names{"stale"};
        std::string reason;
        const int listed = ListMd2Frames(path, names, &reason);
        if (c.listReason.empty()) {
            // Zero is allowed because the "no frames" case lists none. The names are not compared,
            // since with a frame size of 52 the later ones are looked up 4 or more bytes too
            // early.
            EXPECT_GE(listed, 0);
        } else {
            EXPECT_EQ(listed, -1);
            EXPECT_EQ(reason, c.listReason);
            EXPECT_TRUE(names.empty());
        }
        auto mesh = std::make_unique<ModelMesh>();
        // Listing and reading often give the same text, so a reason left over from the listing
        // could hide a read that gave none.
        reason.clear();
        EXPECT_EQ(ReadMd2Frame(*mesh, path, nullptr, &reason), -1);
        EXPECT_EQ(reason, c.readReason);
        EXPECT_EQ(mesh->vertexCount, 0);
    }
}

TEST(Md2Reader, VertexIndicesOutsideTheListFail)
{
    struct Case {
        std::array<std::int16_t, 6> triangle;
        std::string reason;
    };
    const Case cases[] = {
        {{0, 1, 4, 0, 1, 2}, "triangle uses vertex 4 of 4"},
        {{-1, 1, 2, 0, 1, 2}, "triangle uses vertex -1 of 4"},
    };
    ScratchDirectory folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Md2File file;
        // Only the second triangle is bad. The final count of 0 shows that the good one before it
        // is not kept either.
        file.triangles[1] = c.triangle;
        auto mesh = std::make_unique<ModelMesh>();
        std::string reason;
        EXPECT_EQ(ReadMd2Frame(*mesh, folder.Write("model.md2", file.Build().data), nullptr, &reason), -1);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(mesh->triangleCount, 0);
    }
}

// Unlike a bad vertex index, a bad texture index does not fail the read: the mesh receives 3 or -2
// unchanged although only 0 to 2 exist. Code that uses texFaces after a read must check the range
// itself.
TEST(Md2Reader, TextureIndicesOutsideTheListAreKeptForTheExporterToReplace)
{
    struct Case {
        const char* name;
        std::vector<std::array<std::int16_t, 2>> texCoords;
        std::array<std::int16_t, 3> corners;  // texture indices of the second triangle
        std::array<int, 3> read;               // what the mesh holds for them
    };
    const Case cases[] = {
        {"one past the last", {{0, 0}, {128, 0}, {64, 256}}, {0, 3, 2}, {0, 3, 2}},
        {"negative", {{0, 0}, {128, 0}, {64, 256}}, {2, 1, -2}, {2, 1, -2}},
        // No coordinates at all: the mesh's default texture triangle, as for
        // any model read without them.
        {"none in the file", {}, {0, 1, 2}, {0, 1, 2}},
    };
    ScratchDirectory folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Md2File file;
        file.texCoords = c.texCoords;
        file.triangles[1] = {0, 2, 3, c.corners[0], c.corners[1], c.corners[2]};
        auto mesh = std::make_unique<ModelMesh>();
        std::string reason;
        ASSERT_EQ(ReadMd2Frame(*mesh, folder.Write("model.md2", file.Build().data), nullptr, &reason), 0) << reason;
        ASSERT_EQ(mesh->triangleCount, 2);
        // A file without coordinates still gives 3, those of the default texture triangle, so the
        // indices 0, 1, 2 are valid there.
        EXPECT_EQ(mesh->texCoordCount, c.texCoords.empty() ? 3 : int(c.texCoords.size()));
        // Each triangle takes four words, a count and three indices, so this skips the first one.
        // The second starts at vertex 0, or at vertex 3 if its winding was reversed.
        const std::int32_t* f = mesh->faces + 4;
        const std::int32_t* tf = mesh->texFaces + 4;
        // Finalize may have reversed the winding; corners stay paired.
        std::array<int, 3> read = f[1] == 0 ? std::array<int, 3>{tf[1], tf[2], tf[3]}
                                            : std::array<int, 3>{tf[3], tf[2], tf[1]};
        EXPECT_EQ(read, c.read);
    }
}

TEST(Md2Reader, SampleModelListsAndReadsItsFrames)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    const std::string path = Sample("MD2/sydney.md2");
    std::vector<std::string> names;
    // The counts in this test belong to this particular model and change if another file is
    // installed under its name.
    ASSERT_EQ(ListMd2Frames(path, names), 198);
    ASSERT_EQ(names.size(), 198u);
    EXPECT_EQ(names.front(), "stand1");

    auto mesh = std::make_unique<ModelMesh>();
    const std::string stand1 = "stand1";
    std::string reason;
    ASSERT_EQ(ReadMd2Frame(*mesh, path, &stand1, &reason), 0) << reason;
    EXPECT_EQ(mesh->vertexCount, 342);
    EXPECT_EQ(mesh->triangleCount, 679);
    EXPECT_EQ(mesh->texCoordCount, 456);
    ASSERT_EQ(mesh->groupCount, 1);
    EXPECT_EQ(mesh->groupNames[0], "mesh");
    EXPECT_EQ(mesh->groups[0]->Count(), 679);
    // Skin pixels, not fractions of the skin.
    float largest = 0.0f;
    for (int i = 0; i < mesh->texCoordCount; ++i)
        largest = std::max({largest, mesh->texCoords[i].u, mesh->texCoords[i].v});
    EXPECT_GT(largest, 1.0f);
}

TEST(Md2Reader, TheFirstSkinIsTheTextureOfEveryTriangle)
{
    Md2File md2;
    md2.skins = {"models/monsters/tank/skin.pcx", "pain.pcx"};
    ScratchDirectory folder;
    const std::string path = folder.Write("model.md2", md2.Build().data);
    // Read without asking for textures, as the reference for the check below that asking for them
    // does not alter the mesh.
    auto plain = std::make_unique<ModelMesh>();
    ASSERT_EQ(ReadMd2Frame(*plain, path, nullptr), 0);
    auto mesh = std::make_unique<ModelMesh>();
    ModelTextures textures;
    std::string reason;
    ASSERT_EQ(ReadMd2Frame(*mesh, path, nullptr, &reason, &textures), 0) << reason;

    using Run = std::tuple<int, int, std::string>;
    // One run covers both triangles from face 0; the second skin, "pain.pcx", appears nowhere.
    EXPECT_EQ(importfiles::RunList(textures), (std::vector<Run>{{0, 2, "models/monsters/tank/skin.pcx"}}));
    // Texture coordinates are in pixels of the header's 256 x 256 skin, v down from its top.
    EXPECT_EQ(textures.uSpan, 256.0f);
    EXPECT_EQ(textures.vSpan, 256.0f);
    EXPECT_FALSE(textures.vFromBottom);
    EXPECT_TRUE(importfiles::SameMeshData(*mesh, *plain));

    // A skin list that runs past the end of the file names no skin; the frame still reads.
    Bytes broken = md2.Build();
    // Two skin names need 128 bytes, but only 10 remain after this offset. The textures object
    // still holds the run from the read above, so the empty list also shows that old runs are
    // dropped.
    broken.PutI32(Md2File::kSkinsAt, std::int32_t(broken.Size()) - 10);
    ASSERT_EQ(ReadMd2Frame(*mesh, folder.Write("broken.md2", broken.data), nullptr, &reason, &textures), 0) << reason;
    EXPECT_TRUE(textures.runs.empty());
}
