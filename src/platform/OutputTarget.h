#pragma once
// The one rule for every file the tools write: what a path names once its
// symbolic links are followed, and whether that may be replaced.

#include <string>

// The path a write to `path` replaces: a symbolic link is followed (link by
// link, also when its last target does not exist yet), so the link itself
// survives and the file it names is the one written.
std::string ResolveOutputTarget(const std::string& path);

// Empty when the (resolved) target may be replaced: it does not exist yet, or
// it is a regular file the real user may write. Otherwise the reason, for the
// log: directories, pipes, sockets and devices are never replaced by a
// regular file, and a write-protected file is not replaced behind its
// owner's back.
std::string RefusalToReplace(const std::string& target);

// True when both paths exist and name the same file (device and inode), so a
// command can refuse to write over its own input under another name.
bool SameExistingFile(const std::string& a, const std::string& b);
