#pragma once
// Reads the records of a pose file one at a time, so that a long animation is
// never held in memory whole. The file stays open until Close or destruction.

#include <cstdio>
#include <string>

#include "skeleton/PoseRecord.h"

class PoseFileReader {
public:
    PoseFileReader() = default;
    ~PoseFileReader() { Close(); }
    PoseFileReader(const PoseFileReader&) = delete;
    PoseFileReader& operator=(const PoseFileReader&) = delete;

    // Opens a valid pose file: a regular file of version 4 with at least one
    // record and room for every record its count promises. False, with the
    // reason when asked, otherwise.
    bool Open(const std::string& path, std::string* reason = nullptr);
    void Close();
    int Count() const { return count_; }
    // Record `index` (0 .. Count() - 1); false on a failed read.
    bool Read(int index, PoseRecord& record);

private:
    std::FILE* file_ = nullptr;
    int count_ = 0;
    // The record the file stands at, -1 when not known: reading the records
    // in order needs no seek, which would drop the stream's buffer.
    int next_ = -1;
};
