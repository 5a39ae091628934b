#pragma once
// The sample character: one closed, convex piece around each body bone of
// the skeleton's rest pose (head, neck, torso, pelvis, upper and lower arms,
// hands, thighs, calves, feet), each its own OBJ group with a tile of the skin.
// Group names have no blanks: an OBJ "g" line names one group per word.
//
// Each piece encloses the midpoint of its bone (the torso and the pelvis those
// of several trunk bones, which move together) and of no bone elsewhere, and
// neighbouring pieces keep a small gap. Seen from the midpoint of a bone
// inside a piece, the first surface in every direction is then the outside
// of that piece, so Guess Bindings over all triangles binds each piece to the
// bones inside it and Make Poseable succeeds without a manual fix.

#include <array>
#include <string>
#include <vector>

#include "kit/Vector3.h"
#include "skeleton/SkeletonTables.h"

// A triangle mesh as an OBJ file holds it: positions in scene axes, texture
// coordinates, and named groups of faces with 0-based indices.
struct ObjMesh {
    struct Face {
        int vertex[3];
        int texCoord[3];
    };
    struct Group {
        std::string name;
        std::vector<Face> faces;
    };

    std::vector<Vec3d> vertices;
    std::vector<std::array<double, 2>> texCoords;
    std::vector<Group> groups;

    int TriangleCount() const;
    // Every group is closed and consistently wound: each directed edge of a
    // group appears once and its reverse once, within the same group.
    bool GroupsClosed() const;
};

// Variations on the character's build for characters other than the sample
// (the defaults give the sample).
struct HumanoidBuild {
    double headScale = 1.0;  // the head's size
    bool skirt = false;      // a flared skirt from the hips to the knees
};

// The character around the rest-pose joints (pose axes, by joint index).
ObjMesh BuildHumanoid(const std::array<Vec3d, kJointCount>& restJoints, const HumanoidBuild& build = {});

// The OBJ text: fixed formatting, so the same mesh always gives the same bytes.
// Every face is also put into the group `wholeGroup`, so that adding that one
// group selects the whole mesh.
std::string ObjText(const ObjMesh& mesh, const std::string& wholeGroup);
