#pragma once
// Groups for the closed pieces of a mesh's triangle groups, offered after
// every import: a group that holds several vertex-connected pieces gets one
// new group per piece that has no group of its own.

#include <functional>
#include <string>

#include "mesh/ModelMesh.h"

// Goes through the groups in slot order, including those it adds. For every
// connected piece of a group whose smallest containing group (fewest
// triangles, the later slot on a tie) holds more than the piece, asks once
// `ask`(question) and, on Yes, adds a group named after that containing
// group plus a two-letter suffix ("AA", "AB", ... "AY", "BA", ...) and
// reports it through `status`. No ends the pass. Answers the number of groups
// added; the pass also stops when no group slot is left.
int CreateSubMeshGroups(ModelMesh& mesh, const std::function<bool(const std::string&)>& ask,
                        const std::function<void(const std::string&)>& status);
