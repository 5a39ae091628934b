#pragma once
// The run's log: "vd.log" in the current directory, created (or truncated) at
// the first line of the run and kept open until the frame goes. Each line is
// flushed, so a crash loses nothing that was shown. When the file cannot be
// created, lines are dropped silently.

#include <cstdio>
#include <string>

class LogFile {
public:
    explicit LogFile(std::string path = "vd.log") : path_(std::move(path)) {}
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void WriteLine(const std::string& text);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool opened_ = false;
};
