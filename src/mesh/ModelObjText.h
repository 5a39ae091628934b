#pragma once
// A ModelMesh as Wavefront OBJ text, so that a modeller can keep a mesh as
// the tool now holds it (turned, mirrored, regrouped) and open it anywhere.

#include <cstdint>
#include <vector>

#include "mesh/ModelMesh.h"

// The mesh's vertices in their order, its texture coordinates, and one face
// per triangle with its texture indices; a "g" line names the groups of the
// triangles that follow whenever they change (blanks in a group name become
// '_', since OBJ separates names by blanks). Coordinates are written with
// enough digits to read back to the same floats.
std::vector<std::uint8_t> ModelObjText(const ModelMesh& mesh);
