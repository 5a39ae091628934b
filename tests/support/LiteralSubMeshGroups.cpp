// The closed-sub-mesh pass as first written: each flood searches the whole
// face list for the triangles around every vertex. Kept as the reference.

#include "LiteralSubMeshGroups.h"


namespace {

// The group with the fewest triangles among those holding every triangle of
// the piece; the later slot wins a tie.
int SmallestContainingGroup(const ModelMesh& mesh, const TriangleSet& piece)
{
    int best = -1;
    int bestCount = 0;
    for (int g = 0; g < mesh.groupCount; ++g) {
        const TriangleSet* set = mesh.groups[g].get();
        if (!set || !piece.IsSubsetOf(*set))
            continue;
        int count = set->Count();
        if (best < 0 || count <= bestCount) {
            best = g;
            bestCount = count;
        }
    }
    return best;
}

// "AA", "AB", ... "AY", then "BA": the second letter runs A to Y.
void AdvanceSuffix(char suffix[3])
{
    if (suffix[1] == 'Y') {
        suffix[1] = 'A';
        ++suffix[0];
    } else {
        ++suffix[1];
    }
}

}  // namespace

int LiteralFloodFill(const ModelMesh& mesh, TriangleSet& result, const TriangleSet& allowed, int seedVertex)
{
    result.Clear();
    VertexSet frontier;
    frontier.SetRange(seedVertex, 1);
    int added = 0;
    for (bool grew = true; grew;) {
        grew = false;
        for (int v = frontier.FindSetRun(0, 1); v >= 0; v = frontier.FindSetRun(v + 1, 1)) {
            int cursor = -1;
            while (mesh.FindTriangleWithVertex(cursor, v)) {
                int u = cursor;
                if (!allowed.Test(u) || result.Test(u))
                    continue;
                result.SetRange(u, 1);
                for (int k = 1; k <= 3; ++k)
                    frontier.SetRange(mesh.faces[4 * u + k], 1);
                ++added;
                grew = true;
            }
        }
    }
    return added;
}

int LiteralCreateSubMeshGroups(ModelMesh& mesh, const std::function<bool(const std::string&)>& ask,
                        const std::function<void(const std::string&)>& status)
{
    char suffix[3] = {'A', 'A', '\0'};
    bool asked = false;
    int added = 0;
    for (int g = 0; g < mesh.groupCount && g < MaxGroups; ++g) {
        if (!mesh.groups[g])
            continue;
        TriangleSet remaining = *mesh.groups[g];
        for (int t = remaining.FindSetRun(0, 1); t >= 0; t = remaining.FindSetRun(0, 1)) {
            int a = 0, b = 0, c = 0;
            TriangleSet piece;
            int n = mesh.GetTriangle(t, a, b, c) ? LiteralFloodFill(mesh, piece, remaining, a) : 0;
            if (n == 0) {
                // A member that is not a triangle of the mesh reaches nothing.
                remaining.ClearRange(t, 1);
                continue;
            }
            int container = SmallestContainingGroup(mesh, piece);
            if (container >= 0 && mesh.groups[container]->Count() != n) {
                if (!asked) {
                    asked = true;
                    if (!ask("Some closed sub-meshes in this model don't have their own group. Create groups for them?"))
                        return added;
                }
                const std::string containerName = mesh.groupNames[container];
                const std::string name = containerName + suffix;
                if (!mesh.AddGroup(name, &piece))
                    return added;
                ++added;
                status("Added group '" + name + "' - part of '" + containerName + "'.");
                AdvanceSuffix(suffix);
            }
            remaining.Subtract(piece);
        }
    }
    return added;
}
