#include "flexformat/FlexQuantise.h"

#include <bit>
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

    // The step of a value by the product, and whether it is certainly the
    // step the division gives. Without branches, so that the three axes of a
    // vertex are checked at once.
    bool Estimate(double value, int& step) const
    {
        const double estimate = (value - min_) * reciprocal_ + 0.5;
        // Adding 2^52 rounds to the nearest whole number, which is then the
        // low bits of the sum; the step is one less when that was rounded up,
        // as the offset's sign bit says.
        const double rounded = estimate + 0x1p52;
        const double offset = estimate - (rounded - 0x1p52);
        const std::uint64_t roundedUp = std::bit_cast<std::uint64_t>(offset) >> 63;
        step = static_cast<int>((std::bit_cast<std::uint64_t>(rounded) - roundedUp) & 0xFF);
        return (estimate >= 0.0) & (estimate < 0x1p20) & (std::abs(offset) > 1e-6);
    }

    int Exact(double value) const { return QuantiseCoordinate(value, min_, scale_); }

private:
    double min_;
    float scale_;
    double reciprocal_;  // 0 on a flat axis, whose every step is 0
};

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
    const AxisQuantiser x(min[0], result.box.scale[0]), y(min[1], result.box.scale[1]), z(min[2], result.box.scale[2]);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const FlexVec3& p = positions[i];
        int steps[3];
        if (!(x.Estimate(p.x, steps[0]) & y.Estimate(p.y, steps[1]) & z.Estimate(p.z, steps[2])))
            steps[0] = x.Exact(p.x), steps[1] = y.Exact(p.y), steps[2] = z.Exact(p.z);
        FlexVertex& v = frame.vertices[i];
        v.x = static_cast<std::uint8_t>(steps[0]);
        v.y = static_cast<std::uint8_t>(steps[1]);
        v.z = static_cast<std::uint8_t>(steps[2]);
        v.normalIndex = i < normalIndices.size() ? normalIndices[i] : 0;
    }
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
