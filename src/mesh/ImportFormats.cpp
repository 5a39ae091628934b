/*
 * Picks the import row for a file name by its text from the last dot on: "Tank.MD2" matches
 * ".md2", while "tank.md2.bak" yields null.
 */
#include "mesh/ImportFormats.h"

#include <algorithm>
#include <cctype>

const ImportFormatRow* FindImportFormat(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return nullptr;
    const std::string_view extension = fileName.substr(dot);
    for (const ImportFormatRow& row : kImportFormats) {
        if (std::ranges::equal(extension, row.extension, [](char a, char b) {
                // The cast matters because std::tolower is undefined for negative values, which a
                // plain char can hold.
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            return &row;
    }
    return nullptr;
}
