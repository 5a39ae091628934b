#pragma once
// Model files for import tests: a scratch directory that is removed again,
// little-endian byte assembly for binary fixtures, and the folder of the
// third-party sample models.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef VARDELIN_SAMPLE_MODELS_DIR
#define VARDELIN_SAMPLE_MODELS_DIR "/usr/share/assimp/models"
#endif

namespace importfiles {

// The path of a sample model, e.g. Sample("MD2/sydney.md2").
inline std::string Sample(const std::string& relative)
{
    return std::string(VARDELIN_SAMPLE_MODELS_DIR) + "/" + relative;
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        static std::atomic<unsigned> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("vardelin-import-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }

private:
    std::filesystem::path path_;
};

// Little-endian writer for binary fixtures.
class Bytes {
public:
    Bytes& U8(std::uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& U16(std::uint16_t v) { return U8(std::uint8_t(v)).U8(std::uint8_t(v >> 8)); }
    Bytes& I16(std::int16_t v) { return U16(static_cast<std::uint16_t>(v)); }
    Bytes& U32(std::uint32_t v) { return U16(std::uint16_t(v)).U16(std::uint16_t(v >> 16)); }
    Bytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    Bytes& F32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return U32(bits);
    }
    // A fixed-width text field, zero-filled; the text may fill it entirely.
    Bytes& Text(const std::string& text, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            U8(i < text.size() ? std::uint8_t(text[i]) : 0);
        return *this;
    }
    Bytes& Append(const std::vector<std::uint8_t>& more)
    {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    void PutI32(std::size_t at, std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = std::uint8_t(static_cast<std::uint32_t>(v) >> (8 * i));
    }
    std::size_t Size() const { return data.size(); }

    std::vector<std::uint8_t> data;
};

}  // namespace importfiles
