// Wavefront OBJ reader: vertices, texture coordinates, triangles and groups.

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"
#include "mesh/ReaderFile.h"

namespace {

// Lines are read in pieces of at most 255 characters; a longer line gives
// several pieces, each taken as a line of its own.
constexpr int kLinePiece = 256;
constexpr int kMaxTokens = kLinePiece / 2 + 1;
// A model within capacity (2,048 vertices, texture vertices and triangles)
// takes well under a megabyte of .obj text even with normals, groups and
// comments; a file far beyond that is refused before a line of it is read.
constexpr std::uint64_t kMaxObjFileBytes = std::uint64_t(64) << 20;

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits a line at blanks, tabs and line ends; answers the token count.
int SplitLine(const char* line, std::string_view (&tokens)[kMaxTokens])
{
    int count = 0;
    const char* p = line;
    while (*p != '\0' && count < kMaxTokens) {
        while (*p != '\0' && IsSeparator(*p))
            ++p;
        const char* start = p;
        while (*p != '\0' && !IsSeparator(*p))
            ++p;
        if (p > start)
            tokens[count++] = std::string_view(start, std::size_t(p - start));
    }
    return count;
}

std::string_view SkipPlus(std::string_view text)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

// The decimal number at the start of the text, 0 when there is none. Read
// without regard to the locale, which a window system may have changed.
double LeadingNumber(std::string_view text)
{
    text = SkipPlus(text);
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}

// The integer at the start of the text, 0 when there is none. Values beyond
// the range of a face index are clipped; they never name a vertex.
long long LeadingInteger(std::string_view text)
{
    text = SkipPlus(text);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return text.starts_with('-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return error == std::errc() ? std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max())
                                : 0;
}

float ToFloat(double value)
{
    return static_cast<float>(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

class ObjReader {
public:
    ObjReader(ModelMesh& mesh, std::string* reason) : mesh_(mesh), reason_(reason) {}

    bool Read(std::FILE* file)
    {
        char line[kLinePiece];
        while (std::fgets(line, sizeof line, file) != nullptr) {
            std::string_view tokens[kMaxTokens];
            int count = SplitLine(line, tokens);
            if (count == 0 || tokens[0].starts_with('#'))
                continue;
            bool ok = true;
            if (tokens[0] == "v")
                ok = Vertex(tokens, count);
            else if (tokens[0] == "vt")
                ok = TexCoord(tokens, count);
            else if (tokens[0] == "f")
                ok = Face(tokens, count);
            else if (tokens[0] == "g")
                Groups(tokens, count);
            if (!ok)
                return false;
        }
        if (std::ferror(file))
            return Fail("the file could not be read to its end");
        if (mesh_.triangleCount == 0)
            return Fail("no triangles");
        return true;
    }

private:
    bool Fail(std::string text)
    {
        SetReason(reason_, std::move(text));
        return false;
    }

    bool Vertex(const std::string_view* tokens, int count)
    {
        if (mesh_.vertexCount >= MaxMeshVertices)
            return Fail("more than 2048 vertices");
        Vector3& v = mesh_.vertices[mesh_.vertexCount++];
        v.x = count > 1 ? ToFloat(LeadingNumber(tokens[1])) : 0.0f;
        v.y = count > 2 ? ToFloat(LeadingNumber(tokens[2])) : 0.0f;
        v.z = count > 3 ? ToFloat(LeadingNumber(tokens[3])) : 0.0f;
        return true;
    }

    bool TexCoord(const std::string_view* tokens, int count)
    {
        if (mesh_.texCoordCount >= MaxMeshTexCoords)
            return Fail("more than 2048 texture coordinates");
        ::TexCoord& tc = mesh_.texCoords[mesh_.texCoordCount++];
        tc.u = count > 1 ? ToFloat(LeadingNumber(tokens[1])) : 0.0f;
        tc.v = count > 2 ? ToFloat(LeadingNumber(tokens[2])) : 0.0f;
        return true;
    }

    // The first three corners make the triangle; later ones are ignored. A
    // corner's vertex number counts from 1, or back from the last vertex read
    // when negative; its texture number (after the first "/") counts from 1
    // and is taken as it stands.
    bool Face(const std::string_view* tokens, int count)
    {
        if (count < 4)
            return Fail("face with fewer than 3 corners");
        if (mesh_.triangleCount >= MaxMeshTriangles)
            return Fail("more than 2048 triangles");
        if (mesh_.groupCount == 0) {
            mesh_.AddGroup("default");
            current_[0] = true;
        }
        const int t = mesh_.triangleCount;
        std::int32_t* face = mesh_.faces + 4 * t;
        std::int32_t* texFace = mesh_.texFaces + 4 * t;
        face[0] = 3;
        texFace[0] = 3;
        for (int k = 0; k < 3; ++k) {
            std::string_view token = tokens[1 + k];
            std::size_t slash = token.find('/');
            std::string_view vertexText = token.substr(0, slash);
            long long number = LeadingInteger(vertexText);
            long long index = number < 0 ? mesh_.vertexCount + number : number - 1;
            if (number == 0 || index < 0 || index >= mesh_.vertexCount)
                return Fail("face uses vertex " + std::string(vertexText) + " of " +
                            std::to_string(mesh_.vertexCount));
            face[1 + k] = static_cast<std::int32_t>(index);
            long long texIndex = slash == std::string_view::npos ? 0 : LeadingInteger(token.substr(slash + 1)) - 1;
            texFace[1 + k] = static_cast<std::int32_t>(std::max<long long>(texIndex, std::numeric_limits<int>::min()));
        }
        for (int g = 0; g < mesh_.groupCount; ++g) {
            if (current_[g] && mesh_.groups[g])
                mesh_.groups[g]->SetRange(t, 1);
        }
        ++mesh_.triangleCount;
        return true;
    }

    // Each name makes its group current, creating it when it does not exist;
    // a name that finds no free slot is ignored.
    void Groups(const std::string_view* tokens, int count)
    {
        std::fill(std::begin(current_), std::end(current_), false);
        for (int i = 1; i < count; ++i) {
            std::string name(tokens[i]);
            int g = mesh_.FindGroup(name);
            if (g < 0 && mesh_.AddGroup(name))
                g = mesh_.groupCount - 1;
            if (g >= 0)
                current_[g] = true;
        }
    }

    ModelMesh& mesh_;
    std::string* reason_;
    bool current_[MaxGroups] = {};
};

}  // namespace

int ReadObjFile(ModelMesh& mesh, const std::string& path, std::string* reason)
{
    mesh.Reset();
    ReaderFile file;
    if (!file.Open(path, reason))
        return -1;
    if (file.Size() > kMaxObjFileBytes) {
        SetReason(reason, "the file is " + std::to_string(file.Size()) + " bytes, more than the " +
                              std::to_string(kMaxObjFileBytes) + " bytes of .obj text a model within capacity may take");
        return -1;
    }
    ObjReader reader(mesh, reason);
    if (!reader.Read(file.Stream())) {
        mesh.Reset();
        return -1;
    }
    file.Close();
    mesh.faces[4 * mesh.triangleCount] = 0;
    mesh.texFaces[4 * mesh.triangleCount] = 0;
    mesh.Finalize();
    return 0;
}
