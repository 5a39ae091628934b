#include "rigging/VoxelSolid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 3;

// Marks every voxel a triangle passes through, by sampling it at a third
// of a voxel: dense enough that the marked voxels leave no gap a
// face-connected walk could slip through.
void MarkSurface(VoxelSolid& grid, const TriangleSoup& soup, std::vector<std::uint8_t>& surface)
{
    const double step = grid.size / 3.0;
    for (const auto& triangle : soup.triangles) {
        const Vec3d a = soup.points[triangle[0]];
        const Vec3d ab = soup.points[triangle[1]] - a;
        const Vec3d ac = soup.points[triangle[2]] - a;
        const double longest = std::max({Length(ab), Length(ac), Length(ac - ab)});
        const int n = std::clamp(static_cast<int>(std::ceil(longest / step)), 1, 4 * VoxelSolid::kMaxCells);
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; i + j <= n; ++j) {
                const Vec3d p = a + ab * (double(i) / n) + ac * (double(j) / n);
                const int x = grid.CellX(p.x), y = grid.CellY(p.y), z = grid.CellZ(p.z);
                if (grid.Inside(x, y, z))
                    surface[grid.Index(x, y, z)] = 1;
            }
        }
    }
}

// Sets every voxel that is set or has a set face neighbour (grow), or every
// voxel that is set and has all its face neighbours set (shrink).
std::vector<std::uint8_t> Morph(const VoxelSolid& grid, const std::vector<std::uint8_t>& in, bool grow)
{
    std::vector<std::uint8_t> out(in.size(), 0);
    const int sx = 1, sy = grid.nx, sz = grid.nx * grid.ny;
    for (int z = 1; z + 1 < grid.nz; ++z) {
        for (int y = 1; y + 1 < grid.ny; ++y) {
            for (int x = 1; x + 1 < grid.nx; ++x) {
                const int i = grid.Index(x, y, z);
                const int around = in[i - sx] + in[i + sx] + in[i - sy] + in[i + sy] + in[i - sz] + in[i + sz];
                out[i] = grow ? (in[i] || around > 0) : (in[i] && around == 6);
            }
        }
    }
    return out;
}

// Marks every voxel face-connected to `start` through voxels `open` lets
// pass (`start` itself included) and answers how many it marked. `stack` is
// scratch space.
template <typename Open>
int Flood(const VoxelSolid& grid, int start, std::vector<std::uint8_t>& marked, Open open, std::vector<int>& stack)
{
    const int sy = grid.nx, sz = grid.nx * grid.ny;
    int count = 0;
    marked[start] = 1;
    stack.assign(1, start);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        ++count;
        const auto [x, y, z] = grid.Coordinates(i);
        auto visit = [&](bool inRange, int j) {
            if (inRange && !marked[j] && open(j)) {
                marked[j] = 1;
                stack.push_back(j);
            }
        };
        visit(x > 0, i - 1);
        visit(x + 1 < grid.nx, i + 1);
        visit(y > 0, i - sy);
        visit(y + 1 < grid.ny, i + sy);
        visit(z > 0, i - sz);
        visit(z + 1 < grid.nz, i + sz);
    }
    return count;
}

// Everything not reachable from the grid's corner through face-connected
// voxels outside `walls`.
std::vector<std::uint8_t> Enclosed(const VoxelSolid& grid, const std::vector<std::uint8_t>& walls)
{
    std::vector<std::uint8_t> outside(walls.size(), 0);
    std::vector<int> stack;
    Flood(grid, 0, outside, [&](int j) { return !walls[j]; }, stack);
    for (std::uint8_t& cell : outside)
        cell = !cell;
    return outside;
}

// Fills what each horizontal layer shows enclosed: a body cut across is a
// closed outline even when the surface has an opening above or below.
void FillLayers(VoxelSolid& grid)
{
    const int layer = grid.nx * grid.ny;
    std::vector<std::uint8_t> reached(layer);
    std::vector<int> queue;
    queue.reserve(layer);
    for (int z = 0; z < grid.nz; ++z) {
        std::uint8_t* cells = grid.cells.data() + z * layer;
        std::fill(reached.begin(), reached.end(), 0);
        queue.clear();
        auto seed = [&](int i) {
            if (!cells[i] && !reached[i]) {
                reached[i] = 1;
                queue.push_back(i);
            }
        };
        for (int x = 0; x < grid.nx; ++x) {
            seed(x);
            seed(x + (grid.ny - 1) * grid.nx);
        }
        for (int y = 0; y < grid.ny; ++y) {
            seed(y * grid.nx);
            seed(grid.nx - 1 + y * grid.nx);
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int i = queue[head];
            const int x = i % grid.nx, y = i / grid.nx;
            if (x > 0) seed(i - 1);
            if (x + 1 < grid.nx) seed(i + 1);
            if (y > 0) seed(i - grid.nx);
            if (y + 1 < grid.ny) seed(i + grid.nx);
        }
        for (int i = 0; i < layer; ++i)
            if (!reached[i])
                cells[i] = 1;
    }
}

}  // namespace

VoxelSolid VoxelSolid::Build(const TriangleSoup& soup, double size)
{
    VoxelSolid grid;
    Vec3d low, high;
    if (!soup.Bounds(low, high) || !(size > 0.0))
        return grid;
    const Vec3d extent = high - low;
    const double longest = std::max({extent.x, extent.y, extent.z});
    grid.size = std::max(size, longest / (kMaxCells - 2 * kMargin - 1));
    if (!(grid.size > 0.0))
        grid.size = 1.0;
    for (;;) {
        grid.origin = low - Vec3d(kMargin, kMargin, kMargin) * grid.size;
        grid.nx = static_cast<int>(extent.x / grid.size) + 2 * kMargin + 1;
        grid.ny = static_cast<int>(extent.y / grid.size) + 2 * kMargin + 1;
        grid.nz = static_cast<int>(extent.z / grid.size) + 2 * kMargin + 1;
        const double cells = double(grid.nx) * grid.ny * grid.nz;
        if (cells <= kMaxTotalCells)
            break;
        grid.size *= std::cbrt(cells / kMaxTotalCells) * 1.01;
    }

    std::vector<std::uint8_t> surface(std::size_t(grid.nx) * grid.ny * grid.nz, 0);
    MarkSurface(grid, soup, surface);
    // Closing: walls a voxel thicker seal small holes and gaps; shrinking
    // the enclosed body by the same voxel gives back its true outline.
    std::vector<std::uint8_t> enclosed = Enclosed(grid, Morph(grid, surface, true));
    grid.cells = Morph(grid, enclosed, false);
    for (std::size_t i = 0; i < surface.size(); ++i)
        grid.cells[i] |= surface[i];
    FillLayers(grid);
    return grid;
}

int VoxelSolid::SolidCount() const
{
    return static_cast<int>(std::count(cells.begin(), cells.end(), std::uint8_t(1)));
}

VoxelSolid VoxelSolid::Core() const
{
    VoxelSolid core = *this;
    core.cells = Morph(*this, cells, false);
    return core;
}

std::vector<int> VoxelSolid::PieceVolumes() const
{
    std::vector<int> volumes;
    std::vector<std::uint8_t> seen(cells.size(), 0);
    std::vector<int> stack;
    for (std::size_t start = 0; start < cells.size(); ++start)
        if (cells[start] && !seen[start])
            volumes.push_back(Flood(*this, static_cast<int>(start), seen, [&](int j) { return cells[j] != 0; }, stack));
    std::sort(volumes.rbegin(), volumes.rend());
    return volumes;
}
