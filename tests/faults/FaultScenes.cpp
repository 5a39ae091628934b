/*
 * Prepares the inputs and arguments that the fault tests give to child programs, and reads
 * directories into plain values that can be compared before and after a run. Pose data comes from
 * the sample "mocap.spz" by fixed byte offsets: an 8-byte header, then records of 1792 bytes. The
 * directory readers look at one level only and keep nothing between calls, so a test must take its
 * first view before it starts the child.
 */
#include "FaultScenes.h"

#include <sys/stat.h>

#include "ProgramRun.h"
#include "ScratchFiles.h"

namespace fs = std::filesystem;

namespace faults {

std::vector<std::string> ExportArguments(const std::string& target, const std::string& poses,
                                         const std::string& startup)
{
    return {"--startup-dir", startup, "--open", (kSamples / "humanoid.obj").string(), "--select-all",
            "--guess-bindings", "--make-poseable", "--export", target, "--poses", poses};
}

std::string SampleObjName()
{
    // The first record's name follows the header and takes up to 16 bytes; without a NUL in them,
    // find gives npos and all 16 are kept.
    const std::vector<std::uint8_t> sample = ReadAllBytes((kSamples / "mocap.spz").string());
    std::string name(reinterpret_cast<const char*>(sample.data()) + 8, 16);
    return name.substr(0, name.find('\0')) + "FFFF.obj";
}

void WriteLongPoseFile(const std::string& path, int count)
{
    const std::vector<std::uint8_t> sample = ReadAllBytes((kSamples / "mocap.spz").string());
    const std::size_t header = 8;
    const std::size_t recordSize = 1792;
    const std::size_t records = (sample.size() - header) / recordSize;
    std::vector<std::uint8_t> bytes(sample.begin(), sample.begin() + header);
    // The count is stored low byte first: 1500 (0x5DC) becomes DC 05 00 00. The header's other
    // four bytes stay the sample's.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
    for (int r = 0; r < count; ++r) {
        auto record = sample.begin() + static_cast<std::ptrdiff_t>(header + recordSize * (r % records));
        bytes.insert(bytes.end(), record, record + recordSize);
    }
    WriteAllBytes(path, bytes);
}

std::vector<std::uint8_t> OlderFile()
{
    const std::string text = "an older file the user keeps\n";
    return {text.begin(), text.end()};
}

std::map<std::string, std::string> Snapshot(const fs::path& directory)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(directory)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        // Kinds are told apart before anything is opened, because opening a pipe to read would
        // wait for a writer. lstat describes a link itself, not what it names.
        std::string kind;
        if (S_ISLNK(info.st_mode))
            kind = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else if (S_ISDIR(info.st_mode))
            kind = "<dir>";
        else if (S_ISFIFO(info.st_mode))
            kind = "<fifo>";
        else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
            kind = "<device>";
        else
            kind = ReadText(entry.path());
        // The bits are written in decimal, so mode 0640 starts the value with "416 ".
        entries[entry.path().filename().string()] = std::to_string(info.st_mode & 07777) + " " + kind;
    }
    return entries;
}

std::vector<std::string> Temporaries(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // Matches names such as ".model.fm.tmp1-0". Directory order is unspecified, so sort before
        // comparing lists.
        if (name.starts_with('.') && name.find(".tmp") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

}  // namespace faults
