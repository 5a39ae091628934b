// Writes small, valid files of every format the fuzz targets read, one folder
// per format under the given directory, as starting points for the fuzzers:
//   obj 3ds md2 fm x spz bnz bnd mesh figure
// Real-world files (the test fixtures, the shipped samples, third-party models)
// are added to the corpora by scripts/fuzz.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FlexFixture.h"
#include "ImportFiles.h"
#include "flexmodel/PoseFile.h"
#include "groups/BindingFile.h"
#include "mesh/DirectXGeometry.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"
#include "skeleton/BoneLengthFile.h"

namespace {

using importfiles::Bytes;
using importfiles::Chunk;
using importfiles::Join;
using importfiles::kBoxFaces;
using importfiles::MakeChunk;

// Root of the seed folders; main sets it before the first seed function runs, since Write builds
// its paths from it.
std::filesystem::path out;

// Creates the folder when needed and replaces a file of the same name, so the program can run
// again over an existing directory.
void Write(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(out / folder);
    std::ofstream file(out / folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Write(const std::string& folder, const std::string& name, const std::string& text)
{
    Write(folder, name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Bit `axis` of i picks the side, -1 or 1, so i from 0 to 7 runs through the corners of a cube.
// Corner 5 (binary 101) is (1, -1, 1).
float Corner(int i, int axis)
{
    return float((i >> axis) & 1) * 2.0f - 1.0f;
}

void ObjSeeds()
{
    std::string box = "# box\n";
    for (int i = 0; i < 8; ++i)
        box += "v " + std::to_string(Corner(i, 0)) + " " + std::to_string(Corner(i, 1)) + " " +
               std::to_string(Corner(i, 2)) + "\n";
    box += "vt 0 0\nvt 1 0\nvt 0.5 1\ng box side\n";
    // kBoxFaces counts vertices from 0 and OBJ from 1, hence the + 1. Every face uses the same
    // three texture coordinates.
    for (int t = 0; t < 12; ++t)
        box += "f " + std::to_string(kBoxFaces[t][0] + 1) + "/1 " + std::to_string(kBoxFaces[t][1] + 1) + "/2 " +
               std::to_string(kBoxFaces[t][2] + 1) + "/3\n";
    Write("obj", "box.obj", box);
    // Covers spellings the box lacks: CRLF line ends, a four-cornered face, negative indices that
    // count back from the latest vertex (-4 is the first of the four here), two group names on one
    // line, and corners without a texture index.
    Write("obj", "relative.obj", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 0 0 1\r\nf -4 -3 -2 -1\r\ng a b\r\nf 1//1 2//2 4//4\r\n");
}

// Builds the chunks from the inside out, since a chunk can only be wrapped once its contents are
// complete. The offset moves the box along x alone.
Chunk BoxObject(const std::string& name, float offset, bool textured)
{
    Bytes vertices;
    vertices.U16(8);
    for (int i = 0; i < 8; ++i)
        vertices.F32(offset + Corner(i, 0)).F32(Corner(i, 1)).F32(Corner(i, 2));
    Bytes faces;
    faces.U16(12);
    for (const auto& face : kBoxFaces)
        faces.U16(std::uint16_t(face[0])).U16(std::uint16_t(face[1])).U16(std::uint16_t(face[2])).U16(7);
    Bytes map;
    map.U16(8);
    // Texture coordinates follow the lowest two bits of the vertex number: vertex 6 (binary 110)
    // gets (0, 1).
    for (int i = 0; i < 8; ++i)
        map.F32(float(i & 1)).F32(float((i >> 1) & 1));
    Chunk mesh = textured ? Join({MakeChunk(0x4110, vertices.data), MakeChunk(0x4140, map.data),
                                  MakeChunk(0x4120, faces.data), MakeChunk(0x4160, Chunk(48, 0))})
                          : Join({MakeChunk(0x4110, vertices.data), MakeChunk(0x4120, faces.data)});
    // The object chunk holds its name, then the mesh chunk.
    Chunk body(name.begin(), name.end());
    // The zero byte ends the name. For the unnamed box in ThreeDsSeeds it is all that stands
    // before the mesh chunk.
    body.push_back(0);
    Chunk meshChunk = MakeChunk(0x4100, mesh);
    body.insert(body.end(), meshChunk.begin(), meshChunk.end());
    return MakeChunk(0x4000, body);
}

void ThreeDsSeeds()
{
    // The first box spans x from -1 to 1 and the second from 2 to 4, so they do not touch. The
    // second has no name and no texture coordinates, which takes the reader through both forms of
    // an object.
    Chunk editor = MakeChunk(0x3D3D, Join({MakeChunk(0xAFFF, {0, 0, 0}), BoxObject("Box01", 0.0f, true),
                                           BoxObject("", 3.0f, false)}));
    Write("3ds", "boxes.3ds", MakeChunk(0x4D4D, Join({MakeChunk(0x0002, {3, 0, 0, 0}), editor,
                                                      MakeChunk(0xB000, {1, 2, 3})})));
}

void Md2Seeds()
{
    const int vertexCount = 4;
    // A frame is six floats (24 bytes), a 16-byte name and 4 bytes per vertex: 40 + 16 = 56 here.
    const int frameSize = 40 + 4 * vertexCount;
    // The parts follow each other without gaps: the header is 17 four-byte values, 68 bytes, so
    // texture coordinates start at 68, triangles at 80 and frames at 104, and the file ends at
    // 272. Changing the number of items in a part means changing its factor here and its count in
    // the header.
    const int texCoordsAt = 68, trianglesAt = texCoordsAt + 4 * 3, framesAt = trianglesAt + 12 * 2;
    // The last name fills all 16 bytes and leaves no room for a terminating zero, which a reader
    // must cope with.
    const char* names[] = {"stand1", "run", "ABCDEFGHIJKLMNOP"};
    const int end = framesAt + frameSize * 3;
    Bytes b;
    b.Text("IDP2", 4).I32(8).I32(256).I32(256).I32(frameSize).I32(0).I32(vertexCount);
    b.I32(3).I32(2).I32(0).I32(3);
    b.I32(68).I32(texCoordsAt).I32(trianglesAt).I32(framesAt).I32(end).I32(end);
    b.I16(0).I16(0).I16(128).I16(0).I16(64).I16(256);
    // Each triangle is three vertex indices followed by three texture coordinate indices, so the
    // second one joins vertices 0, 2, 3 with coordinates 2, 1, 0.
    for (std::int16_t index : {0, 1, 2, 0, 1, 2, 0, 2, 3, 2, 1, 0})
        b.I16(index);
    for (int f = 0; f < 3; ++f) {
        // Scale, then translation, then the name. A stored byte times the scale plus the
        // translation gives the position: vertex 3 of frame 2 stores x as 23, which is 23 * 1 - 1
        // = 22.
        b.F32(1.0f).F32(0.5f).F32(2.0f).F32(-1.0f).F32(0.0f).F32(3.0f).Text(names[f], 16);
        for (int v = 0; v < vertexCount; ++v)
            b.U8(std::uint8_t(10 * f + v)).U8(std::uint8_t(2 * v)).U8(std::uint8_t(3 * v)).U8(std::uint8_t(v));
    }
    Write("md2", "small.md2", b.data);
}

void FlexSeeds()
{
    Write("fm", "small.fm", flexfixture::Build(flexfixture::SmallModel()).Image());
    Write("fm", "points.fm", flexfixture::Build(flexfixture::SmallModelWithPoints()).Image());
}

void DirectXSeeds()
{
    std::string cube =
        "xof 0303txt 0032\n"
        "Material Skin { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { \"skin.png\"; } }\n"
        "Frame Root {\n FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
        " Mesh Cube {\n  8;\n";
    // List items are parted by ";," and the last one closes with ";;", so the eighth corner is
    // written differently.
    for (int i = 0; i < 8; ++i)
        cube += "  " + std::to_string(Corner(i, 0)) + ";" + std::to_string(Corner(i, 1)) + ";" +
                std::to_string(Corner(i, 2)) + (i < 7 ? ";,\n" : ";;\n");
    cube += "  6;\n"
            "  4;0,2,3,1;,\n  4;4,5,7,6;,\n  4;0,1,5,4;,\n  4;2,6,7,3;,\n  4;0,4,6,2;,\n  4;1,3,7,5;;\n"
            "  MeshMaterialList { 1; 6; 0,0,0,0,0,0;; { Skin } }\n"
            "  MeshTextureCoords { 8;\n";
    for (int i = 0; i < 8; ++i)
        cube += "   " + std::to_string(float(i & 1)) + ";" + std::to_string(float((i >> 1) & 1)) +
                (i < 7 ? ";,\n" : ";;\n");
    cube += "  }\n }\n}\n";
    Write("x", "cube.x", cube);

    // What the reader process answers: the cube with a texture on two
    // faces, and a failure.
    DirectXGeometry geometry;
    for (int i = 0; i < 8; ++i) {
        geometry.vertices.push_back({Corner(i, 0), Corner(i, 1), Corner(i, 2)});
        geometry.texCoords.push_back({float(i & 1), float((i >> 1) & 1)});
    }
    // Four triangles as runs of a count 3 and three vertex indices, ended by 0.
    geometry.faceData = {3, 0, 2, 3, 3, 0, 3, 1, 3, 4, 5, 7, 3, 4, 7, 6, 0};
    geometry.textureRuns = {{2, 2, "skin.png"}};
    // A null geometry with a reason stands for a failed read; the success above passes the
    // geometry and no reason.
    Write("xanswer", "cube.answer", EncodeDirectXAnswer(&geometry, ""));
    Write("xanswer", "failure.answer", EncodeDirectXAnswer(nullptr, "no mesh in the file"));
}

void PoseSeeds()
{
    std::vector<PoseRecord> records(3);
    // PoseFuzz asks for "stand01" by name and answers the dialog with "walk1", so its lookups can
    // succeed on this file.
    const char* names[] = {"stand01", "walk1", "walk5"};
    for (int r = 0; r < 3; ++r) {
        records[r].SetName(names[r]);
        for (int b = 0; b < kBoneCount; ++b)
            for (int k = 0; k < 3; ++k) {
                records[r].boneOrigins[b][k] = b + k;
                // The angles tell the records apart (0, 0.25 and 0.5), while the origins are the
                // same in all three.
                records[r].boneAngles[b][k] = 0.25 * r;
            }
    }
    Write("spz", "three.spz", EncodePoseFile(records));
    // Keeps only the first record, "stand01", for the case of a file with a single pose.
    records.resize(1);
    Write("spz", "one.spz", EncodePoseFile(records));
}

void BoneSeeds()
{
    Bytes b;
    for (int i = 0; i < kBoneCount; ++i) {
        double length = 1.0 + i;
        // Each length is stored as the bits of a double, low half first. The first one, 1.0, is
        // 0x3FF0000000000000 and goes out as 0, then 0x3FF00000.
        std::uint64_t bits;
        std::memcpy(&bits, &length, sizeof bits);
        b.U32(static_cast<std::uint32_t>(bits)).U32(static_cast<std::uint32_t>(bits >> 32));
    }
    Write("bnz", "lengths.bnz", b.data);
}

void BindingSeeds()
{
    // Sized once up front, because `sets` holds pointers to the elements and growing the vector
    // would leave them dangling.
    std::vector<TriangleSet> bones(kBindingRecordCount);
    ConstBindingSets sets{};
    for (int b = 0; b < kBindingRecordCount; ++b) {
        bones[b].SetRange(12 * b, 12);
        sets[b] = &bones[b];
    }
    Write("bnd", "bones.bnd", EncodeBindings(sets));
}

// The byte layout of the Finalize target: flags, counts, lattice positions,
// triangles.
void MeshSeeds()
{
    Bytes b;
    b.U8(0).U16(8).U16(12);
    // Corners are stored as -8 or 8, which DecodeMesh turns into -2 or 2 by its quarter units.
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
            b.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(Corner(i, axis) * 8.0f)));
    for (int t = 0; t < 12; ++t) {
        // Every other triangle turned inward, for Finalize to put right.
        bool flip = t % 2 == 1;
        // Swapping the first and third index while the middle one stays reverses the winding.
        b.I16(std::int16_t(kBoxFaces[t][flip ? 2 : 0])).I16(std::int16_t(kBoxFaces[t][1]));
        b.I16(std::int16_t(kBoxFaces[t][flip ? 0 : 2]));
    }
    Write("mesh", "box.mesh", b.data);
}

// The shipped sample character in the layout of the Finalize target (raw
// float positions), for the skeleton fit to start from a whole figure.
void FigureSeeds()
{
    auto mesh = std::make_unique<ModelMesh>();
    // Without a readable sample there is no figure seed, and the other seeds are unaffected.
    if (ReadObjFile(*mesh, VARDELIN_SAMPLE_CHARACTER) != 0)
        return;
    Bytes b;
    // Flag 1 selects raw floats. The texture bit stays clear, as the sample's texture coordinates
    // are not carried over.
    b.U8(1).U16(static_cast<std::uint16_t>(mesh->vertexCount)).U16(static_cast<std::uint16_t>(mesh->triangleCount));
    for (int v = 0; v < mesh->vertexCount; ++v)
        b.F32(mesh->vertices[v].x).F32(mesh->vertices[v].y).F32(mesh->vertices[v].z);
    // k starts at 1 to skip the count that leads each face run; the layout stores indices only.
    for (int t = 0; t < mesh->triangleCount; ++t)
        for (int k = 1; k <= 3; ++k)
            b.I16(static_cast<std::int16_t>(mesh->faces[4 * t + k]));
    Write("figure", "humanoid.mesh", b.data);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    out = argv[1];
    ObjSeeds();
    ThreeDsSeeds();
    Md2Seeds();
    FlexSeeds();
    DirectXSeeds();
    PoseSeeds();
    BoneSeeds();
    BindingSeeds();
    MeshSeeds();
    FigureSeeds();
    return 0;
}
