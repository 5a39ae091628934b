#pragma once
// The matrices the view draws with, in OpenGL's column-major layout. They
// reproduce the stage's projection exactly (half height 0.5 at unit distance,
// near clip 1, far clip 1000, screen right = camera up x direction), so that
// what is drawn under a pixel is what the stage's pick finds there.

#include <array>

#include "kit/C3dFrame.h"

struct Mat4 {
    // Column-major: element (row r, column c) is m[c * 4 + r].
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& at(int row, int column) { return m[column * 4 + row]; }
    double at(int row, int column) const { return m[column * 4 + row]; }
    Mat4 operator*(const Mat4& other) const;
    // (x, y, z, 1) transformed, before the division by w.
    std::array<double, 4> Apply(const Vec3d& p) const;
    std::array<float, 16> ToFloat() const;
};

// The affine transform as a 4 x 4 matrix.
Mat4 MatrixOf(const C3dTransform& transform);
// World to camera: the inverse of the camera frame's placement.
Mat4 ViewMatrix(const C3dFrame& camera);
// Camera to clip space for a view of the given width / height ratio. Camera
// space looks along +z, as the scene's camera does.
Mat4 ProjectionMatrix(double aspect);
// OpenGL samples a pixel at its centre, the stage casts its ray through the
// pixel's top left corner (the mouse position). Shifting the picture by half
// a pixel right and down makes the two the same point.
Mat4 PixelCentreShift(int pixelWidth, int pixelHeight);
// Normals of a placed shape go through the inverse transpose of its linear
// part (bones are stretched along their axis); column-major 3 x 3.
std::array<float, 9> NormalMatrix(const C3dTransform& transform);

// Where a world point appears in a view of width x height pixels (x right,
// y down, from the top left corner); false behind the camera.
bool ProjectToPixel(const C3dFrame& camera, double width, double height, const Vec3d& world, double& x, double& y);
