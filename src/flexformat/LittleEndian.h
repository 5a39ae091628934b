#pragma once
// Little-endian fields of the binary files the programs read and write (the
// FlexModel file, the model formats they import, pose, bone-length and
// binding files). Every field is read and written byte by byte, so the code
// depends neither on the host's byte order nor on alignment or structure
// packing.

#include <bit>
#include <cstdint>
#include <vector>

inline std::int16_t GetInt16LE(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

inline std::int32_t GetInt32LE(const std::uint8_t* p)
{
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

inline float GetFloat32LE(const std::uint8_t* p)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(GetInt32LE(p)));
}

inline double GetFloat64LE(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t(p[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

inline void PutInt16LE(std::uint8_t* p, std::int16_t value)
{
    std::uint16_t v = static_cast<std::uint16_t>(value);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutInt32LE(std::uint8_t* p, std::int32_t value)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void PutFloat32LE(std::uint8_t* p, float value)
{
    PutInt32LE(p, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value)));
}

inline void PutFloat64LE(std::uint8_t* p, double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

inline void AppendInt16LE(std::vector<std::uint8_t>& out, std::int16_t value)
{
    std::uint8_t b[2];
    PutInt16LE(b, value);
    out.insert(out.end(), b, b + 2);
}

inline void AppendInt32LE(std::vector<std::uint8_t>& out, std::int32_t value)
{
    std::uint8_t b[4];
    PutInt32LE(b, value);
    out.insert(out.end(), b, b + 4);
}

inline void AppendFloat32LE(std::vector<std::uint8_t>& out, float value)
{
    std::uint8_t b[4];
    PutFloat32LE(b, value);
    out.insert(out.end(), b, b + 4);
}
