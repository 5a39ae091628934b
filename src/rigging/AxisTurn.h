#pragma once
// Turns and mirrors of a model that map axes onto axes: the 48 signed
// permutations, which the whole-model transforms (three quarter turns and
// three flips) generate. A turn is applied about the origin.

#include <string>
#include <vector>

#include "kit/Vector3.h"

// The whole-model transforms, as their commands name them.
enum class ModelTransform { RotateX, RotateY, RotateZ, FlipX, FlipY, FlipZ };

struct AxisTurn {
    // Coordinate i of a turned point is sign[i] times coordinate from[i] of
    // the point.
    int from[3] = {0, 1, 2};
    int sign[3] = {1, 1, 1};

    static AxisTurn Identity() { return {}; }
    // The turn that takes direction `a` (an axis, 0..2, and a sign) onto
    // direction `b`, `c` onto `d`, with the given determinant (+1: a pure
    // rotation, -1: a mirror). The two pairs must name different axes.
    static AxisTurn Mapping(int aAxis, int aSign, int bAxis, int bSign, int cAxis, int cSign, int dAxis, int dSign,
                            int determinant);
    static AxisTurn Of(ModelTransform transform);

    Vec3d Apply(const Vec3d& p) const;
    // This turn after `first`.
    AxisTurn After(const AxisTurn& first) const;
    // The turn that undoes this one.
    AxisTurn Inverse() const;
    int Determinant() const;
    bool IsIdentity() const;
    friend bool operator==(const AxisTurn& a, const AxisTurn& b);
};

// All 48 turns: 24 rotations, then their 24 mirror images.
std::vector<AxisTurn> AllAxisTurns();

// The shortest list of whole-model transforms that, applied in order, turns
// a model by `turn`.
std::vector<ModelTransform> TransformsFor(const AxisTurn& turn);

// "Rotate X", "Flip Y", ...
std::string TransformName(ModelTransform transform);
