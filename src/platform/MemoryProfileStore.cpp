/*
 * Keeps integers and blobs in two separate maps keyed by section and name, so one key can hold a
 * value of each kind without either replacing the other.
 */
#include "platform/MemoryProfileStore.h"

int MemoryProfileStore::GetProfileInt(const std::string& section, const std::string& name, int defaultValue)
{
    auto it = ints_.find({section, name});
    // The default is returned but not stored, so a later call may give another.
    return it == ints_.end() ? defaultValue : it->second;
}

void MemoryProfileStore::WriteProfileInt(const std::string& section, const std::string& name, int value)
{
    ints_[{section, name}] = value;
}

std::optional<std::vector<std::uint8_t>> MemoryProfileStore::GetProfileBinary(const std::string& section,
                                                                              const std::string& name)
{
    auto it = binaries_.find({section, name});
    if (it == binaries_.end())
        return std::nullopt;
    return it->second;
}

void MemoryProfileStore::WriteProfileBinary(const std::string& section, const std::string& name,
                                            const std::vector<std::uint8_t>& bytes)
{
    binaries_[{section, name}] = bytes;
}
