#pragma once
// A joint of the skeleton: a small sphere placed at the joint's position.

#include "skeleton/BodyElement.h"
#include "skeleton/SkeletonTables.h"

class Joint : public BodyElement {
public:
    Joint() { Reset(); }

    // A new sphere of radius 1 with 4 bands, named and placed; true.
    bool Create(int jointIndex, const Vector3& where, const std::string& name);
    // Places the shape relative to referenceFrame and repaints; true.
    bool Place(const Vector3& where);
    // Repaints from the enabled state, then the accent.
    void Unmark() override;
    void Reset();

    int index = kNoJoint;
};
