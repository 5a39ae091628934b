/*
 * Builds the matrices that take a point from a shape's own space through world and camera space to
 * clip space, and projects single points with them. Points are column vectors, so in a product the
 * rightmost matrix acts first. The work is done in double and narrowed by ToFloat only for the
 * upload.
 */
#include "ui/SceneMatrices.h"

#include "kit/C3dStage.h"

Mat4 Mat4::operator*(const Mat4& other) const
{
    Mat4 product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += at(r, k) * other.at(k, c);
            product.at(r, c) = sum;
        }
    return product;
}

std::array<double, 4> Mat4::Apply(const Vec3d& p) const
{
    std::array<double, 4> out{};
    for (int r = 0; r < 4; ++r)
        out[r] = at(r, 0) * p.x + at(r, 1) * p.y + at(r, 2) * p.z + at(r, 3);
    return out;
}

std::array<float, 16> Mat4::ToFloat() const
{
    std::array<float, 16> out{};
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>(m[i]);
    return out;
}

Mat4 MatrixOf(const C3dTransform& transform)
{
    Mat4 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = transform.linear.m[r][c];
    out.at(0, 3) = transform.translation.x;
    out.at(1, 3) = transform.translation.y;
    out.at(2, 3) = transform.translation.z;
    return out;
}

Mat4 ViewMatrix(const C3dFrame& camera)
{
    return MatrixOf(camera.LocalToWorld().Inverse());
}

Mat4 ProjectionMatrix(double aspect)
{
    const double n = C3dStage::kNearClip;
    const double f = C3dStage::kFarClip;
    const double scale = 1.0 / C3dStage::kHalfHeight;
    Mat4 out;
    // A new Mat4 is the identity; the 1 left at (3, 3) would be added to w.
    out.m.fill(0.0);
    out.at(0, 0) = scale / aspect;
    out.at(1, 1) = scale;
    // With this row z = n gives clip z = -n and z = f gives f. Divided by w = z these are -1 and
    // 1, the ends of OpenGL's depth range.
    out.at(2, 2) = (f + n) / (f - n);
    out.at(2, 3) = -2.0 * f * n / (f - n);
    out.at(3, 2) = 1.0;
    return out;
}

Mat4 PixelCentreShift(int pixelWidth, int pixelHeight)
{
    Mat4 out;
    if (pixelWidth > 0 && pixelHeight > 0) {
        // In clip space, so that the shift survives the division by w.
        out.at(0, 3) = 1.0 / pixelWidth;
        out.at(1, 3) = -1.0 / pixelHeight;
    }
    return out;
}

std::array<float, 9> NormalMatrix(const C3dTransform& transform)
{
    // For a stretch by 4 along z the normal's z is divided by 4. The result is not of unit length.
    C3dMatrix normal = Inverse(transform.linear).Transposed();
    std::array<float, 9> out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[c * 3 + r] = static_cast<float>(normal.m[r][c]);
    return out;
}

bool ProjectToPixel(const C3dFrame& camera, double width, double height, const Vec3d& world, double& x, double& y)
{
    if (width <= 0 || height <= 0)
        return false;
    auto clip = (ProjectionMatrix(width / height) * ViewMatrix(camera)).Apply(world);
    // w is the depth along the camera's z axis, so zero or less is not in front of it; x and y
    // then stay untouched.
    if (clip[3] <= 0.0)
        return false;
    x = (clip[0] / clip[3] + 1.0) * width / 2.0;
    y = (1.0 - clip[1] / clip[3]) * height / 2.0;
    return true;
}
