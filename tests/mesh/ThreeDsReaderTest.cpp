/*
 * Builds 3D Studio files in memory from nested chunks, reads them with Read3dsFile and checks the
 * resulting mesh, groups and texture runs. The helpers each return one finished chunk, so a test
 * nests them from the inside out: vertex and face lists in a mesh, the mesh in a named object, the
 * objects in the editor chunk, and that in the main chunk. Objects are appended to the mesh in
 * file order, each becoming a group, so the expected numbers are the object's own numbers plus
 * what the objects before it added.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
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

using importfiles::Chunk;
using importfiles::Join;
using importfiles::kBoxFaces;
using importfiles::MakeChunk;

// A box of 8 vertices and 12 faces, offset along x so that boxes do not meet.
Chunk BoxVertices(float offset, int count = 8)
{
    Bytes bytes;
    bytes.U16(std::uint16_t(count));
    // The three low bits of i choose the corner: i = 5 gives x = offset + 1, y = 0 and z = 1. A
    // count above 8 repeats the same eight points, which is enough to fill the mesh to its
    // capacity.
    for (int i = 0; i < count; ++i)
        bytes.F32(offset + float(i & 1)).F32(float((i >> 1) & 1)).F32(float((i >> 2) & 1));
    return MakeChunk(0x4110, bytes.data);
}

// Corner numbers are local to the object, 0 to 7. A badIndex of 0 or more replaces only the first
// corner of the first face, and counts above 12 go round the box again.
Chunk BoxFaces(int count = 12, int badIndex = -1)
{
    Bytes bytes;
    bytes.U16(std::uint16_t(count));
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k)
            bytes.U16(std::uint16_t(badIndex >= 0 && i == 0 && k == 0 ? badIndex : kBoxFaces[i % 12][k]));
        bytes.U16(7);  // flags
    }
    return MakeChunk(0x4120, bytes.data);
}

// All entries share u, while v is the entry's own number, so a coordinate found in the mesh tells
// which vertex it was written for.
Chunk TextureMap(int count, float u)
{
    Bytes bytes;
    bytes.U16(std::uint16_t(count));
    for (int i = 0; i < count; ++i)
        bytes.F32(u).F32(float(i));
    return MakeChunk(0x4140, bytes.data);
}

// The name is closed by a zero byte, and the object's sub-chunks follow directly after it.
Chunk Object(const std::string& name, const Chunk& mesh)
{
    Chunk body(name.begin(), name.end());
    body.push_back(0);
    body.insert(body.end(), mesh.begin(), mesh.end());
    return MakeChunk(0x4000, body);
}

// Other chunks stand before and after the editor chunk, so a successful read also has to step over
// them.
Chunk File(const Chunk& editorBody)
{
    return MakeChunk(0x4D4D, Join({MakeChunk(0x0002, {3, 0, 0, 0}), MakeChunk(0x3D3D, editorBody),
                                   MakeChunk(0xB000, {1, 2, 3})}));
}

Chunk BoxObject(const std::string& name, float offset)
{
    return Object(name, MakeChunk(0x4100, Join({BoxVertices(offset), BoxFaces()})));
}

struct Read {
    std::unique_ptr<ModelMesh> mesh = std::make_unique<ModelMesh>();
    int result = 0;
    std::string reason;
};

// Reads into a fresh mesh each time, so nothing carries over from one case to the next.
Read ReadBytes(const Chunk& bytes)
{
    ScratchDirectory folder;
    Read read;
    read.result = Read3dsFile(*read.mesh, folder.Write("model.3ds", bytes), &read.reason);
    return read;
}

// Returns a set because only which vertices are used matters here, not their order or how many
// triangles share them.
std::set<int> VerticesOf(const ModelMesh& mesh, int firstTriangle, int count)
{
    std::set<int> used;
    for (int t = firstTriangle; t < firstTriangle + count; ++t)
        used.insert({mesh.faces[4 * t + 1], mesh.faces[4 * t + 2], mesh.faces[4 * t + 3]});
    return used;
}

std::vector<int> Range(int first, int count)
{
    std::vector<int> values;
    for (int i = first; i < first + count; ++i)
        values.push_back(i);
    return values;
}

}  // namespace

TEST(ThreeDsReader, EachObjectBecomesAGroupOverItsOwnVertices)
{
    Read read = ReadBytes(File(Join({MakeChunk(0xAFFF, {0, 0, 0}),  // materials, skipped
                                     BoxObject("Box01", 0), BoxObject("", 3), BoxObject("LongObjectName", 6),
                                     Object("Light01", MakeChunk(0x4600, {0, 0, 0, 0}))})));
    ASSERT_EQ(read.result, 0) << read.reason;
    const ModelMesh& mesh = *read.mesh;
    EXPECT_EQ(mesh.vertexCount, 24);
    ASSERT_EQ(mesh.triangleCount, 36);
    ASSERT_EQ(mesh.groupCount, 4);
    // An empty name is replaced by "Default name", and a longer one is cut to 11 characters, so
    // "LongObjectName" loses its last three.
    const char* names[] = {"Box01", "Default name", "LongObjectN", "Light01"};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(mesh.groupNames[g], names[g]);
        // Box g owns triangles 12 * g to 12 * g + 11 and vertices 8 * g to 8 * g + 7. For the
        // third box, local corner 0 must therefore become vertex 16.
        EXPECT_EQ(meshfixtures::Members(*mesh.groups[g]), Range(12 * g, 12));
        const std::vector<int> own = Range(8 * g, 8);
        EXPECT_EQ(VerticesOf(mesh, 12 * g, 12), std::set<int>(own.begin(), own.end()));
    }
    EXPECT_EQ(mesh.groupNames[3], names[3]);
    // The light has no mesh but still takes a group, which is left empty.
    EXPECT_EQ(mesh.groups[3]->Count(), 0);
    // Vertex 9 is vertex 1 of the second box, which starts at x = 3, so its x is 3 + 1 = 4.
    EXPECT_EQ(mesh.vertices[9], (Vector3{4, 0, 0}));

    // No texture map: the default texture coordinates.
    EXPECT_EQ(mesh.texCoordCount, 3);
    EXPECT_EQ(mesh.texFaces[4 * 35 + 3], 2);
}

TEST(ThreeDsReader, TextureCoordinatesStayWithTheirVertices)
{
    // The first box has no texture map; the second has one before its faces.
    Read read = ReadBytes(File(Join({BoxObject("Plain", 0),
                                     Object("Mapped", MakeChunk(0x4100, Join({BoxVertices(3), TextureMap(8, 0.5f),
                                                                              BoxFaces()})))})));
    ASSERT_EQ(read.result, 0) << read.reason;
    const ModelMesh& mesh = *read.mesh;
    // One mapped object is enough to give every vertex a coordinate, 8 + 8 = 16. The unmapped box
    // is filled with entries so that the numbers of the second box still line up.
    ASSERT_EQ(mesh.texCoordCount, 16);
    EXPECT_EQ(mesh.texCoords[0].u, 0.0f);
    EXPECT_EQ(mesh.texCoords[8].u, 0.5f);
    // Coordinate 15 is entry 7 of the second box, after the 8 of the first, and its v carries that
    // 7.
    EXPECT_EQ(mesh.texCoords[15].v, 7.0f);
    for (int t = 0; t < mesh.triangleCount; ++t) {
        // With one coordinate per vertex, both lists must hold the same numbers, also after a
        // change of winding.
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(mesh.texFaces[4 * t + k], mesh.faces[4 * t + k]);
    }
}

TEST(ThreeDsReader, CapacitiesAreEnforcedExactly)
{
    struct Case {
        int vertices;    // in one list, plus a box of 8
        int faces;       // in one list, plus the box's 12
        int texCoords;   // in the box's texture map
        std::string reason;
    };
    // The second object adds 8 vertices and 12 faces, so 2040 + 8 fills the mesh exactly and 2041
    // + 8 is one too many. In the last case the vertices fit, but 2040 + 9 texture coordinates do
    // not.
    const Case cases[] = {
        {MaxMeshVertices - 8, 12, 8, ""},
        {MaxMeshVertices - 7, 12, 8, "more than 2048 vertices"},
        {8, MaxMeshTriangles - 12, 8, ""},
        {8, MaxMeshTriangles - 11, 8, "more than 2048 triangles"},
        // Texture coordinates beyond the capacity are dropped; the import goes on.
        {MaxMeshVertices - 8, 12, 9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertices) + " " + std::to_string(c.faces) + " " + std::to_string(c.texCoords));
        Read read = ReadBytes(File(Join(
            {Object("Big", MakeChunk(0x4100, Join({BoxVertices(10, c.vertices), BoxFaces(c.faces)}))),
             Object("Box", MakeChunk(0x4100, Join({BoxVertices(0), TextureMap(c.texCoords, 1), BoxFaces()})))})));
        EXPECT_EQ(read.reason, c.reason);
        // When the coordinates do not fit, the mesh falls back to the three default ones instead
        // of keeping part of the map.
        if (c.reason.empty()) {
            ASSERT_EQ(read.result, 0);
            EXPECT_EQ(read.mesh->vertexCount, c.vertices + 8);
            EXPECT_EQ(read.mesh->triangleCount, c.faces + 12);
            // All or none of the texture coordinates.
            EXPECT_EQ(read.mesh->texCoordCount, c.texCoords == 8 ? c.vertices + 8 : 3);
        } else {
            // The limit is passed only at the second object, so what the first one had already
            // stored must be cleared too.
            EXPECT_EQ(read.result, -1);
            EXPECT_EQ(read.mesh->vertexCount, 0);
            EXPECT_EQ(read.mesh->triangleCount, 0);
            EXPECT_EQ(read.mesh->texCoordCount, 0);
            EXPECT_EQ(read.mesh->groupCount, 0);
        }
    }
}

TEST(ThreeDsReader, BrokenChunkTreesEndTheWalkOrFail)
{
    const Chunk box = MakeChunk(0x4100, Join({BoxVertices(0), BoxFaces()}));
    struct Case {
        const char* name;
        Chunk file;
        std::string reason;  // empty: the box is read
    };
    // The last argument of MakeChunk is added to the length in the chunk's header, so -6 on an
    // empty chunk writes 0 and -1 writes 5. A length below the 6-byte header cannot move the walk
    // forward, so it ends there and the box behind it is not found. A chunk that claims too much
    // does not lose what was read before it. Lists with a missing or impossible count, or a corner
    // outside their own object, fail the whole read.
    const Case cases[] = {
        {"empty file", {}, "not a 3D Studio file"},
        {"other first chunk", MakeChunk(0x4D4C, Object("Box", box)), "not a 3D Studio file"},
        {"main chunk longer than the file", MakeChunk(0x4D4D, MakeChunk(0x3D3D, Object("Box", box)), 1000), ""},
        {"zero-length chunk", File(Join({MakeChunk(0x0100, {}, -6), Object("Box", box)})),
         "no object mesh with vertices and faces"},
        {"chunk shorter than its header", File(Join({MakeChunk(0x0100, {}, -1), Object("Box", box)})),
         "no object mesh with vertices and faces"},
        {"chunk past its parent", File(Join({Object("Box", box), MakeChunk(0x0100, {1, 2, 3}, 100)})), ""},
        {"sub-chunk past its parent",
         File(Object("Box", MakeChunk(0x4100, Join({BoxVertices(0), BoxFaces(), TextureMap(8, 0)}), -10))), ""},
        {"face beyond its object's vertices",
         File(Join({Object("A", box), Object("B", MakeChunk(0x4100, Join({BoxVertices(2), BoxFaces(12, 8)})))})),
         "face uses vertex 8 of 8"},
        {"faces before vertices", File(Object("Box", MakeChunk(0x4100, Join({BoxFaces(), BoxVertices(0)})))), ""},
        {"vertex count past its chunk",
         File(Object("Box", MakeChunk(0x4100, Join({MakeChunk(0x4110, {100, 0, 0, 0}), BoxFaces()})))),
         "vertex list runs past its chunk"},
        {"face list without count",
         File(Object("Box", MakeChunk(0x4100, Join({BoxVertices(0), MakeChunk(0x4120, {})})))),
         "face list without its count"},
        {"no faces", File(Object("Box", MakeChunk(0x4100, BoxVertices(0)))), "no object mesh with vertices and faces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read = ReadBytes(c.file);
        EXPECT_EQ(read.reason, c.reason);
        if (c.reason.empty()) {
            EXPECT_EQ(read.result, 0);
            // Exact counts show that the box is read once and whole, whatever is damaged around
            // it.
            EXPECT_EQ(read.mesh->vertexCount, 8);
            EXPECT_EQ(read.mesh->triangleCount, 12);
        } else {
            EXPECT_EQ(read.result, -1);
            EXPECT_EQ(read.mesh->vertexCount, 0);
            EXPECT_EQ(read.mesh->groupCount, 0);
        }
    }
}

TEST(ThreeDsReader, SampleFilesGiveOneGroupPerObject)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    auto mesh = std::make_unique<ModelMesh>();
    std::string reason;
    ASSERT_EQ(Read3dsFile(*mesh, Sample("3DS/test1.3ds"), &reason), 0) << reason;
    // Nine boxes of 32 vertices and 12 faces each.
    EXPECT_EQ(mesh->vertexCount, 9 * 32);
    EXPECT_EQ(mesh->triangleCount, 9 * 12);
    EXPECT_EQ(mesh->texCoordCount, 9 * 32);
    const char* names[] = {"Box01", "Box02", "Box04", "Box05", "Box06", "Box07", "Box08", "Box09", "Box10"};
    ASSERT_EQ(mesh->groupCount, 9);
    for (int g = 0; g < 9; ++g) {
        EXPECT_EQ(mesh->groupNames[g], names[g]);
        EXPECT_EQ(meshfixtures::Members(*mesh->groups[g]), Range(12 * g, 12));
    }

    // The mesh still holds the nine boxes here, so the counts below also show that a read replaces
    // the old contents and does not add to them.
    ASSERT_EQ(Read3dsFile(*mesh, Sample("3DS/fels.3ds"), &reason), 0) << reason;
    EXPECT_EQ(mesh->vertexCount, 386);
    EXPECT_EQ(mesh->triangleCount, 768);
    ASSERT_EQ(mesh->groupCount, 1);
    EXPECT_EQ(mesh->groupNames[0], "Default");
    EXPECT_EQ(mesh->groups[0]->Count(), 768);
}

TEST(ThreeDsReader, MaterialsGiveTheTextureMapsTheirFacesWear)
{
    // Strings inside chunks end with a zero byte, which is added here.
    auto text = [](const std::string& value) {
        Chunk bytes(value.begin(), value.end());
        bytes.push_back(0);
        return bytes;
    };
    // A material is its name followed by its map chunks, and face lists refer to it by that name.
    auto material = [&](const std::string& name, const Chunk& maps) {
        return MakeChunk(0xAFFF, Join({MakeChunk(0xA000, text(name)), maps}));
    };
    // The faces of a box, followed by the materials of some of them.
    auto faces = [&](std::initializer_list<std::pair<std::string, std::vector<std::uint16_t>>> materials) {
        Chunk list = BoxFaces();
        // Drops the 6 bytes of chunk header, a 16-bit id and a 32-bit length, to get at the list
        // itself. The header is made again at the end, when the length includes the materials.
        list.erase(list.begin(), list.begin() + 6);
        for (const auto& [name, indices] : materials) {
            Bytes group;
            // A material entry is the name, a 16-bit count and then that many face numbers, local
            // to the object's own list.
            group.Append(text(name)).U16(std::uint16_t(indices.size()));
            for (std::uint16_t i : indices)
                group.U16(i);
            list = Join({list, MakeChunk(0x4130, group.data)});
        }
        return MakeChunk(0x4120, list);
    };
    auto box = [&](const std::string& name, float offset, const Chunk& faceList) {
        return Object(name, MakeChunk(0x4100, Join({BoxVertices(offset), faceList})));
    };
    // Box02 lists face 0 under both materials, and Box03 has none at all. Faces are listed out of
    // order for Box01 to show that the runs come out sorted.
    const Chunk bytes =
        File(Join({material("Skin", MakeChunk(0xA200, Join({MakeChunk(0xA351, {0, 0}), MakeChunk(0xA300, text("SKIN.PNG"))}))),
                   material("Shiny", MakeChunk(0xA204, MakeChunk(0xA300, text("gloss.png")))),  // not a texture map
                   box("Box01", 0, faces({{"Skin", {3, 1, 99}}})),  // face 99 is not in the list
                   box("Box02", 3, faces({{"Shiny", {0}}, {"Skin", {0, 11}}})), BoxObject("Box03", 6)}));

    ScratchDirectory folder;
    const std::string path = folder.Write("model.3ds", bytes);
    auto plain = std::make_unique<ModelMesh>();
    // Read without textures first, as the reference for the comparison at the end.
    ASSERT_EQ(Read3dsFile(*plain, path), 0);
    auto mesh = std::make_unique<ModelMesh>();
    ModelTextures textures;
    std::string reason;
    ASSERT_EQ(Read3dsFile(*mesh, path, &reason, &textures), 0) << reason;

    using Run = std::tuple<int, int, std::string>;
    // Faces 1 and 3 of Box01 are not neighbours, so they make two runs, and face 99 is dropped.
    // Box02 starts at triangle 12, so its faces 0 and 11 become 12 and 23. Face 0 wears the skin
    // although "Shiny" lists it first, because that material gives no texture map.
    EXPECT_EQ(importfiles::RunList(textures),
              (std::vector<Run>{{1, 1, "SKIN.PNG"}, {3, 1, "SKIN.PNG"}, {12, 1, "SKIN.PNG"}, {23, 1, "SKIN.PNG"}}));
    EXPECT_TRUE(textures.vFromBottom);
    EXPECT_TRUE(importfiles::SameMeshData(*mesh, *plain));
}
