/*
 * Writes OBJ text to a scratch file, reads it back with ReadObjFile and checks the mesh, groups,
 * failure reasons and material images that come out. A result of 0 means success; -1 comes with a
 * reason and leaves the mesh empty. Corner numbers in the text count from 1, or back from the
 * latest entry when negative, while the mesh counts from 0, so most expected values are one less
 * than what the text says. Triangle checks go through a helper that accepts either winding.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ImportFiles.h"
#include "ScratchFiles.h"
#include "MeshFixtures.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"
#include "mesh/ModelTextures.h"


namespace {

// Finalize may reverse a triangle's winding (first and third corner swapped,
// in both lists); either way the corners must pair up as written.
void ExpectTriangle(const ModelMesh& mesh, int t, std::array<int, 3> vertices, std::array<int, 3> texCoords)
{
    const std::int32_t* f = mesh.faces + 4 * t;
    const std::int32_t* tf = mesh.texFaces + 4 * t;
    std::array<int, 3> v{f[1], f[2], f[3]}, tc{tf[1], tf[2], tf[3]};
    // Only the swap of first and third corner is allowed for, and it is applied to both lists
    // together. A rotated triangle still fails: 1, 2, 0 becomes 0, 2, 1, which is not 0, 1, 2.
    if (v != vertices) {
        std::swap(v[0], v[2]);
        std::swap(tc[0], tc[2]);
    }
    EXPECT_EQ(v, vertices) << "triangle " << t;
    EXPECT_EQ(tc, texCoords) << "triangle " << t;
}

struct Read {
    std::unique_ptr<ModelMesh> mesh = std::make_unique<ModelMesh>();
    int result = 0;
    std::string reason;
};

// Every call reads into a fresh mesh. The folder goes out of scope on return, so whatever a test
// needs must already be in the returned Read.
Read ReadText(const std::string& text)
{
    ScratchDirectory folder;
    Read read;
    read.result = ReadObjFile(*read.mesh, folder.Write("model.obj", text), &read.reason);
    return read;
}

std::string Repeat(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

}  // namespace

TEST(ObjReader, LinesGiveVerticesTextureCoordinatesAndTriangles)
{
    Read read = ReadText(
        "# a comment\n"
        "v 1.5 -2e1 +3\n"
        "v 4\n"
        "v 0 1 0\r\n"
        "\tv  0 0 1 extra\n"
        "v 1 1 0\nv 1 0 1\nv 0 1 1\n"
        "vn 0 0 1\n"
        "vt 0.25 0.75 9\n"
        "vt 1 0\nvt 0 1\n"
        "usemtl skin\n"
        "f 7/3 1 2\n"         // vertex 6 with texture 2; plain corners take texture 0
        "f 1/1 2/2 3/3\n"
        "f 1 2 3 4\n"         // one triangle from the first three corners
        "f 7//2 5/1/1 6\n"    // no texture number after the first "/": -1
        "f -3 -2 -1\n"        // counted back from the last vertex read
        "f -3/-3 -2/-2 -1/-1\n"  // texture numbers count back the same way
        "f 4/-1 2/+2 3/-4\n");   // one before the first coordinate names none
    ASSERT_EQ(read.result, 0) << read.reason;
    const ModelMesh& mesh = *read.mesh;

    ASSERT_EQ(mesh.vertexCount, 7);
    // Signs and exponents are accepted: -2e1 is -20 and +3 is 3.
    EXPECT_EQ(mesh.vertices[0], (Vector3{1.5f, -20.0f, 3.0f}));
    // The line "v 4" gives x alone, and the missing coordinates become 0.
    EXPECT_EQ(mesh.vertices[1], (Vector3{4.0f, 0.0f, 0.0f}));
    EXPECT_EQ(mesh.vertices[3], (Vector3{0.0f, 0.0f, 1.0f}));
    // Three "vt" lines give three entries. The "vn" line adds nothing here, and the extra 9 on the
    // first "vt" line is ignored.
    ASSERT_EQ(mesh.texCoordCount, 3);
    EXPECT_EQ(mesh.texCoords[0].u, 0.25f);
    EXPECT_EQ(mesh.texCoords[0].v, 0.75f);

    ASSERT_EQ(mesh.triangleCount, 7);
    // Corner 7/3 becomes vertex 6 with texture coordinate 2.
    ExpectTriangle(mesh, 0, {6, 0, 1}, {2, 0, 0});
    ExpectTriangle(mesh, 1, {0, 1, 2}, {0, 1, 2});
    ExpectTriangle(mesh, 2, {0, 1, 2}, {0, 0, 0});
    ExpectTriangle(mesh, 3, {6, 4, 5}, {-1, 0, 0});
    // With seven vertices read, -3 means 7 - 3 = 4, so the face covers the last three vertices.
    ExpectTriangle(mesh, 4, {4, 5, 6}, {0, 0, 0});
    ExpectTriangle(mesh, 5, {4, 5, 6}, {0, 1, 2});
    // With three texture coordinates, -1 gives 3 - 1 = 2 and +2 gives 1. For -4 the sum is 3 - 4 =
    // -1, which stays as the mark for no coordinate and is not an error, unlike a bad vertex
    // number.
    ExpectTriangle(mesh, 6, {3, 1, 2}, {2, 1, -1});
    // Seven triangles fill entries 0 to 27, so the closing 0 of both lists is at 28.
    EXPECT_EQ(mesh.faces[4 * 7], 0);
    EXPECT_EQ(mesh.texFaces[4 * 7], 0);

    // Without a "g" line every triangle is in the group "default".
    ASSERT_EQ(mesh.groupCount, 1);
    EXPECT_EQ(mesh.groupNames[0], "default");
    EXPECT_EQ(meshfixtures::Members(*mesh.groups[0]), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

// A face joins every group named on the latest "g" line, and a bare "g" leaves the faces after it
// ungrouped. Faces before the first "g" line go to "default".
TEST(ObjReader, GroupLinesChooseTheGroupsOfTheFacesThatFollow)
{
    Read read = ReadText(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
        "f 1 2 3\n"
        "g arm leg\r\n"
        "f 1 2 4\n"
        "g arm\r\n"
        "f 1 3 4\n"
        "g\n"
        "f 2 3 4\n"   // in no group
        "g leg\n");
    ASSERT_EQ(read.result, 0) << read.reason;
    const ModelMesh& mesh = *read.mesh;
    // Naming a group again selects the existing one. This also needs the carriage return dropped,
    // or "leg" from the first line and "leg" from the last would be two groups.
    ASSERT_EQ(mesh.groupCount, 3);
    EXPECT_EQ(mesh.groupNames[0], "default");
    EXPECT_EQ(mesh.groupNames[1], "arm");
    EXPECT_EQ(mesh.groupNames[2], "leg");
    EXPECT_EQ(meshfixtures::Members(*mesh.groups[0]), (std::vector<int>{0}));
    // Triangle 1 follows "g arm leg" and so is in both groups; triangle 2 follows "g arm" alone.
    EXPECT_EQ(meshfixtures::Members(*mesh.groups[1]), (std::vector<int>{1, 2}));
    EXPECT_EQ(meshfixtures::Members(*mesh.groups[2]), (std::vector<int>{1}));

    // No "vt" lines: the default texture coordinates, shared by all triangles.
    ASSERT_EQ(mesh.texCoordCount, 3);
    EXPECT_EQ(mesh.texCoords[1].v, 10.0f);
    EXPECT_EQ(mesh.texCoords[2].u, 5.0f);
    ExpectTriangle(mesh, 0, {0, 1, 2}, {0, 1, 2});
    ExpectTriangle(mesh, 1, {0, 1, 3}, {0, 1, 2});
    ExpectTriangle(mesh, 2, {0, 2, 3}, {0, 1, 2});
    ExpectTriangle(mesh, 3, {1, 2, 3}, {0, 1, 2});
}

TEST(ObjReader, GroupsBeyondTheLastSlotAreIgnored)
{
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // Each part has one face. The last two parts find the table full, but their faces are still
    // read, so the triangle count passes the group count by two.
    for (int g = 0; g < MaxGroups + 2; ++g)
        text += "g part" + std::to_string(g) + "\nf 1 2 3\n";
    Read read = ReadText(text);
    ASSERT_EQ(read.result, 0) << read.reason;
    EXPECT_EQ(read.mesh->groupCount, MaxGroups);
    EXPECT_EQ(read.mesh->groupNames[MaxGroups - 1], "part" + std::to_string(MaxGroups - 1));
    EXPECT_EQ(read.mesh->triangleCount, MaxGroups + 2);
}

TEST(ObjReader, ALineLongerThan255CharactersIsReadInPieces)
{
    // A polygon of 100 corners: its first piece gives one triangle, the
    // pieces after it start with corner numbers and are skipped.
    std::string polygon = "f";
    // The line comes to 293 characters: "f", then 9 numbers of 2 with their blank, 90 of 3 and one
    // of 4.
    for (int k = 1; k <= 100; ++k)
        polygon += " " + std::to_string(k);
    ASSERT_GT(polygon.size(), 255u);
    // A hundred vertices make every corner number valid, so the outcome depends on the line length
    // alone.
    Read read = ReadText(Repeat("v 0 0 0\n", 100) + polygon + "\n");
    ASSERT_EQ(read.result, 0) << read.reason;
    EXPECT_EQ(read.mesh->triangleCount, 1);
}

TEST(ObjReader, BadFilesFailWithTheirReasonAndAnEmptyMesh)
{
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        std::string text;
        std::string reason;
    };
    // The reason quotes the corner as the file has it, so -4 and x appear unchanged. The count
    // after "of" is what had been read by that line, which is why a face placed before its
    // vertices reports 0. The capacity cases each go one past the limit.
    const Case cases[] = {
        {triangle + "f 1 2 9\n", "face uses vertex 9 of 3"},
        {triangle + "f 0 1 2\n", "face uses vertex 0 of 3"},
        {triangle + "f -4 1 2\n", "face uses vertex -4 of 3"},
        {"f 1 2 3\n" + triangle, "face uses vertex 1 of 0"},
        {triangle + "f 1 2 3\nf 1 x 3\n", "face uses vertex x of 3"},
        {triangle + "f 1 2\n", "face with fewer than 3 corners"},
        {triangle + "f\n", "face with fewer than 3 corners"},
        {triangle, "no triangles"},
        {"", "no triangles"},
        {Repeat("v 1 2 3\n", MaxMeshVertices + 1) + "f 1 2 3\n", "more than 2048 vertices"},
        {triangle + Repeat("vt 1 2\n", MaxMeshTexCoords + 1) + "f 1 2 3\n", "more than 2048 texture coordinates"},
        {triangle + Repeat("f 1 2 3\n", MaxMeshTriangles + 1), "more than 2048 triangles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Read read = ReadText(c.text);
        EXPECT_EQ(read.result, -1);
        EXPECT_EQ(read.reason, c.reason);
        // The mesh must be emptied even when good lines came first, as in the case where a valid
        // face precedes the one with x.
        EXPECT_EQ(read.mesh->vertexCount, 0);
        EXPECT_EQ(read.mesh->triangleCount, 0);
        EXPECT_EQ(read.mesh->groupCount, 0);
    }

    auto mesh = std::make_unique<ModelMesh>();
    std::string reason;
    EXPECT_EQ(ReadObjFile(*mesh, "/nonexistent/model.obj", &reason), -1);
    // Searching backwards from position 0 can match only at the start, so this tests the opening
    // words and leaves the rest of the reason open.
    EXPECT_EQ(reason.rfind("cannot open the file", 0), 0u) << reason;
    EXPECT_EQ(ReadObjFile(*mesh, "/nonexistent/model.obj"), -1);  // the reason is optional
}

TEST(ObjReader, UTF16TextIsRefusedAsSuch)
{
    // A tool that saves "Unicode" text writes two bytes a character, in
    // either order, with or without a byte-order mark.
    auto utf16 = [](const std::string& text, bool bigEndian, bool mark) {
        std::string bytes;
        // Pairs each character with a zero byte, placed first for big-endian and last for
        // little-endian. That is enough because the test text is plain ASCII.
        auto put = [&](unsigned char c) {
            bytes += bigEndian ? '\0' : char(c);
            bytes += bigEndian ? char(c) : '\0';
        };
        if (mark)
            bytes += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : text)
            put(static_cast<unsigned char>(c));
        return bytes;
    };
    const std::string text = "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n";
    for (bool bigEndian : {false, true}) {
        for (bool mark : {false, true}) {
            SCOPED_TRACE(std::string(bigEndian ? "big" : "little") + (mark ? "-endian with a mark" : "-endian"));
            Read read = ReadText(utf16(text, bigEndian, mark));
            EXPECT_EQ(read.result, -1);
            EXPECT_EQ(read.reason, "the file is UTF-16 text; save it as ASCII or UTF-8");
            EXPECT_EQ(read.mesh->triangleCount, 0);
        }
    }
    // The same text in single bytes reads well, so the refusals above come from the encoding
    // alone.
    ASSERT_EQ(ReadText(text).result, 0);

    // UTF-8 with its mark: the first line is read like the others.
    Read marked = ReadText("\xEF\xBB\xBF" + text);
    // If the mark stuck to the first "v", that vertex would be lost and the face would ask for
    // vertex 3 of 2.
    ASSERT_EQ(marked.result, 0) << marked.reason;
    EXPECT_EQ(marked.mesh->vertexCount, 3);
    EXPECT_EQ(marked.mesh->triangleCount, 1);
}

TEST(ObjReader, TheCapacitiesThemselvesFit)
{
    // The face uses number 2048, index 2047, so the very last vertex must be usable as well as
    // stored.
    Read read = ReadText(Repeat("v 1 2 3\n", MaxMeshVertices) + Repeat("vt 1 2\n", MaxMeshTexCoords) +
                         "f 1 2 2048\n");
    ASSERT_EQ(read.result, 0) << read.reason;
    EXPECT_EQ(read.mesh->vertexCount, MaxMeshVertices);
    EXPECT_EQ(read.mesh->texCoordCount, MaxMeshTexCoords);
}

TEST(ObjReader, MaterialsGiveTheImagesTheirTrianglesWear)
{
    ScratchDirectory folder;
    // Material names may contain blanks, and the options before an image name, with one or three
    // values here, must be stepped over. Keywords match in any letter case. The blank inside
    // "cloth 2.png" belongs to the name, but the one at its end does not.
    folder.Write("skin.mtl",
                 "newmtl Skin Tone\n"
                 "Kd 1 1 1\n"
                 "map_Kd -s 1 1 1 -clamp on -imfchan r images\\face.png\n"
                 "newmtl plain\n"
                 "Kd 0.5 0.5 0.5\n"
                 "newmtl cloth\n"
                 "MAP_KD cloth 2.png \r\n");
    const std::string path = folder.Write("model.obj",
                                          "mtllib missing.mtl skin.mtl\n"  // a missing library is no error
                                          "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                                          "f 1 2 3\n"  // before any material
                                          "usemtl Skin Tone\n"
                                          "f 1 2 4\nf 1 3 4\n"
                                          "usemtl plain\n"
                                          "f 2 3 4\n"
                                          "usemtl cloth\n"
                                          "f 1 2 3\n"
                                          "usemtl nowhere\n"
                                          "f 1 2 4\n");
    // The same file is read without and then with textures, to show at the end that collecting
    // images does not alter the mesh.
    auto plain = std::make_unique<ModelMesh>();
    ASSERT_EQ(ReadObjFile(*plain, path), 0);
    auto mesh = std::make_unique<ModelMesh>();
    ModelTextures textures;
    std::string reason;
    ASSERT_EQ(ReadObjFile(*mesh, path, &reason, &textures), 0) << reason;

    using Run = std::tuple<int, int, std::string>;
    // A run is a first triangle, a count and an image. Triangles 1 and 2 share one run. Triangle 0
    // has no material, 3 has one without an image and 5 names an unknown one, so none of them
    // appears.
    EXPECT_EQ(importfiles::RunList(textures),
              (std::vector<Run>{{1, 2, "images\\face.png"}, {4, 1, "cloth 2.png"}}));
    EXPECT_TRUE(textures.vFromBottom);
    EXPECT_EQ(textures.uSpan, 1.0f);
    EXPECT_TRUE(importfiles::SameMeshData(*mesh, *plain));
}
