#pragma once
// Temporary files of the savers: a name beside the target that tells whose it
// is, removal when the process is stopped by a signal, removal of the ones a
// killed process left behind, and unnamed work files that vanish by
// themselves.

#include <cstdio>
#include <string>

// ".<name>.tmp<pid>-<n>" beside `target`; `n` counts up within the process.
std::string TemporaryNameBeside(const std::string& target);

// Removes the temporary files beside `target` whose process no longer runs
// (left by a kill -9 or a crash); those of running savers stay.
void RemoveStaleTemporaries(const std::string& target);

// Keeps `path` on the list of files removed when SIGINT, SIGTERM, SIGHUP or
// SIGPIPE ends the process (signals the program has given a handler of its
// own, or ignores, are left to it). Answers a ticket for Forget; -1 when the
// list is full, in which case the file is only removed on the normal paths.
int RememberTemporary(const std::string& path);
void ForgetTemporary(int ticket);

// A new read-write file that has no name (so nothing can open it and nothing
// is left behind, whatever ends the process), in $TMPDIR or /tmp. Null, with
// the reason, when none can be made.
std::FILE* OpenPrivateWorkFile(std::string* reason);
