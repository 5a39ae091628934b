#include "flexformat/FlexQuantise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

// Four doubles, four floats and four 64-bit patterns side by side; each
// lane's result is the one it would have alone. (They go by reference: by
// value their passing would depend on AVX.)
using Double4 = double __attribute__((vector_size(32)));
using Float4 = float __attribute__((vector_size(16)));
using Bits4 = std::uint64_t __attribute__((vector_size(32)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));
using Words4 = std::uint32_t __attribute__((vector_size(16)));

// The low bytes of four lanes, lane 0 lowest.
__attribute__((always_inline)) inline std::uint32_t LowBytes(const Bits4& lanes)
{
    const Bytes4 bytes = __builtin_convertvector(lanes, Bytes4);
    std::uint32_t word;
    std::memcpy(&word, &bytes, sizeof word);
    return word;
}

// QuantiseCoordinate for many values at once, four lanes each with the box
// of its own axis. The division is most of the work; a product with the
// scale's reciprocal lies within a few units in the last place of the
// quotient (far less than 1e-9 below 2^20 steps), so unless it comes within a
// hair of a step's edge it truncates to the same step. Near an edge, and for
// values below the box or far above it, the division decides.
struct LaneBoxes {
    Double4 min;
    Double4 reciprocal;  // 0 on a flat axis, whose every step is 0
};

// The steps of four values by the product, and in `certain` all ones in the
// lanes where that is certainly the step the division gives. Without
// branches, so that the lanes run side by side.
__attribute__((always_inline)) inline void Estimate(const Double4& value, const LaneBoxes& box, Bits4& step,
                                                    Bits4& certain)
{
    const Double4 estimate = (value - box.min) * box.reciprocal + 0.5;
    // Adding 2^52 rounds to the nearest whole number, which is then the low
    // bits of the sum; the step is one less when that was rounded up, as the
    // offset's sign bit says.
    const Double4 rounded = estimate + 0x1p52;
    const Double4 offset = estimate - (rounded - 0x1p52);
    const Bits4 roundedUp = reinterpret_cast<Bits4>(offset) >> 63;
    step = (reinterpret_cast<Bits4>(rounded) - roundedUp) & 0xFF;
    certain = reinterpret_cast<Bits4>((estimate >= 0.0) & (estimate < 0x1p20) & ((offset > 1e-6) | (offset < -1e-6)));
}

struct Axis {
    double min;
    float scale;
};

// The vertices of a frame. Four vertices are twelve coordinates in a row,
// x y z x | y z x y | z x y z, taken as three groups of four lanes whose
// boxes follow the same pattern; a vertex with an uncertain coordinate, and
// the last few, are quantised alone. Made twice: for processors with AVX2,
// which take the four lanes at once, and for any other.
__attribute__((target_clones("avx2", "default"))) void QuantiseVertices(
    std::span<const FlexVec3> positions, std::span<const std::uint8_t> normalIndices, const Axis (&axes)[3],
    FlexVertex* vertices)
{
    static_assert(sizeof(FlexVec3) == 12 && sizeof(FlexVertex) == 4);
    double reciprocal[3];
    for (int k = 0; k < 3; ++k)
        reciprocal[k] = axes[k].scale == 0.0f ? 0.0 : 1.0 / static_cast<double>(axes[k].scale);
    LaneBoxes boxes[3];
    for (int group = 0; group < 3; ++group)
        for (int lane = 0; lane < 4; ++lane) {
            const int axis = (4 * group + lane) % 3;
            boxes[group].min[lane] = axes[axis].min;
            boxes[group].reciprocal[lane] = reciprocal[axis];
        }
    auto normalOf = [&](std::size_t i) { return i < normalIndices.size() ? normalIndices[i] : std::uint8_t{0}; };
    auto alone = [&](std::size_t i) {
        const FlexVec3& p = positions[i];
        vertices[i] = {static_cast<std::uint8_t>(QuantiseCoordinate(p.x, axes[0].min, axes[0].scale)),
                       static_cast<std::uint8_t>(QuantiseCoordinate(p.y, axes[1].min, axes[1].scale)),
                       static_cast<std::uint8_t>(QuantiseCoordinate(p.z, axes[2].min, axes[2].scale)), normalOf(i)};
    };
    const std::size_t fours = positions.size() / 4 * 4;
    for (std::size_t first = 0; first < fours; first += 4) {
        Float4 coordinates[3];
        std::memcpy(coordinates, &positions[first], sizeof coordinates);
        Bits4 steps[3], certain[3];
        for (int group = 0; group < 3; ++group)
            Estimate(__builtin_convertvector(coordinates[group], Double4), boxes[group], steps[group], certain[group]);
        // The twelve steps in a row, then the four normal indices, put in
        // each vertex's order: its three steps, then its normal index.
        std::uint8_t normalBytes[4];
        for (std::size_t v = 0; v < 4; ++v)
            normalBytes[v] = normalOf(first + v);
        std::uint32_t normals;
        std::memcpy(&normals, normalBytes, sizeof normals);
        const Words4 row{LowBytes(steps[0]), LowBytes(steps[1]), LowBytes(steps[2]), normals};
        const Bytes16 bytes = reinterpret_cast<const Bytes16&>(row);
        const Bytes16 placed = __builtin_shufflevector(bytes, bytes, 0, 1, 2, 12, 3, 4, 5, 13, 6, 7, 8, 14, 9, 10, 11, 15);
        std::memcpy(static_cast<void*>(&vertices[first]), &placed, sizeof placed);
        const std::uint32_t sure[3] = {LowBytes(certain[0]), LowBytes(certain[1]), LowBytes(certain[2])};
        if ((sure[0] & sure[1] & sure[2]) != ~std::uint32_t{0}) {
            std::uint8_t sureBytes[12];
            std::memcpy(sureBytes, sure, sizeof sureBytes);
            for (int v = 0; v < 4; ++v)
                if (!(sureBytes[3 * v] && sureBytes[3 * v + 1] && sureBytes[3 * v + 2]))
                    alone(first + static_cast<std::size_t>(v));
        }
    }
    for (std::size_t i = fours; i < positions.size(); ++i)
        alone(i);
}

// The bounds of a frame: the least and the greatest coordinate on each axis
// met in order, each compared with the one kept so far (so NaN is passed
// over and, of equal values, the first stays), starting from +-9999999999.
void SequentialBounds(std::span<const FlexVec3> positions, double (&min)[3], double (&max)[3])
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
    min[0] = minX, min[1] = minY, min[2] = minZ;
    max[0] = maxX, max[1] = maxY, max[2] = maxZ;
}

// The same, twelve coordinates (four vertices) at a time in single
// precision, which holds every coordinate exactly. Equal values differ only
// as zeros of either sign, where which comes first matters: a bound of zero
// is found again in order.
__attribute__((target_clones("avx2", "default"))) void FrameBounds(std::span<const FlexVec3> positions,
                                                                    double (&min)[3], double (&max)[3])
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Float4 least[3], greatest[3];
    for (int group = 0; group < 3; ++group) {
        least[group] = Float4{} + kInfinity;
        greatest[group] = Float4{} - kInfinity;
    }
    const std::size_t fours = positions.size() / 4 * 4;
    for (std::size_t first = 0; first < fours; first += 4) {
        Float4 coordinates[3];
        std::memcpy(coordinates, &positions[first], sizeof coordinates);
        for (int group = 0; group < 3; ++group) {
            least[group] = coordinates[group] < least[group] ? coordinates[group] : least[group];
            greatest[group] = coordinates[group] > greatest[group] ? coordinates[group] : greatest[group];
        }
    }
    float low[3] = {kInfinity, kInfinity, kInfinity}, high[3] = {-kInfinity, -kInfinity, -kInfinity};
    auto take = [&](int axis, float lower, float higher) {
        low[axis] = lower < low[axis] ? lower : low[axis];
        high[axis] = higher > high[axis] ? higher : high[axis];
    };
    for (int k = 0; k < 12; ++k)
        take(k % 3, least[k / 4][k % 4], greatest[k / 4][k % 4]);
    for (std::size_t i = fours; i < positions.size(); ++i) {
        const FlexVec3& p = positions[i];
        take(0, p.x, p.x), take(1, p.y, p.y), take(2, p.z, p.z);
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (low[axis] == 0.0f || high[axis] == 0.0f)
            return SequentialBounds(positions, min, max);
        min[axis] = low[axis] < 9999999999.0 ? low[axis] : 9999999999.0;
        max[axis] = high[axis] > -9999999999.0 ? high[axis] : -9999999999.0;
    }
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
    double min[3], max[3];
    FrameBounds(positions, min, max);

    for (int axis = 0; axis < 3; ++axis) {
        result.box.min[axis] = min[axis];
        result.box.scale[axis] = static_cast<float>((max[axis] - min[axis]) / 255.0);
    }
    FlexFrame& frame = result.frame;
    frame.scale = {result.box.scale[0], result.box.scale[1], result.box.scale[2]};
    frame.translate = {static_cast<float>(min[0]), static_cast<float>(min[1]), static_cast<float>(min[2])};
    SetFlexText(frame.name, kFlexFrameNameSize, name);

    frame.vertices.resize(positions.size());
    const Axis axes[3] = {{min[0], result.box.scale[0]}, {min[1], result.box.scale[1]}, {min[2], result.box.scale[2]}};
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
