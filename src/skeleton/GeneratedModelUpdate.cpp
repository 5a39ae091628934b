// Re-posing the generated model and the reference points after every pose.

#include "skeleton/GeneratedModelPosing.h"
#include "skeleton/SkeletonModel.h"

// Starts again from a copy of the imported mesh, so vertices that no bone moves keep their
// imported places. The copied groups are replaced by a single one.
int SkeletonModel::UpdateGeneratedModel()
{
    ModelMesh& generated = generatedModel.mesh;
    generated.Assign(importedModel.mesh);
    while (generated.groupCount > 0)
        generated.DeleteGroup(generated.groupCount - 1);
    generated.AddGroup("default");
    FollowPose(GeneratedModelPosing(*this));
    return 1;
}

void SkeletonModel::FollowPose(const GeneratedModelPosing& posing)
{
    posing.Apply(*this, PlacedPose());
    if (ShowsPosedGenerated(posing))
        RebuildGeneratedShape();
}

// Unlike FollowPose, performs the pose itself and leaves the generated mesh's vertices alone when
// its shape isn't to be shown. The returned motions describe the pose either way.
BoneMotions SkeletonModel::ApplyPoseForExport(const PoseRecord& pose, const GeneratedModelPosing& posing,
                                               const BoneLengths& own)
{
    PerformPose(pose, own);
    const BoneMotions motions = GeneratedModelPosing::Motions(PlacedPose());
    GeneratedModelPosing::MoveReferencePoints(motions, referenceSkeleton);
    if (ShowsPosedGenerated(posing)) {
        posing.MoveVertices(motions, generatedModel.mesh);
        RebuildGeneratedShape();
    }
    return motions;
}

// Captures the pose with normalizePoses switched off, so the bones are read as they are placed,
// and then restores the setting.
PoseRecord SkeletonModel::PlacedPose()
{
    PoseRecord current;
    int savedNormalize = normalizePoses;
    normalizePoses = 0;
    CapturePose(current, 0);
    normalizePoses = savedNormalize;
    return current;
}

// Outside an export the shape is rebuilt even while hidden; during one, only when it is shown.
bool SkeletonModel::ShowsPosedGenerated(const GeneratedModelPosing& posing) const
{
    return posing.MovesAnyVertex() && (!exporting || showGenerated);
}

void SkeletonModel::RebuildGeneratedShape()
{
    std::string name = "Synthesized" + (importedModel.Shape() ? importedModel.Shape()->GetName() : std::string());
    // The old shape has to leave the scene before it is replaced; the owner does both the
    // detaching and the release.
    if (owner)
        owner->DetachGenerated();
    else
        generatedModel.ReleaseShape();
    auto shape = std::make_unique<C3dImportShape>();
    shape->SetFromMesh(generatedModel.mesh, name);
    // Installed before the owner attaches it, because the call below fetches it through Shape().
    generatedModel.SetShape(std::move(shape));
    if (owner)
        owner->AttachGeneratedShape(generatedModel.Shape());
    generatedModel.SetEnabled(showGenerated);
}
