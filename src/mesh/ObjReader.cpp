// Wavefront OBJ reader: vertices, texture coordinates, triangles and groups;
// and, when asked, the images the materials of the triangles map.

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"
#include "mesh/ModelTextures.h"
#include "mesh/ObjMaterialLibrary.h"
#include "mesh/ReaderFile.h"
#include "mesh/ReferencedFiles.h"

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

// A model names one library, now and then a few; a file naming more is not
// worth reading more for.
constexpr std::size_t kMaxMaterialLibraries = 16;

float ToFloat(double value)
{
    return static_cast<float>(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

// The rest of a line after its first token, without the blanks around it:
// material names may hold spaces.
std::string RestOfLine(const std::string_view* tokens, int count)
{
    if (count < 2)
        return std::string();
    const std::string_view& last = tokens[count - 1];
    return std::string(tokens[1].data(), std::size_t(last.data() + last.size() - tokens[1].data()));
}

class ObjReader {
public:
    // With `materials`, the reader also notes the material libraries the
    // file names and the material of every triangle.
    struct Materials {
        std::vector<std::string> libraries;
        std::vector<std::string> names;     // in order of first use
        std::vector<int> triangleMaterial;  // index into names, or -1
    };

    ObjReader(ModelMesh& mesh, std::string* reason, Materials* materials)
        : mesh_(mesh), reason_(reason), materials_(materials)
    {
    }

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
            else if (materials_ != nullptr && tokens[0] == "mtllib")
                Libraries(tokens, count);
            else if (materials_ != nullptr && tokens[0] == "usemtl")
                material_ = RestOfLine(tokens, count);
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
    // when negative; its texture number (after the first "/") counts the same
    // way over the texture coordinates. A texture number that names no
    // coordinate is kept (the exporter writes coordinate 0 for it); a corner
    // without one uses coordinate 0.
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
            long long texIndex = 0;
            if (slash != std::string_view::npos) {
                long long texNumber = LeadingInteger(token.substr(slash + 1));
                texIndex = texNumber < 0 ? mesh_.texCoordCount + texNumber : texNumber - 1;
            }
            texFace[1 + k] = static_cast<std::int32_t>(std::max<long long>(texIndex, std::numeric_limits<int>::min()));
        }
        for (int g = 0; g < mesh_.groupCount; ++g) {
            if (current_[g] && mesh_.groups[g])
                mesh_.groups[g]->SetRange(t, 1);
        }
        if (materials_ != nullptr)
            materials_->triangleMaterial.push_back(MaterialIndex());
        ++mesh_.triangleCount;
        return true;
    }

    // The current material's index in the names of used materials; there are
    // no more of them than triangles.
    int MaterialIndex()
    {
        if (material_.empty())
            return -1;
        auto& names = materials_->names;
        auto found = std::find(names.begin(), names.end(), material_);
        if (found == names.end())
            found = names.insert(names.end(), material_);
        return static_cast<int>(found - names.begin());
    }

    void Libraries(const std::string_view* tokens, int count)
    {
        auto& libraries = materials_->libraries;
        for (int i = 1; i < count && libraries.size() < kMaxMaterialLibraries; ++i)
            libraries.emplace_back(tokens[i]);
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
    Materials* materials_;
    std::string material_;
    bool current_[MaxGroups] = {};
};

// The image of each triangle's material, from the libraries the file names
// (found beside the file as FindReferencedFiles finds them).
void CollectTextures(const std::string& path, const ObjReader::Materials& materials, ModelTextures& textures)
{
    std::map<std::string, std::string> images;
    for (const std::string& library : materials.libraries) {
        std::vector<std::string> found = FindReferencedFiles(path, library, false);
        if (!found.empty())
            ReadObjMaterialImages(found.front(), images);
    }
    textures = ModelTextures{};
    for (std::size_t t = 0; t < materials.triangleMaterial.size(); ++t) {
        const int material = materials.triangleMaterial[t];
        if (material < 0)
            continue;
        auto image = images.find(materials.names[std::size_t(material)]);
        if (image != images.end())
            textures.Add(static_cast<int>(t), image->second);
    }
}

// UTF-16 text, with or without its byte-order mark: two bytes a character,
// so the ASCII letter a line starts with has a NUL beside it, which no line
// of an .obj file holds. The stream is left at the start of the file.
bool IsUtf16Text(ReaderFile& file)
{
    std::uint8_t head[2];
    const bool read = file.ReadAt(0, head, sizeof head);
    std::rewind(file.Stream());
    if (!read)
        return false;
    const bool mark = (head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF);
    return mark || (head[0] == 0) != (head[1] == 0);
}

// Some editors start UTF-8 text with a byte-order mark; it is not part of the
// first line. Leaves the stream behind the mark, or at the start.
void SkipUtf8Mark(ReaderFile& file)
{
    std::uint8_t head[3];
    const bool marked = file.ReadAt(0, head, sizeof head) && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
    std::fseek(file.Stream(), marked ? 3 : 0, SEEK_SET);
}

}  // namespace

int ReadObjFile(ModelMesh& mesh, const std::string& path, std::string* reason, ModelTextures* textures)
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
    if (IsUtf16Text(file)) {
        SetReason(reason, "the file is UTF-16 text; save it as ASCII or UTF-8");
        return -1;
    }
    SkipUtf8Mark(file);
    ObjReader::Materials materials;
    ObjReader reader(mesh, reason, textures != nullptr ? &materials : nullptr);
    if (!reader.Read(file.Stream())) {
        mesh.Reset();
        return -1;
    }
    file.Close();
    if (textures != nullptr)
        CollectTextures(path, materials, *textures);
    mesh.faces[4 * mesh.triangleCount] = 0;
    mesh.texFaces[4 * mesh.triangleCount] = 0;
    mesh.Finalize();
    return 0;
}
