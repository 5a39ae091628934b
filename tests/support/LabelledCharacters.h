#pragma once
// Real characters with landmarks and body regions placed by hand
// (tests/rigging/data/characters/*.txt; scripts/labelled-pictures draws
// them), and the measures that judge a fit and a binding against them.
//
// Labels are in the character's own frame: u along its left, v up, w
// forward, from three file axes (left = up x front, the file read as
// right-handed). A region is a polygon in the front view (u, v), and
// optionally one in the side view (w, v); a triangle belongs to the first
// region whose polygons hold its centre, and to the torso when none does.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/Vector3.h"
#include "rigging/TriangleSoup.h"
#include "skeleton/SkeletonTables.h"

namespace labelled {

struct Polygon {
    std::vector<std::array<double, 2>> corners;
    bool Holds(double a, double b) const;
};

struct Region {
    std::string name;
    Polygon front;
    std::optional<Polygon> side;
};

struct Character {
    std::string name;
    std::string file;    // relative to the sample models' folder
    std::string frame;   // MD2 frame; empty for others
    std::string loader;  // "vardelin" (our MD2 reader) or "assimp"
    Vec3d up, front, left;
    double height = 0;
    int triangles = 0;
    Vec3d boundsLow, boundsHigh;
    std::map<std::string, Vec3d> landmarks;  // (u, v, w)
    std::vector<Region> regions;

    // File coordinates to the character's frame, and back.
    Vec3d ToFrame(const Vec3d& p) const { return {Dot(p, left), Dot(p, up), Dot(p, front)}; }
    Vec3d FromFrame(const Vec3d& f) const { return left * f.x + up * f.y + front * f.z; }
    // The region of a point given in file coordinates.
    std::string RegionOf(const Vec3d& p) const;
};

// Every label file of the folder, by name; an unreadable one fails with
// its reason in `error`.
std::vector<Character> ReadAll(const std::string& folder, std::string& error);
bool Read(const std::string& path, Character& character, std::string& error);

// The character's triangles in file coordinates, as the labels were made
// from; false with a reason when the file cannot be read.
bool LoadGeometry(const Character& character, TriangleSoup& soup, std::string& error);

// The joint a landmark names.
int LandmarkJoint(const std::string& landmark);
// Whether a bone is right for a region ("left_thigh": the left thigh, ...).
bool BoneFitsRegion(int bone, const std::string& region);
// The limb bones that must own triangles: upper and lower arms, hands,
// thighs, calves and feet.
const std::vector<int>& LimbBones();

}  // namespace labelled
