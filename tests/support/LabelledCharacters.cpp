/*
 * Reads hand-made label files and the models they describe, and answers which region a point lies
 * in and which bones suit that region. Read parses one file line by line, then derives the left
 * axis and checks that the set is complete; ReadAll does so for a folder. LoadGeometry brings the
 * model in as triangles in file coordinates, which RegionOf turns into the character's frame
 * before testing the polygons. The joint and bone tables at the end tie label names to skeleton
 * indices, and Read uses the joint table to reject unknown landmarks.
 */
#include "LabelledCharacters.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "SampleModels.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

namespace labelled {

namespace {

// Accepts a sign and a letter: "-y" gives (0, -1, 0). On any other text the axis is left as it
// was.
bool ParseAxis(const std::string& text, Vec3d& axis)
{
    if (text.size() != 2 || (text[0] != '+' && text[0] != '-') || text[1] < 'x' || text[1] > 'z')
        return false;
    double v[3] = {0, 0, 0};
    v[text[1] - 'x'] = text[0] == '+' ? 1.0 : -1.0;
    axis = {v[0], v[1], v[2]};
    return true;
}

// Collects numbers up to the word "front" or "side" or the end of the line. The word that stopped
// it goes into `next`, which stays empty at the end of the line, so the caller knows whether
// another polygon follows. A token that is no number makes std::stod throw, and Read catches that.
bool ParsePolygon(std::istringstream& in, Polygon& polygon, std::string& next)
{
    next.clear();
    std::string token;
    std::vector<double> numbers;
    while (in >> token) {
        if (token == "front" || token == "side") {
            next = token;
            break;
        }
        numbers.push_back(std::stod(token));
    }
    // Three corners at least, two numbers each: 6 or 8 numbers pass, 4 or 7 do not.
    if (numbers.size() < 6 || numbers.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < numbers.size(); i += 2)
        polygon.corners.push_back({numbers[i], numbers[i + 1]});
    return true;
}

}  // namespace

// Even-odd test: each edge that crosses the height b to the right of a flips the answer. For the
// square (0,0), (2,0), (2,2), (0,2) and the point (1,1), only the edge at 2 counts, so the point
// is inside.
bool Polygon::Holds(double a, double b) const
{
    bool inside = false;
    const std::size_t n = corners.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto& p = corners[i];
        const auto& q = corners[j];
        // The first condition holds only when the ends differ in height, so the division never has
        // a zero divisor.
        if ((p[1] > b) != (q[1] > b) && a < (q[0] - p[0]) * (b - p[1]) / (q[1] - p[1]) + p[0])
            inside = !inside;
    }
    return inside;
}

std::string Character::RegionOf(const Vec3d& p) const
{
    // The frame has left in x, up in y and forward in z, hence (x, y) for the front view and (z,
    // y) for the side view.
    const Vec3d f = ToFrame(p);
    for (const Region& region : regions)
        if (region.front.Holds(f.x, f.y) && (!region.side || region.side->Holds(f.z, f.y)))
            return region.name;
    return "torso";
}

// On failure `error` holds the path, with the line number once reading has begun, and `character`
// may be partly filled.
bool Read(const std::string& path, Character& character, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(file, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string key;
        if (!(in >> key))
            continue;
        try {
            if (key == "character") {
                in >> character.name;
            } else if (key == "file") {
                // The rest of the line is the name, so it may contain spaces; blanks left before a
                // removed comment are trimmed below.
                std::getline(in >> std::ws, character.file);
                while (!character.file.empty() && std::isspace(static_cast<unsigned char>(character.file.back())))
                    character.file.pop_back();
            } else if (key == "frame") {
                in >> character.frame;
            } else if (key == "loader") {
                in >> character.loader;
            } else if (key == "up" || key == "front") {
                std::string axis;
                in >> axis;
                if (!ParseAxis(axis, key == "up" ? character.up : character.front))
                    return fail("not an axis: " + axis);
            } else if (key == "height") {
                in >> character.height;
            } else if (key == "triangles") {
                in >> character.triangles;
            } else if (key == "bounds") {
                in >> character.boundsLow.x >> character.boundsLow.y >> character.boundsLow.z >>
                    character.boundsHigh.x >> character.boundsHigh.y >> character.boundsHigh.z;
            } else if (key == "landmark") {
                std::string name;
                Vec3d at;
                if (!(in >> name >> at.x >> at.y >> at.z) || LandmarkJoint(name) < 0)
                    return fail("bad landmark");
                character.landmarks[name] = at;
            } else if (key == "region") {
                Region region;
                std::string view;
                in >> region.name >> view;
                // ParsePolygon overwrites `view` with the word that ended the front polygon, which
                // is what the next test looks at.
                if (view != "front" || !ParsePolygon(in, region.front, view))
                    return fail("a region needs a front polygon");
                if (view == "side") {
                    region.side.emplace();
                    if (!ParsePolygon(in, *region.side, view) || !view.empty())
                        return fail("bad side polygon");
                }
                character.regions.push_back(std::move(region));
            } else {
                return fail("unknown item " + key);
            }
        } catch (const std::exception&) {
            return fail("not a number");
        }
        // Reading a polygon to the end of the line sets both fail and eof, which is no error. A
        // failure before the end, as in "height tall", is.
        if (in.fail() && !in.eof())
            return fail("bad value");
    }
    // With up +z and front -y, left is +x. The axes are signed unit vectors, so the product has
    // length 1, or 0 when they are parallel, which the check below rejects.
    character.left = Cross(character.up, character.front);
    // Landmarks are keyed by name and a repeated one replaces the earlier, so 14 entries means
    // every name in LandmarkJoint's table is present.
    if (character.name.empty() || character.file.empty() || !(character.height > 0) ||
        character.landmarks.size() != 14 || Length(character.left) < 0.5)
        return fail("incomplete label file");
    return true;
}

std::vector<Character> ReadAll(const std::string& folder, std::string& error)
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".txt")
            paths.push_back(entry.path().string());
    // Directory iteration has no fixed order; sorting keeps the characters in the same order on
    // every run.
    std::sort(paths.begin(), paths.end());
    std::vector<Character> all;
    for (const std::string& path : paths) {
        Character character;
        // One bad file discards the whole list. A folder without label files also gives an empty
        // list, but leaves `error` untouched.
        if (!Read(path, character, error))
            return {};
        all.push_back(std::move(character));
    }
    return all;
}

bool LoadGeometry(const Character& character, TriangleSoup& soup, std::string& error)
{
    const std::string path = samplemodels::Path(character.file);
    soup = {};
    if (character.loader == "vardelin") {
        auto mesh = std::make_unique<ModelMesh>();
        if (ReadMd2Frame(*mesh, path, character.frame.empty() ? nullptr : &character.frame) != 0) {
            error = path + ": not read";
            return false;
        }
        soup = TriangleSoup::FromMesh(*mesh);
        return true;
    }
    if (character.loader != "assimp") {
        error = "unknown loader " + character.loader;
        return false;
    }
    Assimp::Importer importer;
    // Pre-transforming bakes the node transforms into the vertices, so the meshes can be read
    // directly without walking the node tree.
    const aiScene* scene = importer.ReadFile(path, aiProcess_PreTransformVertices | aiProcess_Triangulate);
    if (!scene) {
        error = path + ": " + importer.GetErrorString();
        return false;
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        // Face indices start from zero in each mesh, so they are shifted by the points already
        // collected.
        const int base = static_cast<int>(soup.points.size());
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            soup.points.emplace_back(mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z);
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            // A fan from the first corner: three indices give one triangle, while points and lines
            // give none.
            for (unsigned k = 1; k + 1 < face.mNumIndices; ++k)
                soup.triangles.push_back({base + int(face.mIndices[0]), base + int(face.mIndices[k]),
                                          base + int(face.mIndices[k + 1])});
        }
    }
    return true;
}

// Answers -1 for an unknown name, which Read relies on. Adding a name here also changes the count
// that Read requires.
int LandmarkJoint(const std::string& landmark)
{
    static const std::map<std::string, int> joints = {
        {"left_hip", 1},       {"left_knee", 2},       {"left_ankle", 3},     {"right_hip", 5},
        {"right_knee", 6},     {"right_ankle", 7},     {"left_shoulder", 11}, {"left_elbow", 12},
        {"left_wrist", 13},    {"right_shoulder", 17}, {"right_elbow", 18},   {"right_wrist", 19},
        {"neck", 27},          {"head_top", 28},
    };
    const auto found = joints.find(landmark);
    return found == joints.end() ? -1 : found->second;
}

// Several bones may suit one region, as 13 and 14 do for the left hand. A bone in no list, such as
// 15, fits nowhere, and an unknown region fits no bone.
bool BoneFitsRegion(int bone, const std::string& region)
{
    static const std::map<std::string, std::vector<int>> bones = {
        {"head", {26, 27}},
        {"torso", {0, 4, 8, 9, 10, 16, 25}},
        {"left_upper_arm", {11}},
        {"left_lower_arm", {12}},
        {"left_hand", {13, 14}},
        {"right_upper_arm", {17}},
        {"right_lower_arm", {18}},
        {"right_hand", {19, 20}},
        {"left_thigh", {1}},
        {"left_calf", {2}},
        {"left_foot", {3}},
        {"right_thigh", {5}},
        {"right_calf", {6}},
        {"right_foot", {7}},
    };
    const auto found = bones.find(region);
    return found != bones.end() && std::find(found->second.begin(), found->second.end(), bone) != found->second.end();
}

// Each hand is represented by one bone, 13 and 19, although BoneFitsRegion accepts 14 and 20 as
// well.
const std::vector<int>& LimbBones()
{
    static const std::vector<int> bones = {11, 12, 13, 17, 18, 19, 1, 2, 3, 5, 6, 7};
    return bones;
}

}  // namespace labelled
