/*
 * Settles which path a write lands on, then whether what is there may be replaced;
 * RefusalToReplace looks through links, so the path should be resolved first.
 */
#include "platform/OutputTarget.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Links followed before a loop is assumed (the system's own limit).
constexpr int kMaxLinkHops = 40;

}  // namespace

std::string ResolveOutputTarget(const std::string& path)
{
    fs::path target(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec)))
            break;
        fs::path next = fs::read_symlink(target, ec);
        if (ec)
            break;
        // A relative link counts from the directory that holds it: out/a pointing to b.txt becomes
        // out/b.txt, not b.txt in the working directory.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

std::string RefusalToReplace(const std::string& target)
{
    struct stat info {};
    // Only a missing target is free to write; another stat failure, such as a directory that may
    // not be searched, is a refusal.
    if (::stat(target.c_str(), &info) != 0)
        return errno == ENOENT ? std::string() : std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a directory";
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file (a pipe, socket or device is never replaced)";
    if (::access(target.c_str(), W_OK) != 0)
        return std::strerror(errno);
    return {};
}

bool SameExistingFile(const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
