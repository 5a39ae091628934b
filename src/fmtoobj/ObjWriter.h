#pragma once
// Writing one frame of a FlexModel as a Wavefront .obj file.

#include <cstdio>
#include <string>

#include "flexformat/FlexChunkWalk.h"
#include "fmtoobj/FmToObjOptions.h"

// Name of the .obj file for a frame and node mask: the frame name, the low 16
// bits of the mask as "%04X", then ".obj". Path separators ('/' and '\') and
// control characters in the frame name become '_', so the file always lands
// in the current directory.
std::string ObjFileName(const std::string& frameName, unsigned long mask);

// Writes the .obj text of frame `frameIndex` for the mesh nodes picked by
// mask: every vertex, the texture vertices and faces of the picked nodes'
// command lists. Returns false when a write to `out` failed.
bool WriteObjText(std::FILE* out, const FlexModelView& model, int frameIndex, const std::string& objectName,
                  unsigned long mask, AxisMode axis);

struct ObjFileResult {
    std::string fileName;
    std::string error;  // empty when the file was written
};

// Finds the frame by name and writes its .obj file in the current directory,
// whole or not at all: the text goes to a temporary file that replaces an
// earlier file of the name only when complete, so a failure leaves that file
// as it was and nothing of its own behind. Only a regular file the user may
// write is replaced.
ObjFileResult WriteObjFile(const FlexModelView& model, const std::string& frameName, unsigned long mask,
                           AxisMode axis);
