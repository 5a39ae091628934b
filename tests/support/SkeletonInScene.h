#pragma once
// The default skeleton built and hung into a scene of its own, as the main
// frame hangs it, with an owner that keeps nothing and answers Yes: for
// tests and benchmarks that move a skeleton without a frame.

#include <memory>
#include <string>

#include "kit/C3dScene.h"
#include "skeleton/SkeletonModel.h"

// Hangs a built skeleton's shapes into the scene as the main frame does when
// it builds its skeleton scene: each joint under its parent frame, each bone
// under its end joint, the dividing plane under the scene, and every one of
// them into the scene's shape list.
inline void HangSkeleton(SkeletonModel& model, C3dScene& scene)
{
    auto hang = [&scene](C3dFrame* parent, C3dShape* shape) {
        if (!parent || !shape)
            return;
        parent->AddChild(shape);
        scene.AddShape(shape);
    };
    int cursor = -1, parent = 0, j = 0;
    while (model.NextJoint(true, false, cursor, parent, j))
        hang(model.JointParentFrame(j), model.joints[j].Shape());
    int b = 0;
    cursor = -1;
    while (model.NextBone(true, false, cursor, b))
        hang(model.BoneParentFrame(b), model.bones[b].Shape());
    hang(&scene, model.dividingPlane.Shape());
}

struct SkeletonInScene {
    class QuietOwner : public ModelOwner {
    public:
        void LogLine(const std::string&) override {}
        void ShowMessage(const std::string&) override {}
        bool AskYesNo(const std::string&) override { return true; }
        void DetachGenerated() override {}
        void AttachGeneratedShape(C3dShape*) override {}
    };

    C3dScene scene;
    QuietOwner owner;
    std::unique_ptr<SkeletonModel> model = std::make_unique<SkeletonModel>();

    SkeletonInScene()
    {
        model->owner = &owner;
        model->SetReferenceFrame(&scene);
        model->BuildSkeleton();
        HangSkeleton(*model, scene);
    }

    Vec3d JointAt(int j) const { return model->joints[j].Shape()->GetPosition(&scene); }
};
