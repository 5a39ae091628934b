#include "flexformat/FlexQuantise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Low 8 bits of trunc((value - min) / scale + 0.5). A flat axis (scale 0)
// gives 0, and so does a value too far out to have a finite quotient.
int QuantiseCoordinate(double value, double min, float scale)
{
    if (scale == 0.0f)
        return 0;
    const double shifted = (value - min) / static_cast<double>(scale) + 0.5;
    // Converting to an integer truncates; the low 8 bits of the integer (in
    // two's complement, so negative numbers too) are its value modulo 256.
    // fmod wraps the numbers too large for that.
    if (std::abs(shifted) < 0x1p62)
        return static_cast<int>(static_cast<std::int64_t>(shifted) & 0xFF);
    const double steps = std::trunc(shifted);
    if (!std::isfinite(steps))
        return 0;
    double wrapped = std::fmod(steps, 256.0);
    if (wrapped < 0.0)
        wrapped += 256.0;
    return static_cast<int>(wrapped);
}

// Four doubles, and four 64-bit patterns, side by side; each lane's result is
// the one it would have alone. (They go by reference: by value their passing
// would depend on AVX.)
using Double4 = double __attribute__((vector_size(32)));
using Bits4 = std::uint64_t __attribute__((vector_size(32)));

// QuantiseCoordinate for the many vertices of one axis of a frame. The
// division is most of the work; a product with the scale's reciprocal lies
// within a few units in the last place of the quotient (far less than
// 1e-9 below 2^20 steps), so unless it comes within a hair of a step's edge
// it truncates to the same step. Near an edge, and for values below the box
// or far above it, the division decides.
class AxisQuantiser {
public:
    AxisQuantiser(double min, float scale)
        : min_(min), scale_(scale), reciprocal_(scale == 0.0f ? 0.0 : 1.0 / static_cast<double>(scale))
    {
    }

    // The steps of four values by the product, and in `certain` all ones in
    // the lanes where that is certainly the step the division gives. Without
    // branches, so that the lanes run side by side.
    __attribute__((always_inline)) void Estimate(const Double4& value, Bits4& step, Bits4& certain) const
    {
        const Double4 estimate = (value - min_) * reciprocal_ + 0.5;
        // Adding 2^52 rounds to the nearest whole number, which is then the
        // low bits of the sum; the step is one less when that was rounded up,
        // as the offset's sign bit says.
        const Double4 rounded = estimate + 0x1p52;
        const Double4 offset = estimate - (rounded - 0x1p52);
        const Bits4 roundedUp = reinterpret_cast<Bits4>(offset) >> 63;
        step = (reinterpret_cast<Bits4>(rounded) - roundedUp) & 0xFF;
        certain = reinterpret_cast<Bits4>((estimate >= 0.0) & (estimate < 0x1p20) & ((offset > 1e-6) | (offset < -1e-6)));
    }

    int Exact(double value) const { return QuantiseCoordinate(value, min_, scale_); }

private:
    double min_;
    float scale_;
    double reciprocal_;  // 0 on a flat axis, whose every step is 0
};

// The steps of the vertices from `first` on, up to four: the estimates where
// all three axes of a vertex are certain, the division for the vertex's axes
// otherwise. Past the last position the last one is repeated.
__attribute__((always_inline)) inline void QuantiseFour(std::span<const FlexVec3> positions, std::size_t first,
                                                        const AxisQuantiser (&axes)[3], FlexVertex* vertices)
{
    const FlexVec3* p[4];
    for (std::size_t lane = 0; lane < 4; ++lane)
        p[lane] = &positions[std::min(first + lane, positions.size() - 1)];
    Bits4 x, y, z, certainX, certainY, certainZ;
    axes[0].Estimate(Double4{p[0]->x, p[1]->x, p[2]->x, p[3]->x}, x, certainX);
    axes[1].Estimate(Double4{p[0]->y, p[1]->y, p[2]->y, p[3]->y}, y, certainY);
    axes[2].Estimate(Double4{p[0]->z, p[1]->z, p[2]->z, p[3]->z}, z, certainZ);
    const Bits4 certain = certainX & certainY & certainZ;
    const std::size_t count = std::min<std::size_t>(4, positions.size() - first);
    for (std::size_t lane = 0; lane < count; ++lane) {
        FlexVertex& v = vertices[first + lane];
        if (certain[lane]) {
            v.x = static_cast<std::uint8_t>(x[lane]);
            v.y = static_cast<std::uint8_t>(y[lane]);
            v.z = static_cast<std::uint8_t>(z[lane]);
        } else {
            v.x = static_cast<std::uint8_t>(axes[0].Exact(p[lane]->x));
            v.y = static_cast<std::uint8_t>(axes[1].Exact(p[lane]->y));
            v.z = static_cast<std::uint8_t>(axes[2].Exact(p[lane]->z));
        }
    }
}

// The vertices of a frame, four at a time. Made twice: for processors with
// AVX2, which take the four lanes at once, and for any other.
__attribute__((target_clones("avx2", "default"))) void QuantiseVertices(
    std::span<const FlexVec3> positions, std::span<const std::uint8_t> normalIndices, const AxisQuantiser (&axes)[3],
    FlexVertex* vertices)
{
    for (std::size_t first = 0; first < positions.size(); first += 4)
        QuantiseFour(positions, first, axes, vertices);
    for (std::size_t i = 0; i < positions.size(); ++i)
        vertices[i].normalIndex = i < normalIndices.size() ? normalIndices[i] : 0;
}

}  // namespace

QuantisedFrame QuantiseFrame(std::span<const FlexVec3> positions, std::span<const std::uint8_t> normalIndices,
                             const char* name)
{
    QuantisedFrame result;
    QuantiseFrame(positions, normalIndices, name, result);
    return result;
}

void QuantiseFrame(std::span<const FlexVec3> positions, std::span<const std::uint8_t> normalIndices,
                   const char* name, QuantisedFrame& result)
{
    // Each bound is kept in a variable of its own, so that the six run side by side.
    double minX = 9999999999.0, minY = 9999999999.0, minZ = 9999999999.0;
    double maxX = -9999999999.0, maxY = -9999999999.0, maxZ = -9999999999.0;
    for (const FlexVec3& p : positions) {
        minX = p.x < minX ? p.x : minX;
        minY = p.y < minY ? p.y : minY;
        minZ = p.z < minZ ? p.z : minZ;
        maxX = p.x > maxX ? p.x : maxX;
        maxY = p.y > maxY ? p.y : maxY;
        maxZ = p.z > maxZ ? p.z : maxZ;
    }
    const double min[3] = {minX, minY, minZ};
    const double max[3] = {maxX, maxY, maxZ};

    for (int axis = 0; axis < 3; ++axis) {
        result.box.min[axis] = min[axis];
        result.box.scale[axis] = static_cast<float>((max[axis] - min[axis]) / 255.0);
    }
    FlexFrame& frame = result.frame;
    frame.scale = {result.box.scale[0], result.box.scale[1], result.box.scale[2]};
    frame.translate = {static_cast<float>(min[0]), static_cast<float>(min[1]), static_cast<float>(min[2])};
    SetFlexText(frame.name, kFlexFrameNameSize, name);

    frame.vertices.resize(positions.size());
    const AxisQuantiser axes[3] = {{min[0], result.box.scale[0]}, {min[1], result.box.scale[1]},
                                   {min[2], result.box.scale[2]}};
    QuantiseVertices(positions, normalIndices, axes, frame.vertices.data());
}

FlexVec3 QuantiseReferencePoint(const FlexQuantisation& box, const FlexVec3& point)
{
    return FlexVec3{-static_cast<float>(QuantiseCoordinate(point.x, box.min[0], box.scale[0])),
                    static_cast<float>(QuantiseCoordinate(point.y, box.min[1], box.scale[1])),
                    static_cast<float>(QuantiseCoordinate(point.z, box.min[2], box.scale[2]))};
}

FlexVec3 DecodeFramePoint(const FlexFrame& frame, const FlexVec3& stored)
{
    return FlexVec3{stored.x * frame.scale.x + frame.translate.x, stored.y * frame.scale.y + frame.translate.y,
                    stored.z * frame.scale.z + frame.translate.z};
}

FlexVec3 DecodeFrameVertex(const FlexFrame& frame, int index)
{
    const FlexVertex& v = frame.vertices[static_cast<std::size_t>(index)];
    return DecodeFramePoint(frame, FlexVec3{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)});
}
