#pragma once
// A created main frame working in a fresh temporary directory (the start-up
// directory, where "vd.log" and "default.spz" live), with a scripted host, an
// in-memory profile and a 400 x 400 view.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "ScriptedFrameHost.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "platform/MemoryProfileStore.h"

// One motion step of an input device: a move across the view (right, up,
// away from the viewer).
inline C3dInputState Move(double horizontal, double vertical, double depth)
{
    C3dInputState state;
    state.translation[0] = horizontal;
    state.translation[1] = vertical;
    state.translation[2] = depth;
    return state;
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        directory_ = std::filesystem::temp_directory_path() /
                     ("vardelin-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(directory_);
        std::filesystem::current_path(directory_);
    }

    void TearDown() override
    {
        frame.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }

    // Constructs and creates the frame as start-up does.
    void Start()
    {
        frame = std::make_unique<CMainFrame>(host, profile);
        frame->PreCreateWindow();
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->stage.SetSize(400, 400);
    }

    std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }

    void WriteText(const std::string& name, const std::string& text) const
    {
        std::ofstream(directory_ / name, std::ios::binary) << text;
    }

    // Opens the placeholder cube (edge 20 around the origin) as the model.
    void OpenCube()
    {
        WriteText("cube.dxf", "");
        ASSERT_TRUE(frame->OpenModel(PathOf("cube.dxf")));
    }

    // The pixel at which a scene point appears.
    void PixelOf(const Vec3d& world, int& x, int& y) const
    {
        const C3dStage& stage = frame->stage;
        Vec3d local = stage.GetScene()->Camera().InverseTransform(world);
        double aspect = double(stage.Width()) / stage.Height();
        x = static_cast<int>(std::lround((local.x / local.z / (0.5 * aspect) + 1.0) * stage.Width() / 2.0));
        y = static_cast<int>(std::lround((1.0 - local.y / local.z / 0.5) * stage.Height() / 2.0));
    }

    void ClickAt(const Vec3d& world)
    {
        int x = 0, y = 0;
        PixelOf(world, x, y);
        frame->stage.OnLeftButtonDown(x, y);
    }

    Vec3d JointAt(int j) const { return frame->model.joints[j].Shape()->GetPosition(frame->scene.get()); }

    ScriptedFrameHost host;
    MemoryProfileStore profile;
    std::unique_ptr<CMainFrame> frame;

private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
    static inline int counter_ = 0;
};
