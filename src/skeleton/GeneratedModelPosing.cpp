#include "skeleton/GeneratedModelPosing.h"

#include "skeleton/SkeletonModel.h"

GeneratedModelPosing::GeneratedModelPosing(const SkeletonModel& model)
{
    for (int b = 0; b < kBoneCount; ++b) {
        starts_[b] = static_cast<int>(vertices_.size());
        const Bone& bone = model.bones[b];
        if (!bone.HasBodyPart())
            continue;
        for (int v = bone.partVertices.FindSetRun(0, 1); v >= 0; v = bone.partVertices.FindSetRun(v + 1, 1)) {
            // A kept part holds no position for a vertex added since it was
            // built; that vertex stays where it was imported.
            if (bone.builtVertices.Test(v))
                vertices_.push_back(v);
        }
    }
    starts_[kBoneCount] = static_cast<int>(vertices_.size());
}

void GeneratedModelPosing::Apply(SkeletonModel& model, const PoseRecord& current) const
{
    ModelMesh& generated = model.generatedModel.mesh;
    for (int b = 0; b < kBoneCount; ++b) {
        const C3dMatrix r = PoseRotation(current.boneAngles[b]);
        const Vec3d origin(current.boneOrigins[b][0], current.boneOrigins[b][1], current.boneOrigins[b][2]);
        const ModelMesh& part = model.bones[b].mesh;
        for (int k = starts_[b]; k < starts_[b + 1]; ++k) {
            const int v = vertices_[static_cast<std::size_t>(k)];
            const Vec3d w = r * Vec3d(part.vertices[v]) + origin;
            generated.vertices[v] =
                Vector3{static_cast<float>(-w.x), static_cast<float>(w.y), static_cast<float>(w.z)};
        }
        for (int k = 0; k < 3; ++k) {
            Vector3& point = model.referenceSkeleton.points[3 * b + k];
            point = (r * Vec3d(point) + origin).ToFloat();
        }
    }
}
