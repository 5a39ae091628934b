#pragma once
// The plain forms of the flood fill and of the closed-sub-mesh pass, step by
// step, for the fast forms to be checked against.

#include <functional>
#include <string>

#include "mesh/BitSet.h"
#include "mesh/ModelMesh.h"

int LiteralFloodFill(const ModelMesh& mesh, TriangleSet& result, const TriangleSet& allowed, int seedVertex);
int LiteralCreateSubMeshGroups(ModelMesh& mesh, const std::function<bool(const std::string&)>& ask,
                               const std::function<void(const std::string&)>& status);
