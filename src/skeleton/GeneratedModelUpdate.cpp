// Re-posing the generated model and the reference points after every pose.

#include "skeleton/SkeletonModel.h"

int SkeletonModel::UpdateGeneratedModel()
{
    PoseRecord current;
    int savedNormalize = normalizePoses;
    normalizePoses = 0;
    CapturePose(current, 0);
    normalizePoses = savedNormalize;

    ModelMesh& generated = generatedModel.mesh;
    generated.Assign(importedModel.mesh);
    while (generated.groupCount > 0)
        generated.DeleteGroup(generated.groupCount - 1);
    generated.AddGroup("default");

    bool changed = false;
    for (int b = 0; b < kBoneCount; ++b) {
        const Bone& bone = bones[b];
        C3dMatrix r = PoseRotation(current.boneAngles[b]);
        Vec3d origin(current.boneOrigins[b][0], current.boneOrigins[b][1], current.boneOrigins[b][2]);
        if (bone.HasBodyPart()) {
            for (int v = bone.partVertices.FindSetRun(0, 1); v >= 0; v = bone.partVertices.FindSetRun(v + 1, 1)) {
                // A kept part holds no position for a vertex added since it
                // was built; that vertex stays where it was imported.
                if (!bone.builtVertices.Test(v))
                    continue;
                Vec3d w = r * Vec3d(bone.mesh.vertices[v]) + origin;
                generated.vertices[v] = Vector3{static_cast<float>(-w.x), static_cast<float>(w.y),
                                                static_cast<float>(w.z)};
                changed = true;
            }
        }
        for (int k = 0; k < 3; ++k) {
            Vector3& point = referenceSkeleton.points[3 * b + k];
            point = (r * Vec3d(point) + origin).ToFloat();
        }
    }

    if (changed && (!exporting || showGenerated)) {
        std::string name = "Synthesized" + (importedModel.Shape() ? importedModel.Shape()->GetName() : std::string());
        if (owner)
            owner->DetachGenerated();
        else
            generatedModel.ReleaseShape();
        auto shape = std::make_unique<C3dImportShape>();
        shape->SetFromMesh(generated, name);
        generatedModel.SetShape(std::move(shape));
        if (owner)
            owner->AttachGeneratedShape(generatedModel.Shape());
        generatedModel.SetEnabled(showGenerated);
    }
    return 1;
}
