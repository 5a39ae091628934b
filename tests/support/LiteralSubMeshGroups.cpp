// The plain forms of the flood fill and of the closed-sub-mesh pass, step by
// step: every flood pass goes over the whole frontier and searches the face
// list around each of its vertices; every piece is compared with every group.

#include "LiteralSubMeshGroups.h"

namespace {

const char kCreateQuestion[] =
    "Some closed sub-meshes in this model don't have their own group. Create groups for them?";

// The two letters that follow a containing group's name: "AA", "AB", ...
// "AY", then "BA"; the second letter never reaches Z.
struct GroupSuffix {
    char first = 'A';
    char second = 'A';

    std::string Text() const { return std::string{first, second}; }
    void Advance()
    {
        if (second < 'Y') {
            ++second;
            return;
        }
        second = 'A';
        ++first;
    }
};

bool Holds(const ModelMesh& mesh, int g, const TriangleSet& piece)
{
    return mesh.groups[g] != nullptr && piece.IsSubsetOf(*mesh.groups[g]);
}

// Among the groups that hold the whole piece, the one with the fewest
// triangles; of several with that count, the last slot.
int SmallestGroupHolding(const ModelMesh& mesh, const TriangleSet& piece)
{
    int fewest = -1;
    for (int g = 0; g < mesh.groupCount; ++g) {
        if (Holds(mesh, g, piece) && (fewest < 0 || mesh.groups[g]->Count() < fewest))
            fewest = mesh.groups[g]->Count();
    }
    int chosen = -1;
    for (int g = 0; g < mesh.groupCount; ++g) {
        if (Holds(mesh, g, piece) && mesh.groups[g]->Count() == fewest)
            chosen = g;
    }
    return chosen;
}

// What became of a piece that has no group of its own.
enum class Offer { Added, Declined, NoRoom };

// Asks the question the first time only, then adds a group for the piece
// named after `holder` and reports it on the status line.
Offer AddPieceGroup(ModelMesh& mesh, const TriangleSet& piece, int holder, GroupSuffix& suffix, bool& asked,
                    const std::function<bool(const std::string&)>& ask,
                    const std::function<void(const std::string&)>& status)
{
    if (!asked) {
        asked = true;
        if (!ask(kCreateQuestion))
            return Offer::Declined;
    }
    const std::string holderName = mesh.groupNames[holder];
    const std::string pieceName = holderName + suffix.Text();
    // All 54 group slots taken: nothing more can be added.
    if (!mesh.AddGroup(pieceName, &piece))
        return Offer::NoRoom;
    status("Added group '" + pieceName + "' - part of '" + holderName + "'.");
    suffix.Advance();
    return Offer::Added;
}

}  // namespace

int LiteralFloodFill(const ModelMesh& mesh, TriangleSet& result, const TriangleSet& allowed, int seedVertex)
{
    result.Clear();
    VertexSet frontier;
    frontier.SetRange(seedVertex, 1);
    int total = 0;
    int addedInPass = 0;
    do {
        addedInPass = 0;
        for (int v = 0; v < MaxMeshVertices; ++v) {
            if (!frontier.Test(v))
                continue;
            for (int u = -1; mesh.FindTriangleWithVertex(u, v);) {
                if (!allowed.Test(u) || result.Test(u))
                    continue;
                result.SetRange(u, 1);
                int a = -1, b = -1, c = -1;
                mesh.GetTriangle(u, a, b, c);
                frontier.SetRange(a, 1);
                frontier.SetRange(b, 1);
                frontier.SetRange(c, 1);
                ++addedInPass;
            }
        }
        total += addedInPass;
    } while (addedInPass > 0);
    return total;
}

int LiteralCreateSubMeshGroups(ModelMesh& mesh, const std::function<bool(const std::string&)>& ask,
                               const std::function<void(const std::string&)>& status)
{
    GroupSuffix suffix;
    bool asked = false;
    int added = 0;
    // The groups this pass adds are visited too: groupCount grows.
    for (int g = 0; g < mesh.groupCount; ++g) {
        if (mesh.groups[g] == nullptr)
            continue;
        TriangleSet remaining = *mesh.groups[g];
        for (int t = remaining.FindSetRun(0, 1); t >= 0; t = remaining.FindSetRun(0, 1)) {
            int a = -1, b = -1, c = -1;
            // A member that is not a whole triangle of the mesh (past the last
            // one, or naming a missing vertex) seeds no flood and is dropped;
            // otherwise it would stay the lowest member for ever.
            if (!mesh.GetTriangle(t, a, b, c)) {
                remaining.ClearRange(t, 1);
                continue;
            }
            TriangleSet piece;
            const int pieceSize = LiteralFloodFill(mesh, piece, remaining, a);
            const int holder = SmallestGroupHolding(mesh, piece);
            if (mesh.groups[holder]->Count() != pieceSize) {
                const Offer offer = AddPieceGroup(mesh, piece, holder, suffix, asked, ask, status);
                if (offer != Offer::Added)
                    return added;
                ++added;
            }
            remaining.Subtract(piece);
        }
    }
    return added;
}
