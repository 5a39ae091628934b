#pragma once
// Per-user settings by section and value name ("Settings\\Window", "Top"):
// integers and binary blobs, each read with a default.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ProfileStore {
public:
    virtual ~ProfileStore() = default;

    virtual int GetProfileInt(const std::string& section, const std::string& name, int defaultValue) = 0;
    virtual void WriteProfileInt(const std::string& section, const std::string& name, int value) = 0;
    // No value when the entry is absent.
    virtual std::optional<std::vector<std::uint8_t>> GetProfileBinary(const std::string& section,
                                                                      const std::string& name) = 0;
    virtual void WriteProfileBinary(const std::string& section, const std::string& name,
                                    const std::vector<std::uint8_t>& bytes) = 0;
};
