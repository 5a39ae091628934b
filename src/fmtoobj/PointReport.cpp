/*
 * Prints reference points and skeleton clusters as text, three positions per set, followed by the
 * geometry of the two arms that leave its origin. The report picks the model's current frame and
 * passes it with each stored set to the printing helper, which decodes the points and measures the
 * arms between them. No state is kept between sets.
 */
#include "fmtoobj/PointReport.h"

#include <algorithm>
#include <cmath>

#include "flexformat/FlexQuantise.h"

namespace {

// Indexed by reference number, so the order here must follow the order of the stored references.
constexpr const char* kReferenceLabels[kFlexReferenceCount] = {
    "left hand ref", "right hand ref", "right foot ref", "left foot ref", "staff ref", "blade ref", "hellhead ref",
};
constexpr const char* kClusterLabels[kFlexSkeletonClusterCount] = {"lower back", "upper back", "neck"};

constexpr double kHalfTurn = 3.1415926838;

struct Arm {
    double x, y, z;
};

Arm Between(const FlexVec3& from, const FlexVec3& to)
{
    return {double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z};
}

double Length(const Arm& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// Unit vector along a; a zero arm stays zero.
Arm Unit(const Arm& a)
{
    double length = Length(a);
    return length == 0.0 ? a : Arm{a.x / length, a.y / length, a.z / length};
}

void PrintPointSet(std::FILE* console, const char* label, const FlexFrame& frame, const FlexPointSet& stored)
{
    FlexVec3 org = DecodeFramePoint(frame, stored.origin);
    FlexVec3 dir = DecodeFramePoint(frame, stored.direction);
    FlexVec3 up = DecodeFramePoint(frame, stored.up);
    // Positions are rounded to whole units here, while the lengths and angle below come from the
    // unrounded values.
    std::fprintf(console, "%-14s: org=(%4.0f,%4.0f,%4.0f) dir=(%4.0f,%4.0f,%4.0f) up=(%4.0f,%4.0f,%4.0f)\n", label,
                 org.x, org.y, org.z, dir.x, dir.y, dir.z, up.x, up.y, up.z);

    Arm toDir = Between(org, dir);
    Arm toUp = Between(org, up);
    Arm u = Unit(toDir);
    Arm w = Unit(toUp);
    // Half the chord between the unit arms is the sine of half the angle
    // between them; rounding may push it a hair past 1.
    double halfChord = std::clamp(Length(Arm{u.x - w.x, u.y - w.y, u.z - w.z}) / 2.0, -1.0, 1.0);
    // A half turn less twice the arc cosine equals twice the arc sine. For perpendicular arms
    // halfChord is 0.7071, its arc cosine 0.7854, and the result 1.5708. If just one arm is zero,
    // halfChord is 0.5 and 1.0472 is printed.
    double angle = kHalfTurn - 2.0 * std::acos(halfChord);
    std::fprintf(console, "    l1 = %6.2f; l2 = %6.2f; angle is %6.4f radians.\n", Length(toDir), Length(toUp), angle);
}

}  // namespace

void PrintPointReport(std::FILE* console, const FlexModelView& model)
{
    const FlexFrame frame = model.Frame(model.Layout().frameIndex);
    if (model.HasReferences())
        for (int k = 0; k < kFlexReferenceCount; ++k)
            PrintPointSet(console, kReferenceLabels[k], frame, model.Reference(k));
    if (model.HasSkeleton())
        for (int c = 0; c < kFlexSkeletonClusterCount; ++c)
            PrintPointSet(console, kClusterLabels[c], frame, model.SkeletonCluster(c));
}
