/*
 * Collects the vertices each body part moves once, then places them for any number of poses. The
 * constructor fills two parallel lists, Motions turns a pose into one rotation and origin per
 * bone, and Apply uses these on the mesh and the reference points. The part positions are copies,
 * so a new instance is needed once the body parts change.
 */
#include "skeleton/GeneratedModelPosing.h"

#include "skeleton/SkeletonModel.h"

GeneratedModelPosing::GeneratedModelPosing(const SkeletonModel& model)
{
    for (int b = 0; b < kBoneCount; ++b) {
        // Recorded before the body-part test, so a bone without a part gets an empty range: 5
        // vertices on bone 0 and none on bone 1 give starts 0, 5, 5.
        starts_[b] = static_cast<int>(vertices_.size());
        const Bone& bone = model.bones[b];
        if (!bone.HasBodyPart())
            continue;
        for (int v = bone.partVertices.FindSetRun(0, 1); v >= 0; v = bone.partVertices.FindSetRun(v + 1, 1)) {
            // A kept part holds no position for a vertex added since it was
            // built; that vertex stays where it was imported.
            if (bone.builtVertices.Test(v)) {
                vertices_.push_back(v);
                partPositions_.push_back(bone.mesh.vertices[v]);
            }
        }
    }
    starts_[kBoneCount] = static_cast<int>(vertices_.size());
}

BoneMotions GeneratedModelPosing::Motions(const PoseRecord& current)
{
    BoneMotions motions;
    for (int b = 0; b < kBoneCount; ++b) {
        BoneMotion& motion = motions[static_cast<std::size_t>(b)];
        motion.rotation = PoseRotation(current.boneAngles[b]);
        motion.origin = Vec3d(current.boneOrigins[b][0], current.boneOrigins[b][1], current.boneOrigins[b][2]);
    }
    return motions;
}

void GeneratedModelPosing::Apply(SkeletonModel& model, const PoseRecord& current) const
{
    const BoneMotions motions = Motions(current);
    MoveVertices(motions, model.generatedModel.mesh);
    MoveReferencePoints(motions, model.referenceSkeleton);
}

void GeneratedModelPosing::MoveVertices(const BoneMotions& motions, ModelMesh& generated) const
{
    PlaceVertices(motions, [&](int v, const Vec3d& w) {
        // A vertex listed for two bones keeps the place the later bone gives it.
        generated.vertices[v] = Vector3{static_cast<float>(-w.x), static_cast<float>(w.y), static_cast<float>(w.z)};
    });
}

void GeneratedModelPosing::MoveReferencePoints(const BoneMotions& motions, ReferenceSkeleton& points)
{
    for (int b = 0; b < kBoneCount; ++b)
        for (int k = 0; k < 3; ++k) {
            Vector3& point = points.points[3 * b + k];
            // Moved in place, so the points must be back in their unmoved places before each call;
            // a second call would move them again.
            point = motions[static_cast<std::size_t>(b)].Move(Vec3d(point)).ToFloat();
        }
}
