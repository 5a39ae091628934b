#pragma once
// printf-style text of at most 255 characters: the length of a status line.

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string FormatLine(const char* format, va_list args)
{
    char buffer[256];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}
