#include "HumanoidMesh.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace {

constexpr double kTurn = 6.283185307179586;

// A cross-section of a piece: where it lies along the axis (0 start, 1 end)
// and how large it is there relative to the piece's radii. A piece is convex
// when its scales, taken along the axis, bend only downwards.
struct Ring {
    double along;
    double scale;
};

// A prism of `sides` sides with elliptic cross-sections, capped at both ends.
// Positions are in pose axes (x forward, y to the left, z up).
struct PieceShape {
    const char* name;
    Vec3d start;
    Vec3d end;
    Vec3d widthAxis;  // perpendicular to the axis
    double widthRadius;
    double depthRadius;
    int sides;
    std::vector<Ring> rings;
};

Vec3d SceneAxes(const Vec3d& pose)
{
    return {-pose.x, pose.y, pose.z};
}

// Appends a piece as a group of its own; its texture coordinates fill tile
// `tile` of a 4 x 4 grid over the skin.
void AddPiece(ObjMesh& mesh, const PieceShape& piece, int tile)
{
    const Vec3d axis = Normalize(piece.end - piece.start);
    // The width axis across the piece; along it (a limb pointing the way the
    // axis was meant to cross it) another axis crosses it instead.
    Vec3d across = piece.widthAxis - axis * Dot(piece.widthAxis, axis);
    if (Length(across) < 0.1)
        across = Vec3d(1, 0, 0) - axis * axis.x;
    const Vec3d width = Normalize(across);
    const Vec3d depth = Cross(axis, width);
    const int n = piece.sides;
    const int ringCount = static_cast<int>(piece.rings.size());
    const double u0 = (tile % 4) * 0.25, v0 = (tile / 4) * 0.25;

    const int firstVertex = static_cast<int>(mesh.vertices.size());
    for (const Ring& ring : piece.rings) {
        Vec3d centre = piece.start + (piece.end - piece.start) * ring.along;
        for (int k = 0; k < n; ++k) {
            double angle = kTurn * k / n;
            Vec3d p = centre + width * (piece.widthRadius * ring.scale * std::cos(angle)) +
                      depth * (piece.depthRadius * ring.scale * std::sin(angle));
            mesh.vertices.push_back(SceneAxes(p));
        }
    }
    const int startCentre = static_cast<int>(mesh.vertices.size());
    mesh.vertices.push_back(SceneAxes(piece.start));
    mesh.vertices.push_back(SceneAxes(piece.end));
    const int endCentre = startCentre + 1;

    // Sides unrolled over the upper part of the tile (the seam column is
    // doubled), the two caps as discs below it.
    const int firstTex = static_cast<int>(mesh.texCoords.size());
    for (const Ring& ring : piece.rings)
        for (int k = 0; k <= n; ++k)
            mesh.texCoords.push_back({u0 + 0.01 + 0.23 * k / n, v0 + 0.01 + 0.15 * ring.along});
    const int capTex[2] = {static_cast<int>(mesh.texCoords.size()), static_cast<int>(mesh.texCoords.size()) + n + 1};
    for (int cap = 0; cap < 2; ++cap) {
        double cu = u0 + 0.0625 + 0.125 * cap, cv = v0 + 0.2;
        mesh.texCoords.push_back({cu, cv});
        for (int k = 0; k < n; ++k)
            mesh.texCoords.push_back({cu + 0.04 * std::cos(kTurn * k / n), cv + 0.04 * std::sin(kTurn * k / n)});
    }

    ObjMesh::Group group{piece.name, {}};
    auto vertex = [&](int ring, int k) { return firstVertex + ring * n + k % n; };
    auto sideTex = [&](int ring, int k) { return firstTex + ring * (n + 1) + k; };
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int k = 0; k < n; ++k) {
            group.faces.push_back({{vertex(r, k), vertex(r, k + 1), vertex(r + 1, k + 1)},
                                   {sideTex(r, k), sideTex(r, k + 1), sideTex(r + 1, k + 1)}});
            group.faces.push_back({{vertex(r, k), vertex(r + 1, k + 1), vertex(r + 1, k)},
                                   {sideTex(r, k), sideTex(r + 1, k + 1), sideTex(r + 1, k)}});
        }
    }
    for (int k = 0; k < n; ++k) {
        int next = (k + 1) % n;
        group.faces.push_back({{startCentre, vertex(0, next), vertex(0, k)},
                               {capTex[0], capTex[0] + 1 + next, capTex[0] + 1 + k}});
        group.faces.push_back({{endCentre, vertex(ringCount - 1, k), vertex(ringCount - 1, next)},
                               {capTex[1], capTex[1] + 1 + k, capTex[1] + 1 + next}});
    }

    // Wind every face outward: the piece is convex, so its outside faces away
    // from the mean of its vertices.
    Vec3d interior;
    for (int v = firstVertex; v < static_cast<int>(mesh.vertices.size()); ++v)
        interior += mesh.vertices[v];
    interior = interior * (1.0 / (mesh.vertices.size() - firstVertex));
    for (ObjMesh::Face& face : group.faces) {
        const Vec3d& a = mesh.vertices[face.vertex[0]];
        const Vec3d& b = mesh.vertices[face.vertex[1]];
        const Vec3d& c = mesh.vertices[face.vertex[2]];
        Vec3d centroid = (a + b + c) * (1.0 / 3.0);
        if (Dot(Cross(b - a, c - a), centroid - interior) < 0.0) {
            std::swap(face.vertex[0], face.vertex[2]);
            std::swap(face.texCoord[0], face.texCoord[2]);
        }
    }
    mesh.groups.push_back(std::move(group));
}

// The point at `distance` from `from` towards `to`.
Vec3d Toward(const Vec3d& from, const Vec3d& to, double distance)
{
    return from + Normalize(to - from) * distance;
}

}  // namespace

int ObjMesh::TriangleCount() const
{
    int count = 0;
    for (const Group& group : groups)
        count += static_cast<int>(group.faces.size());
    return count;
}

bool ObjMesh::GroupsClosed() const
{
    for (const Group& group : groups) {
        std::map<std::pair<int, int>, int> directed;
        for (const Face& face : group.faces)
            for (int k = 0; k < 3; ++k)
                ++directed[{face.vertex[k], face.vertex[(k + 1) % 3]}];
        for (const auto& [edge, count] : directed) {
            auto reverse = directed.find({edge.second, edge.first});
            if (count != 1 || reverse == directed.end() || reverse->second != 1)
                return false;
        }
    }
    return true;
}

ObjMesh BuildHumanoid(const std::array<Vec3d, kJointCount>& j, const HumanoidBuild& build)
{
    const Vec3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const Vec3d up(0, 0, 1);
    std::vector<PieceShape> pieces;

    // Trunk: stacked along z, each piece inside the slab between its bone's
    // joints, with gaps of a few tenths between neighbours.
    pieces.push_back({"head", j[27] + Vec3d(0.3, 0, 0.3), j[28] + Vec3d(0.3, 0, 0.5), y, 2.5 * build.headScale,
                      2.9 * build.headScale, 16, {{0, 0.55}, {0.15, 0.88}, {0.45, 1.0}, {0.8, 0.9}, {1, 0.55}}});
    pieces.push_back({"neck", j[26] + up * 0.15, j[27] - up * 0.12, y, 1.25, 1.25, 12, {{0, 1.0}, {1, 0.92}}});
    // The torso stays shallower than the armor bones behind the shoulders, so
    // their midpoints lie outside it.
    pieces.push_back({"torso", j[9] + up * 0.16, j[26] - up * 0.16, y, 4.5, 3.2, 16,
                      {{0, 0.76}, {0.35, 0.91}, {0.71, 1.0}, {0.89, 0.98}, {1, 0.76}}});
    // The pelvis ends above the thighs' hip planes and stops short of the
    // stored staff's midpoint beside the right hip.
    pieces.push_back({"pelvis", Vec3d(0, 0, j[5].z - 1.45), j[9] - up * 0.14, y, 4.4, 3.0, 16,
                      {{0, 0.82}, {0.39, 0.97}, {0.72, 1.0}, {1, 0.9}}});

    if (build.skirt) {
        const double hem = (j[2].z + j[6].z) / 2.0;
        pieces.push_back({"skirt", Vec3d(0, 0, j[5].z - 1.2), Vec3d(0, 0, hem), y, 5.2, 3.8, 16,
                          {{0, 1.0}, {0.5, 1.2}, {1, 1.45}}});
    }

    // Legs: thigh and calf from just below the pelvis to just above the foot.
    struct Leg {
        int hip, knee, ankle, toes;
        const char* thigh;
        const char* calf;
        const char* foot;
    };
    const Leg legs[2] = {{1, 2, 3, 4, "left_thigh", "left_calf", "left_foot"},
                         {5, 6, 7, 8, "right_thigh", "right_calf", "right_foot"}};
    for (const Leg& leg : legs) {
        Vec3d hipTop(j[leg.hip].x, j[leg.hip].y, j[5].z - 1.74);
        pieces.push_back({leg.thigh, hipTop, j[leg.knee] + up * 0.2, y, 2.0, 2.1, 12,
                          {{0, 1.0}, {0.5, 0.92}, {1, 0.72}}});
        pieces.push_back({leg.calf, j[leg.knee] - up * 0.2, j[leg.ankle] + up * 1.65, y, 1.75, 1.9, 12,
                          {{0, 0.95}, {0.3, 1.0}, {1, 0.62}}});
        Vec3d sole = j[leg.ankle] - up * 0.25;
        pieces.push_back({leg.foot, sole - x * 1.7, Vec3d(j[leg.toes].x + 0.5, sole.y, sole.z), y, 1.55, 1.5, 10,
                          {{0, 0.85}, {0.3, 1.0}, {1, 0.6}}});
    }

    // Arms, straight out to the sides in the rest pose.
    struct Arm {
        int shoulder, elbow, wrist, fingertips;
        const char* upper;
        const char* lower;
        const char* hand;
    };
    const Arm arms[2] = {{11, 12, 13, 14, "left_upper_arm", "left_lower_arm", "left_hand"},
                         {17, 18, 19, 20, "right_upper_arm", "right_lower_arm", "right_hand"}};
    for (const Arm& arm : arms) {
        const Vec3d& s = j[arm.shoulder];
        const Vec3d& e = j[arm.elbow];
        const Vec3d& w = j[arm.wrist];
        const Vec3d& f = j[arm.fingertips];
        pieces.push_back({arm.upper, Toward(s, e, 0.4), Toward(e, s, 0.2), z, 1.65, 1.65, 12,
                          {{0, 1.0}, {0.4, 0.98}, {1, 0.82}}});
        pieces.push_back({arm.lower, Toward(e, w, 0.2), Toward(w, e, 0.2), z, 1.4, 1.35, 12,
                          {{0, 1.0}, {0.35, 0.97}, {1, 0.72}}});
        pieces.push_back({arm.hand, Toward(w, f, 0.19), Toward(f, w, 0.22), z, 0.6, 1.3, 10,
                          {{0, 0.85}, {0.4, 1.0}, {1, 0.6}}});
    }

    ObjMesh mesh;
    for (std::size_t p = 0; p < pieces.size(); ++p)
        AddPiece(mesh, pieces[p], static_cast<int>(p));
    return mesh;
}

std::string ObjText(const ObjMesh& mesh, const std::string& wholeGroup)
{
    std::string text =
        "# Vardelin sample character: one closed piece around each body bone of the\n"
        "# default skeleton in its rest pose, in scene axes; every face is also in the\n"
        "# group \"" + wholeGroup + "\". Written by sample-generator.\n";
    char line[160];
    // Values that print as zero are written as zero, never as "-0.0000".
    auto clean = [](double value) { return std::fabs(value) < 0.00005 ? 0.0 : value; };
    for (const Vec3d& v : mesh.vertices) {
        std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", clean(v.x), clean(v.y), clean(v.z));
        text += line;
    }
    for (const auto& t : mesh.texCoords) {
        std::snprintf(line, sizeof line, "vt %.4f %.4f\n", clean(t[0]), clean(t[1]));
        text += line;
    }
    for (const ObjMesh::Group& group : mesh.groups) {
        text += "g " + wholeGroup + " " + group.name + "\n";
        for (const ObjMesh::Face& face : group.faces) {
            std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", face.vertex[0] + 1, face.texCoord[0] + 1,
                          face.vertex[1] + 1, face.texCoord[1] + 1, face.vertex[2] + 1, face.texCoord[2] + 1);
            text += line;
        }
    }
    return text;
}
