#pragma once
// The default skeleton built and hung into a scene of its own, as the main
// frame hangs it, with an owner that keeps nothing and answers Yes: for
// tests and benchmarks that move a skeleton without a frame.

#include <memory>
#include <string>

#include "kit/C3dScene.h"
#include "skeleton/SkeletonModel.h"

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
        model->HangShapes(scene);
    }

    Vec3d JointAt(int j) const { return model->joints[j].Shape()->GetPosition(&scene); }
};
