/*
 * Stores numbers and byte blocks in QSettings under a key that Key builds from section and name.
 * Reads and writes must both go through Key, or a value would be written in one place and looked
 * up in another.
 */
#include "ui/QtProfileStore.h"

QtProfileStore::QtProfileStore() : settings_("3dPlus", "Vardelin") {}

QString QtProfileStore::Key(const std::string& section, const std::string& name)
{
    QString group = QString::fromStdString(section);
    // QSettings separates groups with a slash, so "Settings\Window" and "Width" become
    // "Settings/Window/Width".
    group.replace('\\', '/');
    return group + "/" + QString::fromStdString(name);
}

int QtProfileStore::GetProfileInt(const std::string& section, const std::string& name, int defaultValue)
{
    QVariant value = settings_.value(Key(section, name));
    bool ok = false;
    // A missing value and text that is no number both leave ok false and give the default.
    int number = value.toInt(&ok);
    return ok ? number : defaultValue;
}

void QtProfileStore::WriteProfileInt(const std::string& section, const std::string& name, int value)
{
    settings_.setValue(Key(section, name), value);
}

std::optional<std::vector<std::uint8_t>> QtProfileStore::GetProfileBinary(const std::string& section,
                                                                          const std::string& name)
{
    QVariant value = settings_.value(Key(section, name));
    // Nothing stored gives nullopt, while a stored empty block gives an empty vector.
    if (!value.isValid())
        return std::nullopt;
    QByteArray bytes = value.toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void QtProfileStore::WriteProfileBinary(const std::string& section, const std::string& name,
                                        const std::vector<std::uint8_t>& bytes)
{
    settings_.setValue(Key(section, name),
                       QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}
