// Re-posing the generated model and the reference points after every pose.

#include "skeleton/GeneratedModelPosing.h"
#include "skeleton/SkeletonModel.h"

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
    PoseRecord current;
    int savedNormalize = normalizePoses;
    normalizePoses = 0;
    CapturePose(current, 0);
    normalizePoses = savedNormalize;

    posing.Apply(*this, current);

    if (posing.MovesAnyVertex() && (!exporting || showGenerated)) {
        std::string name = "Synthesized" + (importedModel.Shape() ? importedModel.Shape()->GetName() : std::string());
        if (owner)
            owner->DetachGenerated();
        else
            generatedModel.ReleaseShape();
        auto shape = std::make_unique<C3dImportShape>();
        shape->SetFromMesh(generatedModel.mesh, name);
        generatedModel.SetShape(std::move(shape));
        if (owner)
            owner->AttachGeneratedShape(generatedModel.Shape());
        generatedModel.SetEnabled(showGenerated);
    }
}
