#pragma once
// Binding every triangle of a character to the bone of the body region it
// belongs to, from a skeleton fitted inside it.
//
// First the body regions: the trunk, the head, each arm and each leg. Every
// triangle has a cost for each region: its distance from the region's
// nearest bone over that bone's thickness (the limb's radius, read from the
// surface around it), so that a thin arm against a thick trunk is judged by
// its own width. Triangles clearly inside one region seed it, and the
// regions grow from their seeds across shared edges, cheapest first: a limb
// that merely touches the body or another limb (a hand on a hip, arms at the
// sides) shares no edges with it and is never taken over, and where a limb
// is joined to the body the border falls where the two costs meet. Pieces
// no region reaches (hair, eyes, a loose weapon) go whole to the bone
// nearest to them.
//
// Then the bones within each region: the limb's segments (upper arm, lower
// arm, hand; thigh, calf, foot), the trunk's pelvis, torso and chest bones,
// the neck and the head, each triangle to the nearest segment whose stretch
// it lies along. Carried-item bones (staffs, bows, armour, grips) and anchor
// bones receive nothing.

#include <array>
#include <vector>

#include "kit/Vector3.h"
#include "skeleton/SkeletonTables.h"

struct BodyBindingInput {
    std::vector<Vec3d> points;
    // Triangles by index into `points`; a triangle with a corner at no
    // finite place is bound to the bone of a neighbour.
    std::vector<std::array<int, 3>> triangles;
    std::array<Vec3d, kJointCount> joints{};   // where the joints stand, same space as the points
    std::array<bool, kBoneCount> active{};     // bones that may receive triangles
};

struct BodyBindingResult {
    // Per triangle, the bone it is bound to; kNoBone when no active bone of
    // any body region could take it.
    std::vector<int> bone;
    int loosePieces = 0;        // pieces bound whole to the bone nearest to them
    int looseTriangles = 0;     // the triangles in them
};

BodyBindingResult BindToBody(const BodyBindingInput& input);

// The bones that bind the body: the limbs' segments, the trunk's, the neck's
// and the head's (and not the carried items', the grips' or the anchors').
bool IsBodyBone(int bone);
