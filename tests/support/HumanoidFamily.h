#pragma once
// Characters with known joints for the fitting tests: the sample character's
// build around a skeleton whose proportions and pose vary (legs, trunk and
// arms longer or shorter, arms out, hanging or in between, legs apart, a big
// head, a skirt). Meshes and joints are in scene axes, standing upright on
// +z and facing the front view, the character's own left on +y.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kit/Vector3.h"
#include "mesh/ModelMesh.h"
#include "skeleton/SkeletonTables.h"

namespace humanoidfamily {

struct Variant {
    std::string name;
    double legs = 1.0;     // leg length against the default skeleton's
    double trunk = 1.0;    // hips to collar
    double arms = 1.0;     // shoulder to fingertips
    double armDrop = 0.0;  // degrees the arms hang below the horizontal
    double stance = 0.0;   // degrees each leg turns out from the vertical
    double head = 1.0;     // the head's size
    bool skirt = false;
};

struct Character {
    std::unique_ptr<ModelMesh> mesh;
    std::array<Vec3d, kJointCount> joints{};
    double height = 0;  // from the soles to the top of the head
};

Character Build(const Variant& variant);

// The sample character brought to capacity: its longest edges split until
// it has 2,048 triangles, then corners of triangles given vertices of their
// own until it has 2,048 vertices. The shape is the same.
std::unique_ptr<ModelMesh> BuildAtCapacity();

// The joints a fit finds from the geometry itself (hips, knees, ankles,
// shoulders, elbows, wrists, the spine and the head); the others follow from
// these and the skeleton's proportions.
const std::vector<int>& MajorJoints();

}  // namespace humanoidfamily
