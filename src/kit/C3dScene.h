#pragma once
// The root frame of what the view shows: its child frames are drawn, its
// shape list records the shapes hung into it, and it holds the ambient light,
// the directional lights and the camera.

#include <memory>
#include <vector>

#include "kit/C3dFrame.h"
#include "kit/C3dShape.h"
#include "kit/C3dTexture.h"

// A directional light; its frame's direction is the light's direction.
class C3dDirLight : public C3dFrame {
public:
    explicit C3dDirLight(const C3dColor& color) : color_(color) {}
    C3dColor GetColor() const { return color_; }

private:
    C3dColor color_;
};

class C3dScene : public C3dFrame {
public:
    C3dScene();

    void AddShape(C3dShape* shape);
    void RemoveShape(C3dShape* shape);
    const std::vector<C3dShape*>& Shapes() const { return shapes_; }

    void SetAmbientLight(const C3dColor& color) { ambient_ = color; }
    C3dColor AmbientLight() const { return ambient_; }
    // Adds a light as a child frame of the scene; the scene owns it.
    C3dDirLight* AddLight(std::unique_ptr<C3dDirLight> light);
    const std::vector<std::unique_ptr<C3dDirLight>>& Lights() const { return lights_; }

    // The camera looks along its frame's direction; its up vector is the
    // screen's up and the screen's right is up x direction.
    C3dFrame& Camera() { return camera_; }
    const C3dFrame& Camera() const { return camera_; }
    void SetCameraPosition(const Vector3& position) { camera_.SetPosition(this, position); }
    void SetCameraOrientation(const Vector3& direction, const Vector3& up) { camera_.SetOrientation(this, direction, up); }

private:
    std::vector<C3dShape*> shapes_;
    C3dColor ambient_{0.0f, 0.0f, 0.0f};
    std::vector<std::unique_ptr<C3dDirLight>> lights_;
    C3dFrame camera_;
};
