#pragma once
// The closed-sub-mesh pass and its flood fill as first written, the
// reference for the fast forms.

#include <functional>
#include <string>

#include "groups/BitSet.h"
#include "mesh/ModelMesh.h"

int LiteralFloodFill(const ModelMesh& mesh, TriangleSet& result, const TriangleSet& allowed, int seedVertex);
int LiteralCreateSubMeshGroups(ModelMesh& mesh, const std::function<bool(const std::string&)>& ask,
                               const std::function<void(const std::string&)>& status);
