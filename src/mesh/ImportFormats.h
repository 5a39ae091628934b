#pragma once
// The model formats the import offers: one row per format, in the order the
// Open dialog lists them, and the dialog's filter string built from the rows
// (an entry of all their extensions, label + "|*" + extension + "|" for
// each, then the catch-all entry).

#include <array>
#include <string_view>

enum class ImportFormat {
    DirectX,
    AutoCad,
    Wavefront,
    Studio3d,
    Quake2,
    FlexModel,
};

struct ImportFormatRow {
    ImportFormat format;
    std::string_view extension;  // with the dot, lower case
    std::string_view label;
};

inline constexpr std::array<ImportFormatRow, 6> kImportFormats{{
    {ImportFormat::DirectX, ".x", "DirectX Files (*.x)"},
    {ImportFormat::AutoCad, ".dxf", "AutoCAD Files (*.dxf)"},
    {ImportFormat::Wavefront, ".obj", "WaveFront Files (*.obj)"},
    {ImportFormat::Studio3d, ".3ds", "3D Studio Files (*.3ds)"},
    {ImportFormat::Quake2, ".md2", "Quake 2 Files (*.md2)"},
    {ImportFormat::FlexModel, ".fm", "Heretic II Files (.fm)"},
}};

// Every importable extension comes first, so that the dialog shows all the
// models of a folder until the user picks one format.
inline constexpr std::string_view kImportFilter =
    "All Model Files (*.x;*.dxf;*.obj;*.3ds;*.md2;*.fm)|*.x;*.dxf;*.obj;*.3ds;*.md2;*.fm|"
    "DirectX Files (*.x)|*.x|"
    "AutoCAD Files (*.dxf)|*.dxf|"
    "WaveFront Files (*.obj)|*.obj|"
    "3D Studio Files (*.3ds)|*.3ds|"
    "Quake 2 Files (*.md2)|*.md2|"
    "Heretic II Files (.fm)|*.fm|"
    "All Files (*.*)|*.*||";

// The Open dialog's default extension.
inline constexpr std::string_view kImportDefaultExtension = ".x";

// What the user is told when an import fails; the reason goes to the status
// line and the log.
inline constexpr std::string_view kImportFailedMessage = "Unable to load object.";

// The row whose extension matches the part of `fileName` from its last "."
// onward, compared without regard to case; null when there is no "." or no
// row matches.
const ImportFormatRow* FindImportFormat(std::string_view fileName);
