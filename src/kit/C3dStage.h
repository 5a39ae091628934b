#pragma once
// The 3D view: it shows a scene through the scene's camera with a perspective
// projection (half the view's height at unit distance is 0.5, near clip 1,
// far clip 1000) and picks by casting a ray through a pixel with that same
// projection. Drawing itself is done by whoever hosts the view; the stage
// asks it through a render callback once per time step.

#include <functional>
#include <vector>

#include "kit/C3dScene.h"

class C3dStage {
public:
    static constexpr double kHalfHeight = 0.5;
    static constexpr double kNearClip = 1.0;
    static constexpr double kFarClip = 1000.0;

    // One object under a pixel: the face hit, where (in the shape's own
    // coordinates) and how far along the camera ray.
    struct Hit {
        C3dShape* shape = nullptr;
        int face = -1;
        Vec3d localPoint;
        double distance = 0.0;
    };

    using PickHandler = std::function<void(C3dFrame* hit, int x, int y)>;
    using RenderHandler = std::function<void()>;

    void SetScene(C3dScene* scene) { scene_ = scene; }
    C3dScene* GetScene() const { return scene_; }
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The camera ray through a point of the view (x right, y down, from the
    // top left corner, in pixels), in world coordinates. False without a
    // scene or an empty view.
    bool RayThroughPixel(double x, double y, Vec3d& origin, Vec3d& direction) const;
    // Every shape of the scene under the pixel, nearest first, whatever it
    // wears; hits before the near clip or beyond the far clip do not count.
    std::vector<Hit> Pick(double x, double y) const;
    // The nearest face of `shape` under the pixel and the point on it,
    // answered only when no drawn face of another shape lies nearer there
    // (faces wearing a fully transparent texture are seen through). False
    // (outputs untouched) otherwise.
    bool PickFace(const C3dShape* shape, double x, double y, int& face, Vector3& localPoint) const;

    // The left-button pick: finds the nearest object under the pixel (or none)
    // and passes it to the pick handler.
    void SetPickHandler(PickHandler handler) { pickHandler_ = std::move(handler); }
    void OnLeftButtonDown(int x, int y);

    // Advances by a time step and renders; true when something was drawn.
    void SetRenderHandler(RenderHandler handler) { renderHandler_ = std::move(handler); }
    bool Tick(double timeStep);

private:
    // The ray's nearest hit on one shape (only its drawn faces, when asked),
    // within the clip range.
    static bool HitShape(C3dShape* shape, const Vec3d& origin, const Vec3d& direction, bool drawnOnly, Hit& hit);

    C3dScene* scene_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    PickHandler pickHandler_;
    RenderHandler renderHandler_;
};

// The nearest intersection of a ray with a shape's faces (two-sided), with
// the ray given in the shape's own coordinates. The ray parameter t of the
// hit (origin + t * direction) is returned; false when nothing is hit.
bool IntersectShape(const C3dShape& shape, const Vec3d& origin, const Vec3d& direction, int& face, double& t);
