#pragma once
// A built skeleton hung into a scene the way the main frame hangs it: every
// joint under its parent joint, every bone under its end joint.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkeletonInScene.h"
#include "kit/C3dScene.h"
#include "skeleton/ElementTextures.h"
#include "skeleton/SkeletonModel.h"

class RecordingOwner : public ModelOwner {
public:
    std::vector<std::string> logLines;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answer = true;
    C3dScene* scene = nullptr;

    void LogLine(const std::string& text) override { logLines.push_back(text); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return answer;
    }
    void DetachGenerated() override {}
    void AttachGeneratedShape(C3dShape* shape) override
    {
        if (scene && shape) {
            scene->AddChild(shape);
            scene->AddShape(shape);
        }
    }
};

// The default skeleton built and hung into a scene of its own, for tests that
// compare two forms of a step on two such skeletons. Generated shapes are not
// hung into the scene.
struct BuiltSkeleton {
    C3dScene scene;
    RecordingOwner owner;
    std::unique_ptr<SkeletonModel> model = std::make_unique<SkeletonModel>();

    BuiltSkeleton()
    {
        model->owner = &owner;
        model->SetReferenceFrame(&scene);
        model->BuildSkeleton();
        HangSkeleton(*model, scene);
    }
};

class SkeletonScene : public ::testing::Test {
protected:
    void SetUp() override { Build(); }

    void Build()
    {
        owner.scene = &scene;
        model->owner = &owner;
        model->SetReferenceFrame(&scene);
        model->BuildSkeleton();
        HangSkeleton(*model, scene);
    }

    Vec3d JointAt(int j) const { return model->joints[j].Shape()->GetPosition(&scene); }
    void PlaceJointAt(int j, const Vec3d& where) { model->joints[j].Shape()->SetPosition(&scene, where.ToFloat()); }

    C3dScene scene;
    RecordingOwner owner;
    std::unique_ptr<SkeletonModel> model = std::make_unique<SkeletonModel>();
};

// The colour an element shows: 'h'idden, 'w'hite, 'b'lue, 'r'ed, 'g'reen.
inline char ColourOf(const BodyElement& element)
{
    const ElementTextures& t = ElementTextures::Get();
    const C3dTexture* worn = element.Shape()->FaceTexture(0);
    if (worn == &t.hidden) return 'h';
    if (worn == &t.normal) return 'w';
    if (worn == &t.accent) return 'b';
    if (worn == &t.marked) return 'r';
    if (worn == &t.alternate) return 'g';
    return '?';
}

inline void ExpectNear(const Vec3d& actual, const Vec3d& expected, double tolerance, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
