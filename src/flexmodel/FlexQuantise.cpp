/*
 * Packs a frame's vertices into one byte per axis and turns such values back into coordinates.
 * QuantiseFrame measures the box around the positions, derives a step size per axis and stores
 * each coordinate as a count of steps from the minimum. It returns the box as well, so that
 * QuantiseReferencePoint can put further points on the same grid. Decoding needs only the scale
 * and translate kept in the frame.
 */
#include "flexmodel/FlexQuantise.h"

#include <cmath>

namespace {

// Low 8 bits of trunc((value - min) / scale + 0.5). A flat axis (scale 0)
// gives 0, and so does a value too far out to have a finite quotient.
int QuantiseCoordinate(double value, double min, float scale)
{
    if (scale == 0.0f)
        return 0;
    double steps = std::trunc((value - min) / static_cast<double>(scale) + 0.5);
    if (!std::isfinite(steps))
        return 0;
    // A point outside the box wraps instead of being clamped: 256 steps give 0. fmod keeps the
    // sign of its dividend, so -3 stays -3 and needs the 256 added to become 253.
    double wrapped = std::fmod(steps, 256.0);
    if (wrapped < 0.0)
        wrapped += 256.0;
    return static_cast<int>(wrapped);
}

double Axis(const FlexVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

}  // namespace

QuantisedFrame QuantiseFrame(std::span<const FlexVec3> positions, std::span<const std::uint8_t> normalIndices,
                             const char* name)
{
    double min[3] = {9999999999.0, 9999999999.0, 9999999999.0};
    double max[3] = {-9999999999.0, -9999999999.0, -9999999999.0};
    for (const FlexVec3& p : positions) {
        for (int axis = 0; axis < 3; ++axis) {
            double value = Axis(p, axis);
            if (value < min[axis])
                min[axis] = value;
            if (value > max[axis])
                max[axis] = value;
        }
    }

    QuantisedFrame result;
    for (int axis = 0; axis < 3; ++axis) {
        result.box.min[axis] = min[axis];
        // 255 steps span the axis, so its top lands on 255, the largest byte. From -10 to 41 the
        // step is 51 / 255 = 0.2, and 0 is stored as 10 / 0.2 = 50.
        result.box.scale[axis] = static_cast<float>((max[axis] - min[axis]) / 255.0);
    }
    FlexFrame& frame = result.frame;
    frame.scale = {result.box.scale[0], result.box.scale[1], result.box.scale[2]};
    frame.translate = {static_cast<float>(min[0]), static_cast<float>(min[1]), static_cast<float>(min[2])};
    SetFlexText(frame.name, kFlexFrameNameSize, name);

    frame.vertices.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const FlexVec3& p = positions[i];
        FlexVertex& v = frame.vertices[i];
        v.x = static_cast<std::uint8_t>(QuantiseCoordinate(p.x, min[0], result.box.scale[0]));
        v.y = static_cast<std::uint8_t>(QuantiseCoordinate(p.y, min[1], result.box.scale[1]));
        v.z = static_cast<std::uint8_t>(QuantiseCoordinate(p.z, min[2], result.box.scale[2]));
        v.normalIndex = i < normalIndices.size() ? normalIndices[i] : 0;
    }
    return result;
}

// x is negated after wrapping, so it runs from -255 to 0 (written as -0.0), while y and z run from
// 0 to 255.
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
