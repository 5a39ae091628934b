/*
 * Keeps the scene's list of shapes it does not own free of nulls and duplicates, and hangs the
 * camera and the lights it does own into the scene as child frames.
 */
#include "kit/C3dScene.h"

#include <algorithm>

C3dScene::C3dScene()
{
    SetName("Scene");
    AddChild(&camera_);
}

void C3dScene::AddShape(C3dShape* shape)
{
    if (shape && std::find(shapes_.begin(), shapes_.end(), shape) == shapes_.end())
        shapes_.push_back(shape);
}

void C3dScene::RemoveShape(C3dShape* shape)
{
    shapes_.erase(std::remove(shapes_.begin(), shapes_.end(), shape), shapes_.end());
}

C3dDirLight* C3dScene::AddLight(std::unique_ptr<C3dDirLight> light)
{
    // Taken before the move below, which leaves light empty.
    C3dDirLight* added = light.get();
    AddChild(added);
    lights_.push_back(std::move(light));
    return added;
}
