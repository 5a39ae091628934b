#include "rigging/BodyOrientation.h"

#include <algorithm>
#include <cmath>

#include "rigging/AxisTurn.h"
#include "rigging/LayerPieces.h"
#include "rigging/VoxelSolid.h"

namespace {

// Coarse voxels suffice to tell head from feet.
constexpr double kLayers = 64.0;
// The up axis is at least this long against the body's longest.
constexpr double kLongAxis = 0.7;

struct EndScore {
    double legs = 0;   // share of the low layers that show two legs apart
    double neck = 0;   // how deep the narrowing under the head is
    double bulk = 0;   // -1 .. 1: how far the body's bulk lies towards the head
    double legDx = 0, legDy = 0;  // summed steps from one leg to the other
    double hipsDx = 0, hipsDy = 0;  // the hips' summed extents along x and y
};

// The grid turned by a turn that maps axes onto axes.
VoxelSolid Transposed(const VoxelSolid& grid, const AxisTurn& turn)
{
    const int size[3] = {grid.nx, grid.ny, grid.nz};
    VoxelSolid out;
    out.size = grid.size;
    out.nx = size[turn.from[0]];
    out.ny = size[turn.from[1]];
    out.nz = size[turn.from[2]];
    out.cells.assign(grid.cells.size(), 0);
    for (int z = 0; z < grid.nz; ++z)
        for (int y = 0; y < grid.ny; ++y)
            for (int x = 0; x < grid.nx; ++x) {
                if (!grid.cells[grid.Index(x, y, z)])
                    continue;
                const int c[3] = {x, y, z};
                int t[3];
                for (int i = 0; i < 3; ++i) {
                    const int a = turn.from[i];
                    t[i] = turn.sign[i] > 0 ? c[a] : size[a] - 1 - c[a];
                }
                out.cells[out.Index(t[0], t[1], t[2])] = 1;
            }
    return out;
}

// Scores the body standing with its feet at layer `floor` and its head
// towards `top` (either may be the higher).
EndScore Score(const LayerPieces& layers, int floor, int top)
{
    EndScore score;
    const int dir = top > floor ? 1 : -1;
    const int span = std::abs(top - floor) + 1;
    auto at = [&](double fraction) { return floor + dir * static_cast<int>(std::lround(fraction * span)); };

    int looked = 0, split = 0;
    for (int z = at(0.04); dir * (at(0.30) - z) >= 0; z += dir) {
        ++looked;
        const auto& all = layers.Pieces(z);
        std::vector<int> pieces;
        for (int p = 0; p < static_cast<int>(all.size()); ++p)
            if (layers.Significant(z, p))
                pieces.push_back(p);
        if (pieces.size() < 2)
            continue;
        std::sort(pieces.begin(), pieces.end(), [&](int a, int b) { return all[a].area > all[b].area; });
        const LayerPiece& a = all[pieces[0]];
        const LayerPiece& b = all[pieces[1]];
        if (a.area > 4 * b.area || a.area + b.area < 0.75 * layers.Area(z))
            continue;
        ++split;
        // From the piece with the lower x (or y) to the other.
        const double dx = b.cx - a.cx, dy = b.cy - a.cy;
        const double flip = (std::abs(dx) > std::abs(dy) ? dx : dy) < 0 ? -1 : 1;
        score.legDx += flip * dx;
        score.legDy += flip * dy;
    }
    score.legs = looked ? double(split) / looked : 0.0;

    // The hips: the largest piece halfway up.
    for (int z = at(0.42); dir * (at(0.58) - z) >= 0; z += dir) {
        const LayerPiece* widest = nullptr;
        for (const LayerPiece& piece : layers.Pieces(z))
            if (!widest || piece.area > widest->area)
                widest = &piece;
        if (widest) {
            score.hipsDx += widest->maxX - widest->minX + 1;
            score.hipsDy += widest->maxY - widest->minY + 1;
        }
    }

    double best = 1e300;
    for (int z = at(0.65); dir * (at(0.92) - z) >= 0; z += dir) {
        const int area = layers.Area(z);
        if (area == 0)
            continue;
        int above = 0, below = 0;
        for (int u = z + dir; dir * (top - u) >= 0; u += dir)
            above = std::max(above, layers.Area(u));
        for (int u = z - dir, k = 0; k < span / 4 && dir * (u - floor) >= 0; u -= dir, ++k)
            below = std::max(below, layers.Area(u));
        if (above > 0 && below > 0)
            best = std::min(best, double(area) / std::min(above, below));
    }
    score.neck = best < 0.6 ? (0.6 - best) / 0.6 : 0.0;

    // The trunk and the head outweigh the legs: a standing body's bulk lies
    // above its middle.
    double moment = 0, mass = 0;
    for (int z = floor; dir * (top - z) >= 0; z += dir) {
        const int area = layers.Area(z);
        moment += area * (std::abs(z - floor) + 0.5) / span;
        mass += area;
    }
    score.bulk = mass > 0 ? std::clamp((moment / mass - 0.5) * 8.0, -1.0, 1.0) : 0.0;
    return score;
}

// How much of the solid its mirror image across a plane perpendicular to
// `axis` covers, at the best of a few planes around its middle. A body is
// mirror-symmetric from left to right, far less from front to back.
double MirrorOverlap(const VoxelSolid& grid, int axis)
{
    const int size[3] = {grid.nx, grid.ny, grid.nz};
    double sum = 0;
    int count = 0;
    for (int z = 0; z < grid.nz; ++z)
        for (int y = 0; y < grid.ny; ++y)
            for (int x = 0; x < grid.nx; ++x)
                if (grid.cells[grid.Index(x, y, z)]) {
                    const int c[3] = {x, y, z};
                    sum += c[axis];
                    ++count;
                }
    if (count == 0)
        return 0;
    // Mirroring cell c across the plane gives cell `twice - c`.
    const int middle = static_cast<int>(std::lround(2 * sum / count));
    double best = 0;
    for (int twice = middle - 3; twice <= middle + 3; ++twice) {
        int covered = 0;
        for (int z = 0; z < grid.nz; ++z)
            for (int y = 0; y < grid.ny; ++y)
                for (int x = 0; x < grid.nx; ++x) {
                    if (!grid.cells[grid.Index(x, y, z)])
                        continue;
                    int m[3] = {x, y, z};
                    m[axis] = twice - m[axis];
                    if (m[axis] >= 0 && m[axis] < size[axis] && grid.cells[grid.Index(m[0], m[1], m[2])])
                        ++covered;
                }
        best = std::max(best, double(covered) / count);
    }
    return best;
}

// The axis from the character's left to its right, of the two across the up
// axis. Each sign has its exceptions, so they vote: a body is mirror-
// symmetric from left to right (a plain mannequin nearly as much from front
// to back), its legs stand apart from left to right, its hips and its
// shoulders (or outstretched arms) are wider than deep.
int LateralAxis(const VoxelSolid& core, const AxisTurn& turn, const EndScore& s, const double body[3])
{
    const int a = turn.from[0], b = turn.from[1];
    auto relative = [](double p, double q) { return p + q > 0 ? (p - q) / std::max(p, q) : 0.0; };
    double vote = 10.0 * (MirrorOverlap(core, a) - MirrorOverlap(core, b));
    const double legA = std::abs(s.legDx), legB = std::abs(s.legDy);
    if (s.legs >= 0.3 && std::max(legA, legB) > 2.0 * std::min(legA, legB))
        vote += legA > legB ? 0.6 : -0.6;
    vote += 0.8 * relative(s.hipsDx, s.hipsDy);
    vote += 0.5 * relative(body[a], body[b]);
    return vote >= 0 ? a : b;
}

}  // namespace

UpDirection FindUpDirection(const TriangleSoup& soup)
{
    UpDirection result;
    Vec3d low, high;
    if (!soup.Bounds(low, high)) {
        result.reason = "the model has no triangles";
        return result;
    }
    const double longest = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    // A body is long along its up axis; only arms stretched out make it as
    // wide. Sheets (wings, capes) and thin things held out (staffs, spears)
    // vanish from the core and do not count towards its size.
    const VoxelSolid core = VoxelSolid::Build(soup, longest / kLayers).Core();
    const int size[3] = {core.nx, core.ny, core.nz};
    int lowCell[3] = {size[0], size[1], size[2]}, highCell[3] = {-1, -1, -1};
    for (int z = 0; z < core.nz; ++z)
        for (int y = 0; y < core.ny; ++y)
            for (int x = 0; x < core.nx; ++x)
                if (core.cells[core.Index(x, y, z)]) {
                    const int c[3] = {x, y, z};
                    for (int a = 0; a < 3; ++a) {
                        lowCell[a] = std::min(lowCell[a], c[a]);
                        highCell[a] = std::max(highCell[a], c[a]);
                    }
                }
    double body[3] = {};
    for (int a = 0; a < 3; ++a)
        body[a] = highCell[a] >= lowCell[a] ? highCell[a] - lowCell[a] + 1 : 0;
    const double bodyLongest = std::max({body[0], body[1], body[2]});
    if (bodyLongest < 8) {
        result.reason = "the model is too flat or too thin to hold a body";
        return result;
    }
    double best = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (body[axis] < kLongAxis * bodyLongest)
            continue;
        // The same voxels with this axis along z.
        const int other = (axis + 1) % 3;
        const AxisTurn turn = AxisTurn::Mapping(axis, 1, 2, 1, other, 1, 0, 1, 1);
        const LayerPieces layers(Transposed(core, turn));
        int first = -1, last = -1;
        for (int z = 0; z < layers.LayerCount(); ++z) {
            if (!layers.Pieces(z).empty()) {
                if (first < 0)
                    first = z;
                last = z;
            }
        }
        if (first < 0 || last - first < 8)
            continue;
        for (int sign : {1, -1}) {
            const EndScore s = sign > 0 ? Score(layers, first, last) : Score(layers, last, first);
            const double total = 2.0 * s.legs + s.neck + s.bulk + 0.5 * body[axis] / bodyLongest;
            if (total <= best)
                continue;
            best = total;
            result.found = true;
            result.axis = axis;
            result.sign = sign;
            result.lateralAxis = LateralAxis(core, turn, s, body);
        }
    }
    if (!result.found)
        result.reason = "the model is too flat to hold a body";
    return result;
}
