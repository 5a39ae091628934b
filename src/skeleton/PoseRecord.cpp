/*
 * Converts a pose to and from its byte layout and keeps its name within its field. ToBytes and
 * FromBytes must walk the fields in the same order, because the helpers just advance a pointer by
 * 8 bytes per value.
 */
#include "skeleton/PoseRecord.h"

#include <algorithm>
#include <cstring>

#include "flexformat/LittleEndian.h"

namespace {

void PutDouble(std::uint8_t*& out, double value)
{
    PutFloat64LE(out, value);
    out += 8;
}

double GetDouble(const std::uint8_t*& in)
{
    double value = GetFloat64LE(in);
    in += 8;
    return value;
}

}  // namespace

std::string PoseRecord::Name() const
{
    return std::string(name, std::find(name, name + kNameSize - 1, '\0'));
}

void PoseRecord::SetName(const std::string& text)
{
    // Clearing first guarantees a NUL after the text, even when a shorter name replaces a longer
    // one.
    std::memset(name, 0, kNameSize);
    std::memcpy(name, text.data(), std::min(text.size(), kNameSize - 1));
}

void PoseRecord::ToBytes(std::uint8_t* out) const
{
    // Origins start at byte 16 and angles at byte 904; the buffer must hold kByteSize bytes.
    std::memcpy(out, name, kNameSize);
    out += kNameSize;
    for (const auto& origin : boneOrigins)
        for (double v : origin)
            PutDouble(out, v);
    for (const auto& angles : boneAngles)
        for (double v : angles)
            PutDouble(out, v);
}

void PoseRecord::FromBytes(const std::uint8_t* in)
{
    std::memcpy(name, in, kNameSize);
    in += kNameSize;
    for (auto& origin : boneOrigins)
        for (double& v : origin)
            v = GetDouble(in);
    for (auto& angles : boneAngles)
        for (double& v : angles)
            v = GetDouble(in);
}
