/*
 * Gives selected triangles that no bone holds to the active bones, in two passes over one
 * `pending` list. The first grows the existing bindings outwards layer by layer, each triangle
 * taking the bone most of its neighbours have. The second takes what no binding could reach and
 * assigns it by distance. `owner` carries the state between the passes and mirrors the callers'
 * sets.
 */
#include "rigging/BindRemaining.h"

#include <algorithm>
#include <vector>

#include "groups/MeshAdjacency.h"

namespace {

// Enough to list every edge neighbour of a triangle of a sane mesh.
constexpr int kNeighbourLimit = 64;

// Only pending triangles come here, and GetTriangle has already accepted those, so its answer is
// not checked again.
Vec3d Centroid(const ModelMesh& mesh, int t)
{
    int a = 0, b = 0, c = 0;
    mesh.GetTriangle(t, a, b, c);
    return (Vec3d(mesh.vertices[a]) + Vec3d(mesh.vertices[b]) + Vec3d(mesh.vertices[c])) * (1.0 / 3.0);
}

}  // namespace

double DistanceToSegment(const Vec3d& p, const Vec3d& a, const Vec3d& b)
{
    const Vec3d ab = b - a;
    const double span = Dot(ab, ab);
    // Clamping keeps the nearest point on the segment: with a = (0,0,0), b = (10,0,0) and p =
    // (13,4,0), 1.3 becomes 1 and the distance is 5. A segment without length counts as the point
    // a.
    const double t = span > 0 ? std::clamp(Dot(p - a, ab) / span, 0.0, 1.0) : 0.0;
    return Length(p - (a + ab * t));
}

BindRemainingResult BindRemaining(const ModelMesh& mesh, const TriangleSet& selection,
                                  const std::array<BoneSegment, kBoneCount>& bones,
                                  const std::array<TriangleSet*, kBoneCount>& bound)
{
    BindRemainingResult result;
    const int count = mesh.SafeTriangleCount();
    std::vector<int> owner(count, -1);
    // Counting down lets the lowest bone win where sets overlap.
    for (int b = kBoneCount - 1; b >= 0; --b) {
        const TriangleSet& set = *bound[b];
        for (int t = set.FindSetRun(0, 1); t >= 0 && t < count; t = set.FindSetRun(t + 1, 1))
            owner[t] = b;
    }
    std::vector<int> pending;
    for (int t = selection.FindSetRun(0, 1); t >= 0 && t < count; t = selection.FindSetRun(t + 1, 1)) {
        int a = 0, b = 0, c = 0;
        // A triangle whose corners cannot be had is dropped here and appears in no count of the
        // result.
        if (owner[t] < 0 && mesh.GetTriangle(t, a, b, c))
            pending.push_back(t);
    }
    if (pending.empty())
        return result;
    bool anyActive = false;
    for (const BoneSegment& bone : bones)
        anyActive = anyActive || bone.active;
    if (!anyActive) {
        result.left = static_cast<int>(pending.size());
        return result;
    }
    auto nearest = [&](const Vec3d& p, const std::array<int, kBoneCount>* among) {
        int best = -1;
        double bestDistance = 0;
        for (int b = 0; b < kBoneCount; ++b) {
            if (!bones[b].active || (among && (*among)[b] == 0))
                continue;
            const double d = DistanceToSegment(p, bones[b].start, bones[b].end);
            // The strict comparison leaves equal distances with the lower bone.
            if (best < 0 || d < bestDistance) {
                best = b;
                bestDistance = d;
            }
        }
        return best;
    };
    // Owner, set and count must change together, as later layers vote by `owner` while the caller
    // sees the other two.
    auto bind = [&](int t, int b) {
        owner[t] = b;
        bound[b]->SetRange(t, 1);
        ++result.added[b];
    };

    // From the border inwards: each layer decides on what the layers before
    // it bound, so a region is shared out evenly from all its sides.
    const NeighbourTable table(mesh, kNeighbourLimit);
    for (;;) {
        std::vector<std::pair<int, int>> layer;
        std::vector<int> still;
        for (int t : pending) {
            std::array<int, kBoneCount> votes{};
            int most = 0;
            for (int n : table.Of(t)) {
                const int b = owner[n];
                // An inactive bone keeps its triangles but gets no vote.
                if (b >= 0 && bones[b].active)
                    most = std::max(most, ++votes[b]);
            }
            if (most == 0) {
                still.push_back(t);
                continue;
            }
            std::array<int, kBoneCount> tied{};
            int ties = 0;
            for (int b = 0; b < kBoneCount; ++b) {
                tied[b] = votes[b] == most;
                ties += tied[b];
            }
            int choice = 0;
            // Neighbours of bones 2, 2 and 5 settle on 2; one each of 2 and 5 tie, and the
            // centroid's distance decides. Tied bones have votes, hence are active, so `nearest`
            // finds one.
            if (ties == 1)
                choice = static_cast<int>(std::find(tied.begin(), tied.end(), 1) - tied.begin());
            else
                choice = nearest(Centroid(mesh, t), &tied);
            layer.push_back({t, choice});
        }
        // Without a single vote another round would change nothing; otherwise `pending` shrinks,
        // so the loop ends.
        if (layer.empty())
            break;
        // Bound only now, so that the order within a layer cannot sway its votes.
        for (const auto& [t, b] : layer)
            bind(t, b);
        result.byNeighbours += static_cast<int>(layer.size());
        pending = std::move(still);
    }

    // Loose pieces: each connected piece of what is left goes whole to the
    // bone nearest to it on average.
    std::vector<char> open(count, 0);
    for (int t : pending)
        open[t] = 1;
    for (int seed : pending) {
        if (!open[seed])
            continue;
        std::vector<int> piece{seed};
        open[seed] = 0;
        // The piece grows while it is walked, hence an index and not an iterator.
        for (std::size_t i = 0; i < piece.size(); ++i) {
            for (int n : table.Of(piece[i])) {
                if (open[n]) {
                    open[n] = 0;
                    piece.push_back(n);
                }
            }
        }
        double bestDistance = 0;
        int best = -1;
        for (int b = 0; b < kBoneCount; ++b) {
            if (!bones[b].active)
                continue;
            // Each bone is summed over the same triangles, so sums rank like averages: distances 1
            // and 3 (sum 4) lose to 2 and 1 (sum 3), even for the triangle nearer the first bone.
            double sum = 0;
            for (int t : piece)
                sum += DistanceToSegment(Centroid(mesh, t), bones[b].start, bones[b].end);
            if (best < 0 || sum < bestDistance) {
                best = b;
                bestDistance = sum;
            }
        }
        // `best` is set by now, because a call without active bones returned early.
        for (int t : piece)
            bind(t, best);
        result.byNearness += static_cast<int>(piece.size());
    }
    return result;
}
