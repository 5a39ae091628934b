/*
 * Turns a pixel into a world-space camera ray and finds the shapes it meets. Candidates come from
 * walking the scene's child frames, not from its shape list. HitShape moves the ray into a shape's
 * own coordinates, NearestFace tests the faces there, and the clip range is applied to the face
 * found. PickFace then checks the other shapes for something drawn in front. Without a scene and a
 * non-empty size, picking finds nothing.
 */
#include "kit/C3dStage.h"

#include <algorithm>
#include <cmath>

namespace {

// Moeller-Trumbore, both sides; t along the (unnormalised) direction.
bool IntersectTriangle(const Vec3d& origin, const Vec3d& direction, const Vec3d& a, const Vec3d& b,
                       const Vec3d& c, double& t)
{
    Vec3d e1 = b - a, e2 = c - a;
    Vec3d p = Cross(direction, e2);
    double det = Dot(e1, p);
    // The ray runs parallel to the triangle's plane, or the triangle has no area; leaving here
    // avoids dividing by zero.
    if (std::abs(det) < 1e-18)
        return false;
    double inverse = 1.0 / det;
    Vec3d s = origin - a;
    // u and v are the weights of b and c in the hit point a + u * e1 + v * e2, so the point is
    // inside when neither is negative and their sum is at most 1.
    double u = Dot(s, p) * inverse;
    if (u < 0.0 || u > 1.0)
        return false;
    Vec3d q = Cross(s, e1);
    double v = Dot(direction, q) * inverse;
    if (v < 0.0 || u + v > 1.0)
        return false;
    t = Dot(e2, q) * inverse;
    return t > 0.0;
}

void CollectShapes(const C3dFrame& frame, std::vector<C3dShape*>& shapes)
{
    for (C3dFrame* child : frame.Children()) {
        if (auto* shape = dynamic_cast<C3dShape*>(child))
            shapes.push_back(shape);
        // Goes below every child, shape or not, so that shapes hung under plain frames are found
        // too.
        CollectShapes(*child, shapes);
    }
}

// A face wearing a fully transparent texture is not drawn.
bool FaceIsDrawn(const C3dShape& shape, int face)
{
    const C3dTexture* texture = shape.FaceTexture(face);
    return !texture || !texture->IsFullyTransparent();
}

// The nearest face of the shape that `accept` lets through.
template <typename Accept>
bool NearestFace(const C3dShape& shape, const Vec3d& origin, const Vec3d& direction, Accept accept, int& face,
                 double& t)
{
    const auto& vertices = shape.Vertices();
    bool found = false;
    for (int f = 0; f < shape.FaceCount(); ++f) {
        if (!accept(f))
            continue;
        auto corners = shape.FaceVertices(f);
        // Splits the face into a fan around its first corner: a quad gives (0, 1, 2) and (0, 2,
        // 3). This covers convex faces exactly.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
            double candidate = 0.0;
            if (IntersectTriangle(origin, direction, vertices[corners[0]], vertices[corners[k]],
                                  vertices[corners[k + 1]], candidate) &&
                (!found || candidate < t)) {
                // t means nothing until found is set, so the first hit is taken whatever t held.
                // On a tie the earlier face stays.
                found = true;
                face = f;
                t = candidate;
            }
        }
    }
    return found;
}

}  // namespace

bool IntersectShape(const C3dShape& shape, const Vec3d& origin, const Vec3d& direction, int& face, double& t)
{
    return NearestFace(shape, origin, direction, [](int) { return true; }, face, t);
}

bool C3dStage::HitShape(C3dShape* shape, const Vec3d& origin, const Vec3d& direction, bool drawnOnly, Hit& hit)
{
    C3dTransform toLocal = shape->LocalToWorld().Inverse();
    Vec3d localOrigin = toLocal.ApplyToPoint(origin);
    // The direction is not normalised after the transform, so t has the same meaning in local and
    // world coordinates and can be compared with the clip distances.
    Vec3d localDirection = toLocal.ApplyToVector(direction);
    int face = -1;
    double t = 0.0;
    auto accept = [&](int f) { return !drawnOnly || FaceIsDrawn(*shape, f); };
    if (!NearestFace(*shape, localOrigin, localDirection, accept, face, t) || t < kNearClip || t > kFarClip)
        return false;
    // Depth along the view axis is the ray parameter: the direction has unit
    // length along the camera's z.
    hit = Hit{shape, face, localOrigin + localDirection * t, t * Length(direction)};
    return true;
}

void C3dStage::SetSize(int width, int height)
{
    // A negative size becomes 0, which RayThroughPixel refuses.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

bool C3dStage::RayThroughPixel(double x, double y, Vec3d& origin, Vec3d& direction) const
{
    if (!scene_ || width_ <= 0 || height_ <= 0)
        return false;
    C3dTransform camera = scene_->Camera().LocalToWorld();
    double aspect = double(width_) / height_;
    // In a view of 200 x 100 the aspect is 2: x = 100 gives 0, and x = 200 gives 1 * 0.5 * 2 = 1.
    // The y line flips the sign because pixels count downward, so y = 0 gives 0.5.
    double sx = (2.0 * x / width_ - 1.0) * kHalfHeight * aspect;
    double sy = (1.0 - 2.0 * y / height_) * kHalfHeight;
    // Camera axes: x = screen right (up x direction), y = up, z = direction.
    origin = camera.translation;
    direction = camera.ApplyToVector(Vec3d(sx, sy, 1.0));
    return true;
}

std::vector<C3dStage::Hit> C3dStage::Pick(double x, double y) const
{
    std::vector<Hit> hits;
    Vec3d origin, direction;
    if (!RayThroughPixel(x, y, origin, direction))
        return hits;
    std::vector<C3dShape*> shapes;
    CollectShapes(*scene_, shapes);
    for (C3dShape* shape : shapes) {
        Hit hit;
        if (HitShape(shape, origin, direction, false, hit))
            hits.push_back(hit);
    }
    // A stable sort keeps shapes at equal distance in the order of the walk through the frames.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    return hits;
}

bool C3dStage::PickFace(const C3dShape* shape, double x, double y, int& face, Vector3& localPoint) const
{
    Vec3d origin, direction;
    if (!shape || !RayThroughPixel(x, y, origin, direction))
        return false;
    std::vector<C3dShape*> shapes;
    CollectShapes(*scene_, shapes);
    Hit own;
    // The search proves that the shape hangs in this scene, and yields the non-const pointer
    // HitShape takes.
    auto found = std::find(shapes.begin(), shapes.end(), shape);
    if (found == shapes.end() || !HitShape(*found, origin, direction, false, own))
        return false;
    // Only what is drawn stands in the way: faces that are not drawn are seen through.
    for (C3dShape* other : shapes) {
        Hit blocker;
        if (other != shape && HitShape(other, origin, direction, true, blocker) && blocker.distance < own.distance)
            return false;
    }
    // Written only after all checks have passed, so a false return leaves the caller's values
    // alone.
    face = own.face;
    localPoint = own.localPoint.ToFloat();
    return true;
}

void C3dStage::OnLeftButtonDown(int x, int y)
{
    if (!pickHandler_)
        return;
    std::vector<Hit> hits = Pick(x, y);
    // A click on nothing still reaches the handler, with null.
    pickHandler_(hits.empty() ? nullptr : hits.front().shape, x, y);
}

bool C3dStage::Tick(double)
{
    // The render handler is not called while no scene is set.
    if (!scene_ || !renderHandler_)
        return false;
    renderHandler_();
    return true;
}
