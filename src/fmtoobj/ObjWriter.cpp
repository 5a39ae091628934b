/*
 * Writes one frame of a model as a Wavefront .obj file, limited to the mesh nodes picked by a
 * mask. WriteObjFile finds the frame, opens the output and commits it once WriteObjText has
 * written everything without a stream error. The text comes in a fixed order of vertices, texture
 * vertices and faces, and the faces refer to the earlier lines by number. The two passes over the
 * nodes must therefore skip the same nodes and count the same entries.
 */
#include "fmtoobj/ObjWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "flexformat/FlexGlCommands.h"
#include "flexformat/FlexGlTriangles.h"
#include "flexformat/FlexQuantise.h"
#include "platform/SafeFileWrite.h"

namespace {

// Group names of the mesh nodes; node 14 has always been called "Node41".
constexpr const char* kNodeNames[kFlexMeshNodeCount] = {
    "Node0", "Node1", "Node2",  "Node3",  "Node4",  "Node5",  "Node6",  "Node7",
    "Node8", "Node9", "Node10", "Node11", "Node12", "Node13", "Node41", "Node15",
};

bool IsControl(char c)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass
    // for control characters.
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// A frame name as a line of .obj text: a control character (a line break
// above all) would split the line, so each becomes '_'.
std::string ObjText(const std::string& name)
{
    std::string text = name;
    for (char& c : text)
        if (IsControl(c))
            c = '_';
    return text;
}

// Bit n stands for node n, so mask 0x0005 picks nodes 0 and 2.
bool Picked(unsigned long mask, int node)
{
    return (mask >> node) & 1ul;
}

// The modes reorder or negate the axes and do not scale. A point (1, 2, 3) is written as 1 3 2 for
// TrueSpace2, 2 3 1 for Poser4 and -1 2 3 for Vardelin.
void WriteVertex(std::FILE* out, const FlexVec3& p, AxisMode axis)
{
    switch (axis) {
    case AxisMode::TrueSpace2:
        std::fprintf(out, "v  %8.4f %8.4f %8.4f\n", p.x, p.z, p.y);
        break;
    case AxisMode::Poser4:
        std::fprintf(out, "v  %8.4f %8.4f %8.4f\n", p.y, p.z, p.x);
        break;
    case AxisMode::Vardelin:
        std::fprintf(out, "v  %8.4f %8.4f %8.4f\n", -p.x, p.y, p.z);
        break;
    case AxisMode::Plain:
        std::fprintf(out, "v  %8.4f %8.4f %8.4f\n", p.x, p.y, p.z);
        break;
    }
}

void WriteTextureVertex(std::FILE* out, const FlexGlVertex& v, AxisMode axis)
{
    switch (axis) {
    case AxisMode::TrueSpace2:
        // Whole skin pixels, mirrored left to right.
        std::fprintf(out, "vt %8.4f %8.4f\n", 255.0 - std::trunc(static_cast<double>(v.s * 256.0f)),
                     static_cast<double>(v.t * 256.0f));
        break;
    case AxisMode::Poser4:
        // Flips t from top to bottom: 0.25 becomes 0.74999.
        std::fprintf(out, "vt %8.4f %8.4f\n", v.s, 0.99999 - v.t);
        break;
    case AxisMode::Vardelin:
    case AxisMode::Plain:
        std::fprintf(out, "vt %8.4f %8.4f\n", v.s, v.t);
        break;
    }
}

// One face line; corners are (vertex index, texture index) pairs, both
// counted from 1, the texture vertices of a node beginning at firstTexture.
void WriteFace(std::FILE* out, const FlexGlTriangle& triangle, int firstTexture)
{
    // Vertex indices count from 0 in the model, hence the + 1. The entry also counts from 0 but
    // needs none, because firstTexture already starts at 1: entry 4 of the first written node is
    // texture vertex 5.
    const auto& [a, b, c] = triangle.corners;
    std::fprintf(out, "f %d/%d %d/%d %d/%d\n", a.vertex + 1, firstTexture + a.entry, b.vertex + 1,
                 firstTexture + b.entry, c.vertex + 1, firstTexture + c.entry);
}

}  // namespace

// Frame "stand01" with mask 0xFFFF gives "stand01FFFF.obj". Slashes of both kinds become '_', so
// the frame name cannot lead into another directory, and mask bits above the low 16 do not show in
// the name.
std::string ObjFileName(const std::string& frameName, unsigned long mask)
{
    std::string name = frameName;
    for (char& c : name)
        if (c == '/' || c == '\\' || IsControl(c))
            c = '_';
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%04X.obj", static_cast<unsigned>(mask & 0xFFFFu));
    return name + suffix;
}

bool WriteObjText(std::FILE* out, const FlexModelView& model, int frameIndex, const std::string& objectName,
                  unsigned long mask, AxisMode axis)
{
    const FlexFrame frame = model.Frame(frameIndex);
    const std::string frameName = ObjText(GetFlexText(frame.name, kFlexFrameNameSize));
    const int nodeCount = model.MeshNodeCount();

    std::fprintf(out, "o %s\n", objectName.c_str());
    // Every vertex of the frame is written whatever the mask, so a face can use the model's own
    // index plus 1 without renumbering.
    for (int i = 0; i < static_cast<int>(frame.vertices.size()); ++i) {
        const FlexVertex& v = frame.vertices[static_cast<std::size_t>(i)];
        std::fprintf(out, "# vertex %d (tris.fm vertex %d, unscaled [%d,%d,%d])\n", i + 1, i, v.x, v.y, v.z);
        WriteVertex(out, DecodeFrameVertex(frame, i), axis);
    }

    for (int n = 0; n < nodeCount; ++n) {
        if (!Picked(mask, n))
            continue;
        // One vt line for each command vertex, repeats included, so that line numbers follow
        // directly from entry numbers.
        ForEachGlCommand(model.CommandList(n), [&](const FlexGlCommand& command) {
            for (int k = 0; k < command.VertexCount(); ++k) {
                FlexGlVertex v = command.Vertex(k);
                std::fprintf(out, "# for 3D vertex %d (tris.fm 3D vertex %d)\n", v.vertex + 1, v.vertex);
                WriteTextureVertex(out, v, axis);
            }
        });
    }

    std::fprintf(out, "g %s\n", frameName.c_str());
    int nextTexture = 1;  // .obj texture indices count from 1 in file order
    for (int n = 0; n < nodeCount; ++n) {
        if (!Picked(mask, n))
            continue;
        std::fprintf(out, "g %s %s\n", kNodeNames[n], frameName.c_str());
        std::fprintf(out, "usemtl x\n");
        std::fprintf(out, "# NOTE: Vertex indeces are based at 1, not 0, for .OBJ\n");
        std::fprintf(out, "# NOTE: This differs from zero-based tris.fm\n");
        const std::span<const std::uint8_t> list = model.CommandList(n);
        for (const FlexGlTriangle& triangle : GlCommandTriangles(list))
            WriteFace(out, triangle, nextTexture);
        // Moves on by the number of vt lines this node wrote above: after a first node of 30
        // entries the next begins at 31. Nodes not picked wrote none and are skipped before this
        // step.
        nextTexture += GlCommandEntryCount(list);
    }
    // A stream's error flag stays set once a write fails, so one test here covers all the prints
    // before it.
    return std::ferror(out) == 0;
}

ObjFileResult WriteObjFile(const FlexModelView& model, const std::string& frameName, unsigned long mask,
                           AxisMode axis)
{
    ObjFileResult result;
    result.fileName = ObjFileName(frameName, mask);
    // The search uses the name as given, not the cleaned form used for the file name.
    int frameIndex = model.FindFrame(frameName);
    if (frameIndex < 0) {
        result.error = "no frame of that name";
        return result;
    }
    ReplacingFile out;
    if (out.Open(result.fileName, &result.error) != FileWriteStatus::Ok)
        return result;
    if (!WriteObjText(out.Stream(), model, frameIndex, result.fileName, mask, axis)) {
        result.error = std::string("write: ") + std::strerror(errno ? errno : EIO);
        return result;
    }
    // A failed commit shows only through the text in result.error, which is what the caller tests.
    out.Commit(&result.error);
    return result;
}
