#pragma once
// The files the tools look up by name in the start-up directory: "default.spz"
// (the start pose) and "mocap.spz" (the animation the export uses). The
// start-up directory's own file always wins; when it has none, an installed
// program uses the copy among its installed samples.

#include <string>

struct StartupFile {
    std::string path;          // the file to read
    bool fromSamples = false;  // the start-up directory had none: the samples' copy
};

// `startupDirectory` ends in a separator. When neither directory holds the
// file, the answer is the start-up directory's path, so the reader's refusal
// names the place the user is expected to put it. An empty
// `samplesDirectory` means no fallback.
StartupFile FindStartupFile(const std::string& startupDirectory, const std::string& samplesDirectory,
                            const std::string& name);
