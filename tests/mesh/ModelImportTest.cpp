/*
 * Drives C3dImportShape::Load over small model files and checks the resulting mesh, the shape's
 * textures and the reported failure reason. Input is either written to a scratch directory by the
 * text and byte builders below or taken from the sample models, and tests that need the samples
 * skip when those are not installed. A ScriptedFrameHost stands in for the dialogs: answers are
 * queued before the load, and the requests it recorded are examined afterwards. LastFailureReason
 * and LastFileName are static, so they tell of the latest load in the process and have to be read
 * before the next one starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ImportFiles.h"
#include "ScratchFiles.h"
#include "ScriptedFrameHost.h"
#include "flexformat/FlexFormat.h"
#include "mesh/C3dImportShape.h"
#include "mesh/ImportFormats.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

using importfiles::Bytes;
using importfiles::Sample;

namespace {

// OBJ face indices count from 1, so "f 1 2 3" uses all three vertices and gives exactly one
// triangle.
const char* const kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// One import with its own mesh, shape and host, so that cases in a loop share nothing but the
// static last-import state. An empty result means the load failed or was cancelled; otherwise it
// holds the name of the loaded file.
struct Import {
    std::unique_ptr<ModelMesh> mesh = std::make_unique<ModelMesh>();
    C3dImportShape shape;
    ScriptedFrameHost host;
    std::optional<std::string> result;

    void Load(const std::string& fileName) { result = shape.Load(*mesh, fileName, host); }
};

// (b - a) x (c - a) of a mesh triangle points away from `centre`.
bool FacesAwayFrom(const ModelMesh& mesh, int t, const Vec3d& centre)
{
    // Each triangle takes four ints in faces, with its corner indices in slots 1 to 3. Triangle 2,
    // for example, reads faces[9], faces[10] and faces[11].
    const Vec3d a(mesh.vertices[mesh.faces[4 * t + 1]]), b(mesh.vertices[mesh.faces[4 * t + 2]]),
        c(mesh.vertices[mesh.faces[4 * t + 3]]);
    // The normal is compared with the line from `centre` to the triangle's centroid. This decides
    // the winding for a convex body with `centre` inside. A triangle without area has a zero
    // normal and fails the strict comparison.
    return Dot(Cross(b - a, c - a), (a + b + c) * (1.0 / 3.0) - centre) > 0.0;
}

// The triangles as a set that ignores face order, starting corner and winding: {5, 1, 0} and {0,
// 5, 1} both become {0, 1, 5}. A multiset keeps duplicates, so a triangle stored twice does not
// pass for one. Winding needs its own check with FacesAwayFrom.
std::multiset<std::array<int, 3>> SortedTriangles(const ModelMesh& mesh)
{
    std::multiset<std::array<int, 3>> triangles;
    for (int t = 0; t < mesh.triangleCount; ++t) {
        std::array<int, 3> corners{mesh.faces[4 * t + 1], mesh.faces[4 * t + 2], mesh.faces[4 * t + 3]};
        std::sort(corners.begin(), corners.end());
        triangles.insert(corners);
    }
    return triangles;
}

// A text DirectX file with one mesh, its texture coordinates and one material.
std::string DirectXText(const std::vector<Vector3>& vertices, const std::vector<std::vector<int>>& faces,
                        const std::vector<std::array<float, 2>>& texCoords, const std::string& texture)
{
    // Writes a count and then the items, with a comma between them and a semicolon after the last.
    // Items bring their own closing semicolon, so a final face of three corners ends as
    // "3;0,1,2;;". A count of zero writes the count alone.
    auto list = [](std::string& out, std::size_t count, auto item) {
        out += " " + std::to_string(count) + ";\n";
        for (std::size_t i = 0; i < count; ++i)
            out += "  " + item(i) + (i + 1 < count ? ",\n" : ";\n");
    };
    std::string x = "xof 0302txt 0032\n";
    // The material stands at the top level under the name Skin, which lets the mesh's material
    // list refer to it as {Skin} further down.
    x += "Material Skin {\n 1.0;1.0;1.0;1.0;;\n 0.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n";
    if (!texture.empty())
        x += " TextureFilename { \"" + texture + "\"; }\n";
    x += "}\nMesh Model {\n";
    list(x, vertices.size(), [&](std::size_t i) {
        return std::to_string(vertices[i].x) + ";" + std::to_string(vertices[i].y) + ";" +
               std::to_string(vertices[i].z) + ";";
    });
    list(x, faces.size(), [&](std::size_t i) {
        std::string face = std::to_string(faces[i].size()) + ";";
        for (std::size_t k = 0; k < faces[i].size(); ++k)
            face += std::to_string(faces[i][k]) + (k + 1 < faces[i].size() ? "," : ";");
        return face;
    });
    // The list states one material, then one material index per face, here 0 for all of them, so
    // its second count has to equal the number of faces.
    x += " MeshMaterialList {\n  1;\n";
    list(x, faces.size(), [](std::size_t) { return std::string("0"); });
    x += "  {Skin}\n }\n";
    // Without coordinates the whole block is left out instead of being written with a count of
    // zero. When given, there should be one pair per vertex, in vertex order.
    if (!texCoords.empty()) {
        x += " MeshTextureCoords {\n";
        list(x, texCoords.size(), [&](std::size_t i) {
            return std::to_string(texCoords[i][0]) + ";" + std::to_string(texCoords[i][1]) + ";";
        });
        x += " }\n";
    }
    return x + "}\n";
}

// A 2 x 2 pixel, 24-bit BMP image.
std::vector<std::uint8_t> TinyBmp()
{
    Bytes b;
    // The sizes have to agree: 54 bytes of headers, which is also the pixel offset, plus 16 bytes
    // of pixels make the file size of 70.
    b.Text("BM", 2).U32(70).U32(0).U32(54);
    b.U32(40).I32(2).I32(2).U16(1).U16(24).U32(0).U32(16).I32(2835).I32(2835).U32(0).U32(0);
    // BMP stores pixels as blue, green, red, so each row is one red and one green pixel. Those 6
    // bytes are padded with two zeros because rows are aligned to 4 bytes, giving 8 per row.
    for (int row = 0; row < 2; ++row)
        b.U8(0).U8(0).U8(255).U8(0).U8(255).U8(0).U8(0).U8(0);
    return b.data;
}

// Box corners: x and y in {-1, 1}, z in {0, 2}; quads wound outward.
const std::vector<Vector3> kBoxVertices = [] {
    std::vector<Vector3> v;
    // The bits of the index choose the corner: bit 0 sets x, bit 1 sets y and bit 2 sets z. Corner
    // 5 is therefore (1, -1, 2). The quads and texture coordinates below rely on this numbering.
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 2.0f : 0.0f});
    return v;
}();
// Outward by the right-hand rule that FacesAwayFrom applies. For {0, 1, 5, 4}, the edges from
// corner 0 are (2, 0, 0) and (2, 0, 2); their cross product (0, -4, 0) points out of the y = -1
// side.
const std::vector<std::vector<int>> kBoxQuads{{0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2},
                                              {1, 3, 7, 5}, {0, 2, 3, 1}, {4, 5, 7, 6}};
// One pair per box corner, taken from bits 0 and 1 of its index, so corner 7 gets (1, 0.25). The
// values 0, 0.25 and 1 survive the trip through decimal text exactly, which allows the test to
// compare them with EXPECT_EQ.
const std::vector<std::array<float, 2>> kBoxTexCoords = [] {
    std::vector<std::array<float, 2>> tc;
    for (int i = 0; i < 8; ++i)
        tc.push_back({float(i & 1), i & 2 ? 0.25f : 0.0f});
    return tc;
}();

// A 24-bit BMP header promising width x height pixels, without the pixels.
std::vector<std::uint8_t> BmpHeader(int width, int height)
{
    Bytes b;
    // The stated file size of 54 covers the headers alone, in line with what is really written.
    b.Text("BM", 2).U32(54).U32(0).U32(54);
    b.U32(40).I32(width).I32(height).U16(1).U16(24).U32(0).U32(0).I32(2835).I32(2835).U32(0).U32(0);
    return b.data;
}

// Watches a named pipe while an import runs: a reader that opened it would
// wait for a writer for ever, so after a grace period the watch opens the
// write end, which lets such a reader go on, and remembers that it had to.
class PipeWatch {
public:
    explicit PipeWatch(std::string path)
        : thread_([this, path = std::move(path)] {
              auto start = std::chrono::steady_clock::now();
              // For the first two seconds the loop only sleeps and checks done_ every 10 ms, so an
              // import that ends in time is never disturbed. Afterwards it tries the pipe in each
              // round, which also releases a reader that opens it again later.
              while (!done_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  if (std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
                      continue;
                  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);  // fails unless a reader waits
                  if (fd >= 0) {
                      // Closing the write end right after this gives the reader an end of file, so
                      // its read returns and the import can finish.
                      readerWaited_ = true;
                      ::close(fd);
                  }
              }
          })
    {
    }
    // A std::thread that is destroyed while still joinable ends the program, so the thread is
    // joined here too when a test leaves its scope without calling Finish.
    ~PipeWatch() { Finish(); }

    // Ends the watch; true when a reader was found waiting on the pipe.
    bool Finish()
    {
        // Call this once the import has returned, since the watch no longer helps a blocked reader
        // afterwards. A second call, such as the destructor's, finds nothing to join and returns
        // the same answer.
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return readerWaited_;
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> readerWaited_{false};
    // Declared last on purpose: members are initialised in this order, and the thread reads both
    // flags as soon as it starts.
    std::thread thread_;
};

// Builds a FlexModel file of a header chunk and a frames chunk, with one single-vertex frame per
// name. That is enough for the frame names to be listed.
std::vector<std::uint8_t> FlexModelFile(const std::vector<std::string>& frameNames)
{
    FlexHeader header;
    header.vertexCount = 1;
    header.frameSize = 44;
    header.frameCount = int(frameNames.size());
    std::vector<std::uint8_t> out;
    AppendChunkHeader(out, "header", 2, kFlexHeaderSize);
    AppendFlexHeader(out, header);
    // The chunk length is the number of frames times the frameSize stated in the header, so two
    // names give 88 bytes. The 44 appears in both places and goes with the one vertex per frame;
    // changing one means changing the others.
    AppendChunkHeader(out, "frames", 1, 44 * header.frameCount);
    for (const std::string& name : frameNames) {
        FlexFrame frame;
        SetFlexText(frame.name, kFlexFrameNameSize, name.c_str());
        frame.vertices.resize(1);
        AppendFlexFrame(out, frame);
    }
    return out;
}

}  // namespace

TEST(ModelImport, TheFilterListsAllModelsThenEveryFormatRowThenAllFiles)
{
    // Rebuilds the filter from the format table, so a row added to the table but not to
    // kImportFilter shows up here. The first extension gets "*" and later ones ";*", giving
    // "*.x;*.dxf" and so on.
    std::string patterns, built;
    for (const ImportFormatRow& row : kImportFormats) {
        patterns += (patterns.empty() ? "*" : ";*") + std::string(row.extension);
        built += std::string(row.label) + "|*" + std::string(row.extension) + "|";
    }
    EXPECT_EQ("All Model Files (" + patterns + ")|" + patterns + "|" + built + "All Files (*.*)|*.*||", kImportFilter);
}

TEST(ModelImport, TheExtensionPicksTheReaderWithoutAsking)
{
    ScratchDirectory folder;
    folder.Write("MODEL.OBJ", kTriangleObj);
    folder.Write("model", kTriangleObj);
    // The content is a valid OBJ triangle, so the expected failure shows that the extension
    // decides, not what the file holds. The upper-case and mixed-case names beside it show that
    // case does not matter.
    folder.Write("model.stl", kTriangleObj);
    folder.Write("empty.DxF", "");
    struct Case {
        std::string name;
        int triangles;       // -1: the import fails
        std::string reason;
    };
    const Case cases[] = {
        {"MODEL.OBJ", 1, ""},
        {"empty.DxF", 12, ""},
        {"not-there.dxf", 12, ""},  // AutoCAD files are never read
        {"model", -1, "no file extension"},
        {"model.stl", -1, "unknown file extension '.stl'"},
        {"missing.obj", -1, "cannot open the file (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Import import;
        const std::string path = folder.File(c.name);
        import.Load(path);
        // A given name must never lead to a dialog, not even when the load fails.
        EXPECT_TRUE(import.host.openFileRequests.empty());
        EXPECT_TRUE(import.host.frameNameLists.empty());
        EXPECT_EQ(C3dImportShape::LastFailureReason(), c.reason);
        // The name is remembered for failed imports as well as for successful ones.
        EXPECT_EQ(C3dImportShape::LastFileName(), path);
        if (c.triangles < 0) {
            EXPECT_FALSE(import.result);
            EXPECT_EQ(import.shape.FaceCount(), 0);
            continue;
        }
        ASSERT_TRUE(import.result);
        EXPECT_EQ(*import.result, path);
        EXPECT_EQ(import.mesh->triangleCount, c.triangles);
        EXPECT_EQ(import.shape.FaceCount(), c.triangles);
        EXPECT_EQ(import.shape.GetName(), "File object: " + path);
    }
}

TEST(ModelImport, WithoutANameTheUserChoosesTheFile)
{
    ScratchDirectory folder;
    const std::string path = folder.Write("model.obj", kTriangleObj);

    // No answer is queued, so the file dialog counts as cancelled. The result is then empty and so
    // is the reason, which is how a cancel differs from a failure.
    Import cancelled;
    cancelled.Load("");
    EXPECT_FALSE(cancelled.result);
    EXPECT_EQ(C3dImportShape::LastFailureReason(), "");
    ASSERT_EQ(cancelled.host.openFileRequests.size(), 1u);
    const FileDialogRequest& request = cancelled.host.openFileRequests[0];
    EXPECT_EQ(request.defaultExtension, ".x");
    EXPECT_EQ(request.initialName, "");
    EXPECT_TRUE(request.hideReadOnly);
    // Spelled out in full, unlike the test that derives the filter from the table, so a change to
    // the order or labels of the formats is noticed here.
    EXPECT_EQ(request.filter,
              "All Model Files (*.x;*.dxf;*.obj;*.3ds;*.md2;*.fm)|*.x;*.dxf;*.obj;*.3ds;*.md2;*.fm|"
              "DirectX Files (*.x)|*.x|AutoCAD Files (*.dxf)|*.dxf|WaveFront Files (*.obj)|*.obj|"
              "3D Studio Files (*.3ds)|*.3ds|Quake 2 Files (*.md2)|*.md2|Heretic II Files (.fm)|*.fm|"
              "All Files (*.*)|*.*||");

    Import chosen;
    chosen.host.openFileAnswers.push_back(path);
    chosen.Load("");
    ASSERT_TRUE(chosen.result);
    EXPECT_EQ(*chosen.result, path);
    EXPECT_EQ(C3dImportShape::LastFileName(), path);
    // The name carries the file chosen in the dialog.
    EXPECT_EQ(chosen.shape.GetName(), "File object: " + path);
}

TEST(ModelImport, PlaceholderCubeIsTheListedCubeTurnedOutward)
{
    auto mesh = std::make_unique<ModelMesh>();
    // The old group has to be gone afterwards: the builder replaces the contents of the mesh and
    // does not add to them.
    mesh->AddGroup("stale");
    ASSERT_EQ(BuildPlaceholderCube(*mesh, "any.dxf"), 0);
    ASSERT_EQ(mesh->vertexCount, 8);
    const Vector3 corners[8] = {{-10, -10, -10}, {-10, -10, 10}, {10, -10, 10}, {10, -10, -10},
                                {-10, 10, -10},  {-10, 10, 10},  {10, 10, 10},  {10, 10, -10}};
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(mesh->vertices[v], corners[v]);
    // Corner numbers are in ascending order, as SortedTriangles returns them. This fixes which
    // triangles exist, and the loop that follows checks which way each one faces.
    const std::multiset<std::array<int, 3>> listed{{0, 2, 3}, {0, 1, 2}, {3, 6, 7}, {2, 3, 6}, {4, 5, 6}, {4, 6, 7},
                                                   {0, 1, 5}, {0, 4, 5}, {0, 4, 7}, {0, 3, 7}, {2, 5, 6}, {1, 2, 5}};
    EXPECT_EQ(SortedTriangles(*mesh), listed);
    for (int t = 0; t < 12; ++t)
        EXPECT_TRUE(FacesAwayFrom(*mesh, t, {0, 0, 0})) << "triangle " << t;
    EXPECT_EQ(mesh->texCoordCount, 3);
    EXPECT_EQ(mesh->groupCount, 0);
    EXPECT_EQ(mesh->usedVertices.Count(), 8);
}

TEST(ModelImport, Md2FilesOfferTheirFramesForTheChoice)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    const std::string path = Sample("MD2/sydney.md2");
    // The three ways out of the frame dialog: a known frame, a name that the file lacks, and a
    // cancel. The last two both leave the mesh empty, but only the unknown name gives a reason.
    struct Case {
        std::optional<std::string> answer;
        std::string reason;  // empty with an answer: the frame is read
    };
    const Case cases[] = {
        {"stand1", ""},
        {"no-such-frame", "no frame named 'no-such-frame'"},
        {std::nullopt, ""},  // cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("cancel"));
        Import import;
        import.host.frameNameAnswers.push_back(c.answer);
        import.Load(path);
        ASSERT_EQ(import.host.frameNameLists.size(), 1u);
        EXPECT_EQ(import.host.frameNameLists[0].size(), 198u);
        EXPECT_EQ(import.host.frameNameLists[0].front(), "stand1");
        EXPECT_EQ(C3dImportShape::LastFailureReason(), c.reason);
        // Both conditions are needed, because a cancelled choice also has an empty reason.
        if (c.answer && c.reason.empty()) {
            ASSERT_TRUE(import.result);
            EXPECT_EQ(import.mesh->triangleCount, 679);
            EXPECT_EQ(import.shape.FaceCount(), 679);
            EXPECT_EQ(import.shape.GetName(), "File object: " + path);
        } else {
            EXPECT_FALSE(import.result);
            EXPECT_EQ(import.mesh->triangleCount, 0);
        }
    }
}

TEST(ModelImport, FlexModelImportsFailAfterTheFrameChoice)
{
    ScratchDirectory folder;
    // The chosen frame is one of those offered, so the failure comes from the format and not from
    // the name.
    Import import;
    import.host.frameNameAnswers.push_back("walk1");
    import.Load(folder.Write("model.fm", FlexModelFile({"stand", "walk1"})));
    EXPECT_FALSE(import.result);
    ASSERT_EQ(import.host.frameNameLists.size(), 1u);
    EXPECT_EQ(import.host.frameNameLists[0], (std::vector<std::string>{"stand", "walk1"}));
    EXPECT_EQ(C3dImportShape::LastFailureReason(), "frames of FlexModel files cannot be imported");

    // A file whose frames cannot be listed fails before any dialog, as does
    // an MD2 file that is too short.
    for (const char* name : {"broken.fm", "broken.md2"}) {
        // No frame answer is queued, and the empty frameNameLists shows that the host was not
        // asked for one.
        Import broken;
        broken.Load(folder.Write(name, "too short"));
        EXPECT_FALSE(broken.result);
        EXPECT_TRUE(broken.host.frameNameLists.empty());
        EXPECT_FALSE(C3dImportShape::LastFailureReason().empty());
    }
}

TEST(ModelImport, DirectXKeepsTheFileGeometryAndItsTexture)
{
    ScratchDirectory folder;
    folder.Write("skin.bmp", TinyBmp());
    // The same box is loaded with an image that exists and with one that does not. A texture that
    // cannot be found must not fail the import; the faces just have no skin.
    for (const std::string texture : {"skin.bmp", "missing.bmp"}) {
        SCOPED_TRACE(texture);
        const std::string path =
            folder.Write("box.x", DirectXText(kBoxVertices, kBoxQuads, kBoxTexCoords, texture));
        // The mesh gets leftover texture coordinates and a group before the load, so the zero
        // counts checked below prove that the import clears them.
        Import import;
        import.mesh->texCoordCount = 5;
        import.mesh->AddGroup("stale");
        import.Load(path);
        ASSERT_TRUE(import.result) << C3dImportShape::LastFailureReason();
        const ModelMesh& mesh = *import.mesh;

        // The file's vertices, shared by its quads, each split in two
        // triangles that keep the quad's outward winding.
        ASSERT_EQ(mesh.vertexCount, 8);
        // Looked up by value, because the reader may store the vertices in another order than the
        // file.
        for (const Vector3& v : kBoxVertices)
            EXPECT_NE(std::find(mesh.vertices, mesh.vertices + 8, v), mesh.vertices + 8);
        ASSERT_EQ(mesh.triangleCount, 12);
        // The box spans z from 0 to 2, so its centre is (0, 0, 1) and not the origin.
        for (int t = 0; t < 12; ++t)
            EXPECT_TRUE(FacesAwayFrom(mesh, t, {0, 0, 1})) << "triangle " << t;

        // Geometry only: no texture coordinates, groups or used vertices,
        // and no Finalize.
        EXPECT_EQ(mesh.texCoordCount, 0);
        EXPECT_EQ(mesh.groupCount, 0);
        EXPECT_EQ(mesh.usedVertices.Count(), 0);

        // The shape carries the file's texture coordinates and, when it
        // loads, its texture on every face.
        const auto& texCoords = import.shape.TexCoords();
        ASSERT_EQ(texCoords.size(), 8u);
        for (int v = 0; v < 8; ++v) {
            // Finds which box corner this mesh vertex came from, so that its texture coordinates
            // can be compared whatever the order. All eight corners differ, so the match is
            // unique.
            auto i = std::size_t(std::find(kBoxVertices.begin(), kBoxVertices.end(), mesh.vertices[v]) -
                                 kBoxVertices.begin());
            EXPECT_EQ(texCoords[std::size_t(v)].u, kBoxTexCoords[i][0]);
            EXPECT_EQ(texCoords[std::size_t(v)].v, kBoxTexCoords[i][1]);
        }
        for (int f = 0; f < import.shape.FaceCount(); ++f) {
            const C3dTexture* loaded = import.shape.FaceSkin(f);
            if (texture == "skin.bmp") {
                ASSERT_NE(loaded, nullptr);
                // The width comes from the 2 x 2 image itself, so the picture was really read and
                // not merely named.
                EXPECT_EQ(loaded->Width(), 2);
            } else {
                EXPECT_EQ(loaded, nullptr);
            }
        }
        EXPECT_EQ(import.shape.GetName(), "File object: " + path);
    }
}

TEST(ModelImport, DirectXFilesBeyondTheCapacitiesFail)
{
    // n loose triangles with three vertices each; or n triangles fanned
    // round a ring of 1000 vertices (again and again).
    auto loose = [](int n) {
        std::vector<Vector3> vertices;
        std::vector<std::vector<int>> faces;
        for (int t = 0; t < n; ++t) {
            // Each triangle lies at its own x, so no two vertices coincide and merging equal ones
            // cannot lower the count. The third corner is raised to z = 1 because three points on
            // a line would have no area.
            for (int k = 0; k < 3; ++k)
                vertices.push_back({float(t), float(k), float(k == 2)});
            faces.push_back({3 * t, 3 * t + 1, 3 * t + 2});
        }
        return DirectXText(vertices, faces, {}, "");
    };
    auto fan = [](int n) {
        std::vector<Vector3> vertices{{0, 0, 0}};
        std::vector<std::vector<int>> faces;
        for (int i = 0; i < 1000; ++i)
            vertices.push_back({float(i), 1, 0});
        // Corner 0 is the hub, and the modulo wraps the ring: t = 999 gives {0, 1000, 1} and t =
        // 1000 starts over with {0, 1, 2}. Only 1001 vertices are used, so the triangle limit is
        // met alone, and repeated triangles must still be counted.
        for (int t = 0; t < n; ++t)
            faces.push_back({0, 1 + t % 1000, 1 + (t + 1) % 1000});
        return DirectXText(vertices, faces, {}, "");
    };
    struct Case {
        std::string text;
        std::string reason;
    };
    // Each limit is tested on both sides. 682 loose triangles need 2046 vertices and fit, while
    // 683 need 2049 and do not, although their number is far below the triangle limit.
    const Case cases[] = {
        {fan(MaxMeshTriangles), ""},
        {fan(MaxMeshTriangles + 1), "more than 2048 triangles"},
        {loose(682), ""},  // 2046 vertices
        {loose(683), "more than 2048 vertices"},
    };
    ScratchDirectory folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Import import;
        import.Load(folder.Write("model.x", c.text));
        EXPECT_EQ(C3dImportShape::LastFailureReason(), c.reason);
        EXPECT_EQ(bool(import.result), c.reason.empty());
    }
}

TEST(ModelImport, SampleFilesLoad)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    struct Case {
        std::string file;
        int vertices;
        int triangles;
        int groups;
    };
    // The text, binary and compressed cubes must give the same figures. Their group count is 0
    // because the DirectX import brings no groups, unlike the OBJ and 3DS samples.
    const Case cases[] = {
        {"OBJ/box.obj", 8, 6, 1},  // quads: one triangle each
        {"3DS/test1.3ds", 288, 108, 9},
        {"3DS/fels.3ds", 386, 768, 1},
        {"X/test_cube_text.x", 8, 12, 0},
        {"X/test_cube_binary.x", 8, 12, 0},
        {"X/test_cube_compressed.x", 8, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Import import;
        import.Load(Sample(c.file));
        ASSERT_TRUE(import.result) << C3dImportShape::LastFailureReason();
        EXPECT_EQ(import.mesh->vertexCount, c.vertices);
        EXPECT_EQ(import.mesh->triangleCount, c.triangles);
        EXPECT_EQ(import.mesh->groupCount, c.groups);
        EXPECT_EQ(import.shape.FaceCount(), c.triangles);
    }
}

TEST(ModelImport, DirectXSamplesFindTheirTexturesBesideTheFile)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    // Three materials split the file's one mesh; each names its image by a
    // path of the machine that wrote it, and the image lies beside the file.
    Import cube;
    cube.Load(Sample("X/kwxport_test_cubewithvcolors.x"));
    ASSERT_TRUE(cube.result) << C3dImportShape::LastFailureReason();
    EXPECT_EQ(cube.mesh->triangleCount, 12);
    // Distinct texture pointers, one for each material. A face without a skin would add a null
    // pointer to the set, so the count of nulls is checked as well.
    std::set<const C3dTexture*> textures;
    for (int f = 0; f < cube.shape.FaceCount(); ++f)
        textures.insert(cube.shape.FaceSkin(f));
    EXPECT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures.count(nullptr), 0u);

    // A relative name with Windows separators.
    Import sample;
    sample.Load(Sample("X/test.x"));
    ASSERT_TRUE(sample.result) << C3dImportShape::LastFailureReason();
    ASSERT_GT(sample.shape.FaceCount(), 0);
    EXPECT_NE(sample.shape.FaceSkin(0), nullptr);
}

TEST(ModelImport, BrokenAndOversizedSampleFilesFailWithAReason)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    std::vector<std::string> files{Sample("OBJ/WusonOBJ.obj"), Sample("X/Testwuson.X")};
    for (const auto& entry : std::filesystem::directory_iterator(Sample("invalid")))
        files.push_back(entry.path().string());
    // Guards against an almost empty sample folder, with which the loop would pass while testing
    // next to nothing.
    ASSERT_GT(files.size(), 10u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Import import;
        import.Load(file);
        EXPECT_FALSE(import.result);
        EXPECT_FALSE(C3dImportShape::LastFailureReason().empty());
    }
}

// A model or texture name can lead to a pipe or a device as easily as to a
// file. Opening a pipe for reading waits for a writer, so the import used to
// hang there; and a few bytes of image header promising a huge texture were
// decoded into gigabytes.
TEST(ModelImport, PipesAreRefusedAndTexturesBeyondTheSizeLeftOutWithoutWaiting)
{
    ScratchDirectory folder;
    // One name per file format that is read. AutoCAD names are left out, since those imports give
    // the placeholder cube without opening the file.
    for (const std::string name : {"model.obj", "model.3ds", "model.md2", "model.fm", "model.x"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        PipeWatch watch(path);
        // A frame answer is queued so that a reader that got as far as the dialog would carry on
        // and not stop there as cancelled.
        Import import;
        import.host.frameNameAnswers.push_back(std::string("frame"));
        import.Load(path);
        EXPECT_FALSE(watch.Finish()) << "the import waited on the pipe";
        EXPECT_FALSE(import.result);
        EXPECT_EQ(C3dImportShape::LastFailureReason(), "not a regular file");
    }

    const std::string pipe = folder.File("pipe.bmp");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // One image is a single long row that would decode to only about 12 KB; the other, at 3 bytes
    // per pixel, would take 1.2 GB.
    folder.Write("wide.bmp", BmpHeader(4097, 1));
    folder.Write("huge.bmp", BmpHeader(20000, 20000));
    for (const std::string texture : {"pipe.bmp", "wide.bmp", "huge.bmp"}) {
        SCOPED_TRACE(texture);
        // The watch is on the pipe in every round, though only the first texture names it. In
        // contrast to a model that is a pipe, a refused texture leaves the import successful and
        // the faces without a skin.
        PipeWatch watch(pipe);
        Import import;
        import.Load(folder.Write("box.x", DirectXText(kBoxVertices, kBoxQuads, kBoxTexCoords, texture)));
        EXPECT_FALSE(watch.Finish()) << "the texture load waited on the pipe";
        ASSERT_TRUE(import.result) << C3dImportShape::LastFailureReason();
        EXPECT_EQ(import.shape.FaceSkin(0), nullptr);
    }
}

// Files that Assimp cannot cope with: it reads a material list whose one
// material follows a stray word through a null pointer (found by fuzzing),
// and it reserves room for whatever vertex count a file states. The DirectX
// reader process takes the crash or the failed allocation: the import fails
// with the reason, and this process goes on to load the next file.
TEST(ModelImport, DirectXFilesThatBreakTheirReaderFailAndTheNextFileStillLoads)
{
    // The body of a mesh with one triangle, from its vertex count on. The count " 3;" takes up
    // exactly the first three characters, so substr(3) removes it and lets a case state another
    // number.
    const std::string triangle = " 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n";
    struct Case {
        const char* what;
        std::string text;
        const char* reasonStart;
    };
    // The first case must fail with the reader's own message. The second leaves the start of the
    // reason empty because it accepts any reason that is not empty.
    const Case cases[] = {
        {"stray word before the material",
         "xof 0303txt 0032\nMesh tri {\n" + triangle +
             " MeshMaterialList {\n  1;\n  1;\n  0;\n"
             "  junk Material {\n   1.0;1.0;1.0;1.0;;\n   0.0;\n   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n  }\n }\n}\n",
         "the DirectX reader could not read the file: "},
        {"400 million vertices stated", "xof 0303txt 0032\nMesh tri {\n 400000000;" + triangle.substr(3) + "}\n", ""},
    };
    ScratchDirectory folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Import broken;
        broken.Load(folder.Write("broken.x", c.text));
        EXPECT_FALSE(broken.result);
        const std::string reason = C3dImportShape::LastFailureReason();
        EXPECT_FALSE(reason.empty());
        // rfind with position 0 matches only at the start of the string, so this is a prefix test;
        // an empty prefix is found at 0 and passes.
        EXPECT_EQ(reason.rfind(c.reasonStart, 0), 0u) << reason;
        EXPECT_TRUE(broken.host.messages.empty());

        // A fresh import after each failure shows that a reader that broke does not spoil the next
        // load.
        Import good;
        good.Load(folder.Write("box.x", DirectXText(kBoxVertices, kBoxQuads, kBoxTexCoords, "")));
        ASSERT_TRUE(good.result) << C3dImportShape::LastFailureReason();
        EXPECT_EQ(good.mesh->triangleCount, 12);
    }
}
