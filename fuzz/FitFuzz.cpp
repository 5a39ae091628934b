// Fitting the skeleton and binding the rest on geometry made from arbitrary
// bytes (fuzz::DecodeMesh; flag bit 2 asks for a mirrored fit). Whatever the
// geometry, the fit ends: a fit gives a turn that maps axes onto axes with
// the asked determinant and finite joints, a refusal gives its reason; and
// binding the rest to the fitted bones binds each selected triangle once.

#include <cmath>
#include <memory>

#include "FuzzSupport.h"
#include "mesh/ModelMesh.h"
#include "rigging/BindRemaining.h"
#include "rigging/SkeletonFit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto mesh = std::make_unique<ModelMesh>();
    const std::uint8_t flags = fuzz::DecodeMesh(data, size, *mesh);
    const int determinant = flags & 4 ? -1 : 1;

    const SkeletonFit fit = FitSkeleton(TriangleSoup::FromMesh(*mesh), determinant);
    if (!fit.fitted) {
        fuzz::Require(!fit.reason.empty(), "a refused fit says why");
        return 0;
    }
    fuzz::Require(fit.turn.Determinant() == determinant, "the turn mirrors exactly when asked");
    bool axes[3] = {};
    for (int i = 0; i < 3; ++i) {
        fuzz::Require(fit.turn.from[i] >= 0 && fit.turn.from[i] < 3, "the turn maps axes onto axes");
        axes[fit.turn.from[i]] = true;
    }
    fuzz::Require(axes[0] && axes[1] && axes[2], "the turn maps axes onto axes");
    fuzz::Require(std::isfinite(fit.height) && fit.height > 0, "a fitted body has a height");
    std::array<BoneSegment, kBoneCount> bones;
    for (int b = 0; b < kBoneCount; ++b) {
        const Vec3d& from = fit.joints[BoneJointTable[b][0]];
        const Vec3d& to = fit.joints[BoneJointTable[b][1]];
        fuzz::Require(std::isfinite(from.x + from.y + from.z) && std::isfinite(to.x + to.y + to.z),
                      "every joint lies somewhere");
        bones[b] = {b % 3 != 0, fit.turn.Apply(from), fit.turn.Apply(to)};
    }

    std::array<TriangleSet, kBoneCount> sets;
    std::array<TriangleSet*, kBoneCount> bound;
    for (int b = 0; b < kBoneCount; ++b)
        bound[b] = &sets[b];
    TriangleSet selection;
    selection.SetRange(0, mesh->SafeTriangleCount());
    const BindRemainingResult result = BindRemaining(*mesh, selection, bones, bound);
    int owned = 0;
    for (int t = 0; t < mesh->SafeTriangleCount(); ++t) {
        int owners = 0;
        for (int b = 0; b < kBoneCount; ++b)
            owners += sets[b].Test(t);
        fuzz::Require(owners <= 1, "no triangle is bound twice");
        owned += owners;
    }
    fuzz::Require(owned == result.Total(), "the count of bound triangles is told right");
    return 0;
}
