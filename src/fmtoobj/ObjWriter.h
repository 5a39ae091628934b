#pragma once
// Writing one frame of a FlexModel as a Wavefront .obj file.

#include <cstdio>
#include <optional>
#include <string>

#include "flexmodel/FlexChunkWalk.h"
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

// Finds the frame by name, creates its .obj file in the current directory and
// writes it. Returns the file name, or nothing when the frame is missing or
// the file could not be created or written (a partly written file is removed).
std::optional<std::string> WriteObjFile(const FlexModelView& model, const std::string& frameName,
                                        unsigned long mask, AxisMode axis);
