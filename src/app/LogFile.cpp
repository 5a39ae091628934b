/*
 * Opens the file once, on the first line written; a failed open is not retried, so later lines are
 * dropped.
 */
#include "app/LogFile.h"

LogFile::~LogFile()
{
    if (file_)
        std::fclose(file_);
}

void LogFile::WriteLine(const std::string& text)
{
    if (!opened_) {
        opened_ = true;
        file_ = std::fopen(path_.c_str(), "w");
    }
    if (!file_)
        return;
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}
