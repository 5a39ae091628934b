#include "rigging/ArmTrace.h"

#include "rigging/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace {

// How strongly a path keeps to the middle of a limb.
constexpr double kCentring = 3.0;

struct Step {
    int dx, dy, dz;
    double length;
};

std::vector<Step> Neighbourhood()
{
    std::vector<Step> steps;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy || dz)
                    steps.push_back({dx, dy, dz, std::sqrt(double(dx * dx + dy * dy + dz * dz))});
    return steps;
}

Vec3d CellCentre(const VoxelSolid& grid, int i)
{
    const auto [x, y, z] = grid.Coordinates(i);
    return {x + 0.5, y + 0.5, z + 0.5};
}

std::vector<Vec3d> Smoothed(const std::vector<Vec3d>& points)
{
    std::vector<Vec3d> out(points.size());
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
        Vec3d sum;
        int count = 0;
        for (int k = std::max(0, i - 2); k <= std::min(n - 1, i + 2); ++k) {
            sum += points[k];
            ++count;
        }
        out[i] = sum * (1.0 / count);
    }
    if (n > 0) {
        out.front() = points.front();
        out.back() = points.back();
    }
    return out;
}

// Calls `visit` with the grid index of every cell of the trunk's pieces in
// layers first..last that lies within `across` of the trunk's middle, left
// to right.
template <typename Visit>
void ForTrunkCells(const BodyScan& scan, int first, int last, double across, Visit visit)
{
    const VoxelSolid& grid = scan.grid;
    for (int z = first; z <= last; ++z) {
        const LayerPiece* piece = scan.TrunkPieceAt(z);
        if (!piece)
            continue;
        const auto centre = scan.TrunkCentre(z);
        for (int k = 0; k < piece->area; ++k) {
            const int cell = scan.layers.Cells(z)[piece->firstCell + k];
            if (std::abs(cell / grid.nx + 0.5 - centre[1]) <= across)
                visit(grid.Index(cell % grid.nx, cell / grid.nx, z));
        }
    }
}

// Whether a voxel of the whole solid belongs to the legs or the head: their
// core or the skin around it.
bool NextToClosed(const BodyScan& scan, int x, int y, int z)
{
    const VoxelSolid& grid = scan.grid;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (std::abs(dx) + std::abs(dy) + std::abs(dz) > 1 || !grid.Inside(x + dx, y + dy, z + dz))
                    continue;
                const int i = grid.Index(x + dx, y + dy, z + dz);
                if (scan.legCells[i] || scan.headCells[i])
                    return true;
            }
    return false;
}

}  // namespace

std::array<ArmPath, 2> TraceArms(const BodyScan& scan, const VoxelSolid& solid)
{
    const VoxelSolid& grid = scan.grid;
    const std::vector<std::int32_t> depth = SquaredDepths(solid);
    const double height = scan.Height();
    const std::size_t count = grid.cells.size();
    // Paths run through the core only: number its cells, and keep the
    // search's state for those alone.
    std::vector<int> coreIndex(count, -1);
    std::vector<int> coreCell;
    for (std::size_t i = 0; i < count; ++i) {
        if (grid.cells[i]) {
            coreIndex[i] = static_cast<int>(coreCell.size());
            coreCell.push_back(static_cast<int>(i));
        }
    }
    const std::size_t coreCount = coreCell.size();
    std::vector<float> cost(coreCount, std::numeric_limits<float>::infinity());
    std::vector<float> reach(coreCount, 0.0f);
    std::vector<int> parent(coreCount, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;

    // Paths start in the middle of the chest. The belly and hips are closed
    // to them, so that a hand resting on a hip is reached down its arm, not
    // through the trunk.
    const int waist = scan.trunkStart + static_cast<int>(0.5 * (scan.shoulderLine - scan.trunkStart));
    std::vector<std::uint8_t> belly(count, 0);
    ForTrunkCells(scan, scan.trunkStart, waist - 1, scan.chestHalfWidth, [&](int i) { belly[i] = 1; });
    const int high = scan.neck - static_cast<int>(0.1 * (scan.neck - scan.trunkStart));
    ForTrunkCells(scan, waist, high, 0.5 * scan.chestHalfWidth, [&](int i) {
        if (coreIndex[i] >= 0) {
            cost[coreIndex[i]] = 0.0f;
            queue.push({0.0f, coreIndex[i]});
        }
    });

    const std::vector<Step> steps = Neighbourhood();
    while (!queue.empty()) {
        const auto [c, k] = queue.top();
        queue.pop();
        if (c > cost[k])
            continue;
        const auto [x, y, z] = grid.Coordinates(coreCell[k]);
        for (const Step& s : steps) {
            const int u = x + s.dx, v = y + s.dy, w = z + s.dz;
            if (!grid.Inside(u, v, w))
                continue;
            const int j = grid.Index(u, v, w);
            const int m = coreIndex[j];
            if (m < 0 || scan.legCells[j] || scan.headCells[j] || belly[j])
                continue;
            const float next = c + static_cast<float>(s.length * (1.0 + kCentring / std::sqrt(double(depth[j]))));
            if (next < cost[m]) {
                cost[m] = next;
                reach[m] = reach[k] + static_cast<float>(s.length);
                parent[m] = k;
                queue.push({next, m});
            }
        }
    }

    // The hand on each side: the reached voxel that lies out beside the
    // trunk and farthest along a path from it.
    std::array<int, 2> hands = {-1, -1};
    for (std::size_t k = 0; k < coreCount; ++k) {
        if (parent[k] < 0)
            continue;
        const Vec3d p = CellCentre(grid, coreCell[k]);
        const double lateral = p.y - scan.TrunkCentre(static_cast<int>(p.z))[1];
        const int side = lateral > 0 ? 0 : 1;
        int& best = hands[side];
        if (std::abs(lateral) >= 0.7 * scan.chestHalfWidth && (best < 0 || reach[k] > reach[best]))
            best = static_cast<int>(k);
    }

    std::array<ArmPath, 2> arms;
    std::vector<std::uint8_t> seen(count, 0);
    std::vector<int> touched;
    for (int side = 0; side < 2; ++side) {
        const int best = hands[side];
        if (best < 0 || reach[best] < 0.12 * height)
            continue;
        std::vector<Vec3d> path;
        for (int k = best; k >= 0; k = parent[k])
            path.push_back(CellCentre(grid, coreCell[k]));
        path = Smoothed(path);

        // The hand's thin end (fingers) beyond the last voxel deep enough for
        // a path: the solid voxel reached from there that lies farthest on
        // along the arm.
        const Vec3d end = path.front();
        Vec3d back = end;
        double walked = 0;
        for (std::size_t k = 1; k < path.size() && walked < 0.06 * height; ++k) {
            walked += Length(path[k] - path[k - 1]);
            back = path[k];
        }
        const Vec3d along = Normalize(end - back);
        const double radius = 0.15 * height;
        std::vector<int> stack{coreCell[best]};
        for (int i : touched)
            seen[i] = 0;
        touched.assign(1, coreCell[best]);
        seen[coreCell[best]] = 1;
        // The tip: the middle of what the arm reaches farthest along.
        std::vector<std::pair<double, Vec3d>> reached;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const Vec3d p = CellCentre(grid, i);
            reached.push_back({Dot(p - end, along), p});
            const auto [x, y, z] = grid.Coordinates(i);
            for (const Step& s : steps) {
                const int u = x + s.dx, v = y + s.dy, w = z + s.dz;
                if (!solid.Solid(u, v, w))
                    continue;
                const int j = grid.Index(u, v, w);
                if (seen[j] || NextToClosed(scan, u, v, w) || Length(CellCentre(grid, j) - end) > radius)
                    continue;
                seen[j] = 1;
                touched.push_back(j);
                stack.push_back(j);
            }
        }
        double farthest = 0;
        for (const auto& [ahead, p] : reached)
            farthest = std::max(farthest, ahead);
        Vec3d tip = end;
        if (farthest > 0.5) {
            Vec3d sum;
            int n = 0;
            for (const auto& [ahead, p] : reached) {
                if (ahead >= farthest - 1.5) {
                    sum += p;
                    ++n;
                }
            }
            tip = sum * (1.0 / n);
        }
        if (tip.x != end.x || tip.y != end.y || tip.z != end.z)
            path.insert(path.begin(), tip);
        arms[side].found = true;
        arms[side].points = std::move(path);
    }
    return arms;
}
