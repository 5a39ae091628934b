#pragma once
// A ProfileStore that lives in memory: for tests and for runs that must not
// touch the user's settings.

#include <map>
#include <utility>

#include "platform/ProfileStore.h"

class MemoryProfileStore : public ProfileStore {
public:
    int GetProfileInt(const std::string& section, const std::string& name, int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& name, int value) override;
    std::optional<std::vector<std::uint8_t>> GetProfileBinary(const std::string& section,
                                                              const std::string& name) override;
    void WriteProfileBinary(const std::string& section, const std::string& name,
                            const std::vector<std::uint8_t>& bytes) override;

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, int> ints_;
    std::map<Key, std::vector<std::uint8_t>> binaries_;
};
