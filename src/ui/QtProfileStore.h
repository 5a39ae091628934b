/*
 * Puts a QSettings object behind the ProfileStore interface, so that code which knows only
 * sections and names reads and writes the user's settings.
 */
#pragma once
// The user's profile in QSettings: organization "3dPlus", application
// "Vardelin". A section "Settings\Window" is the group "Settings/Window".

#include <QSettings>

#include "platform/ProfileStore.h"

class QtProfileStore : public ProfileStore {
public:
    QtProfileStore();

    int GetProfileInt(const std::string& section, const std::string& name, int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& name, int value) override;
    std::optional<std::vector<std::uint8_t>> GetProfileBinary(const std::string& section,
                                                              const std::string& name) override;
    void WriteProfileBinary(const std::string& section, const std::string& name,
                            const std::vector<std::uint8_t>& bytes) override;

    // The same object the profile methods use; keys written here directly share their groups, and
    // Key gives the matching spelling.
    QSettings& Settings() { return settings_; }

    static QString Key(const std::string& section, const std::string& name);

private:
    QSettings settings_;
};
