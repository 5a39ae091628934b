#pragma once
// The process's standard streams, for the command-line programs.

#include <cstdint>
#include <cstdio>
#include <vector>

// True when `stream` (stdout, stderr, ...) is a terminal, where progress
// lines that overwrite themselves make sense.
bool IsTerminal(std::FILE* stream);

// Writes every byte to standard output, unbuffered, going on after short
// writes; false when writing fails.
bool WriteAllToStandardOutput(const std::vector<std::uint8_t>& bytes);
