/*
 * Turns a mesh into OBJ text held in one byte buffer. The entry function clips the counts, then
 * writes a summary comment, vertices, texture coordinates and faces in that order, so a face
 * refers only to lines above it. Small helpers append formatted or plain text and build the group
 * lines.
 */
#include "mesh/ModelObjText.h"

#include <algorithm>
#include <cstdarg>
#include <string>

#include "platform/TextFormat.h"

namespace {

void Append(std::vector<std::uint8_t>& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void AppendText(std::vector<std::uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// Every line it is given is far shorter than a formatted line's 255.
void Append(std::vector<std::uint8_t>& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendText(out, FormatLine(format, args));
    va_end(args);
}

// Blanks, control characters and DEL become '_' so the name stays one word; bytes from 0x80 up
// pass unchanged, and an empty name becomes "_".
std::string ObjName(const std::string& name)
{
    std::string text = name.empty() ? std::string("_") : name;
    for (char& c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            c = '_';
    return text;
}

// The "g" line of a triangle: the names of every group that holds it.
std::string GroupLine(const ModelMesh& mesh, int t)
{
    std::string line = "g";
    for (int g = 0; g < mesh.groupCount && g < MaxGroups; ++g)
        if (mesh.groups[g] && mesh.groups[g]->Test(t))
            line += " " + ObjName(mesh.groupNames[g]);
    return line + "\n";
}

}  // namespace

std::vector<std::uint8_t> ModelObjText(const ModelMesh& mesh)
{
    std::vector<std::uint8_t> out;
    const int vertexCount = mesh.SafeVertexCount();
    const int texCount = std::clamp(mesh.texCoordCount, 0, MaxMeshTexCoords);
    const int triangleCount = mesh.SafeTriangleCount();
    Append(out, "# %d vertices, %d texture coordinates, %d triangles\n", vertexCount, texCount, triangleCount);
    for (int v = 0; v < vertexCount; ++v) {
        const Vector3& p = mesh.vertices[v];
        Append(out, "v %.9g %.9g %.9g\n", double(p.x), double(p.y), double(p.z));
    }
    for (int k = 0; k < texCount; ++k)
        Append(out, "vt %.9g %.9g\n", double(mesh.texCoords[k].u), double(mesh.texCoords[k].v));

    // Starts empty, which no group line equals, so the first face written always gets one; a
    // triangle in no group gets a bare "g".
    std::string currentGroups;
    for (int t = 0; t < triangleCount; ++t) {
        int corners[3];
        // A triangle with an invalid vertex index is left out, so later faces move up in the
        // file's order.
        if (!mesh.GetTriangle(t, corners[0], corners[1], corners[2]))
            continue;
        if (mesh.groupCount > 0) {
            std::string groups = GroupLine(mesh, t);
            if (groups != currentGroups) {
                // Bypasses Append because up to 54 names can outgrow a formatted line.
                AppendText(out, groups);
                currentGroups = groups;
            }
        }
        AppendText(out, "f");
        for (int k = 0; k < 3; ++k) {
            const int tex = mesh.texFaces[4 * t + 1 + k];
            // Indices become 1-based: vertex 0 with coordinate 4 gives "1/5", or just "1" when the
            // coordinate is out of range.
            if (tex >= 0 && tex < texCount)
                Append(out, " %d/%d", corners[k] + 1, tex + 1);
            else
                Append(out, " %d", corners[k] + 1);
        }
        AppendText(out, "\n");
    }
    return out;
}
