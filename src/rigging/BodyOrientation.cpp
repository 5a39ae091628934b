#include "rigging/BodyOrientation.h"

#include <algorithm>
#include <cmath>

#include "rigging/AxisTurn.h"
#include "rigging/DistanceField.h"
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
    double legDx = 0, legDy = 0;  // mean step from one leg to the other
};

// The pieces of a layer that are more than a cut through a sheet.
std::vector<int> Solid(const LayerPieces& layers, int z)
{
    std::vector<int> out;
    const auto& pieces = layers.Pieces(z);
    int total = 0;
    for (const LayerPiece& piece : pieces)
        total += piece.area;
    for (int p = 0; p < static_cast<int>(pieces.size()); ++p)
        if (pieces[p].interior >= 1 && pieces[p].area >= 0.04 * total)
            out.push_back(p);
    return out;
}

int Area(const LayerPieces& layers, int z)
{
    int total = 0;
    for (const LayerPiece& piece : layers.Pieces(z))
        total += piece.area;
    return total;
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
        std::vector<int> pieces = Solid(layers, z);
        if (pieces.size() < 2)
            continue;
        const auto& all = layers.Pieces(z);
        std::sort(pieces.begin(), pieces.end(), [&](int a, int b) { return all[a].area > all[b].area; });
        const LayerPiece& a = all[pieces[0]];
        const LayerPiece& b = all[pieces[1]];
        if (a.area > 4 * b.area || a.area + b.area < 0.75 * Area(layers, z))
            continue;
        ++split;
        // From the piece with the lower x (or y) to the other.
        const double dx = b.cx - a.cx, dy = b.cy - a.cy;
        const double flip = (std::abs(dx) > std::abs(dy) ? dx : dy) < 0 ? -1 : 1;
        score.legDx += flip * dx;
        score.legDy += flip * dy;
    }
    score.legs = looked ? double(split) / looked : 0.0;

    double best = 1e300;
    for (int z = at(0.08); dir * (at(0.35) - z) >= 0; z += dir) {
        const int area = Area(layers, z);
        if (area == 0)
            continue;
        int above = 0, below = 0;
        for (int u = z + dir; dir * (top - u) >= 0; u += dir)
            above = std::max(above, Area(layers, u));
        for (int u = z - dir, k = 0; k < span / 4 && dir * (u - floor) >= 0; u -= dir, ++k)
            below = std::max(below, Area(layers, u));
        if (above > 0 && below > 0)
            best = std::min(best, double(area) / std::min(above, below));
    }
    score.neck = best < 0.6 ? (0.6 - best) / 0.6 : 0.0;
    return score;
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
    const double extent[3] = {high.x - low.x, high.y - low.y, high.z - low.z};
    const double longest = std::max({extent[0], extent[1], extent[2]});
    // A body is long along its up axis; only arms stretched out make it as
    // wide. Sheets (wings, capes) and thin things held out (staffs, spears)
    // do not count towards its size.
    double body[3] = {};
    {
        const VoxelSolid grid = VoxelSolid::Build(soup, longest / kLayers);
        const std::vector<std::int32_t> depth = SquaredDepths(grid);
        int lowCell[3] = {grid.nx, grid.ny, grid.nz}, highCell[3] = {-1, -1, -1};
        for (int z = 0; z < grid.nz; ++z)
            for (int y = 0; y < grid.ny; ++y)
                for (int x = 0; x < grid.nx; ++x)
                    if (depth[grid.Index(x, y, z)] >= 2) {
                        const int c[3] = {x, y, z};
                        for (int a = 0; a < 3; ++a) {
                            lowCell[a] = std::min(lowCell[a], c[a]);
                            highCell[a] = std::max(highCell[a], c[a]);
                        }
                    }
        for (int a = 0; a < 3; ++a)
            body[a] = highCell[a] >= lowCell[a] ? highCell[a] - lowCell[a] + 1 : 0;
    }
    const double bodyLongest = std::max({body[0], body[1], body[2]});
    if (bodyLongest < 8) {
        result.reason = "the model is too flat or too thin to hold a body";
        return result;
    }
    double best = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (body[axis] < kLongAxis * bodyLongest)
            continue;
        // Turn the soup so that this axis runs along z.
        const int other = (axis + 1) % 3;
        const AxisTurn turn = AxisTurn::Mapping(axis, 1, 2, 1, other, 1, 0, 1, 1);
        TriangleSoup turned = soup;
        for (Vec3d& p : turned.points)
            p = turn.Apply(p);
        const VoxelSolid grid = VoxelSolid::Build(turned, extent[axis] / kLayers).Core();
        const LayerPieces layers(grid);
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
            const double total = 2.0 * s.legs + s.neck + 0.5 * body[axis] / bodyLongest;
            if (total <= best)
                continue;
            best = total;
            result.found = true;
            result.axis = axis;
            result.sign = sign;
            result.legsSeen = s.legs >= 0.3;
            result.neckSeen = s.neck > 0;
            // The legs stand apart from left to right; without legs the body
            // is wider across than it is deep.
            const int alongX = turn.from[0], alongY = turn.from[1];
            if (result.legsSeen)
                result.lateralAxis = std::abs(s.legDx) > std::abs(s.legDy) ? alongX : alongY;
            else
                result.lateralAxis = body[alongX] > body[alongY] ? alongX : alongY;
        }
    }
    if (!result.found)
        result.reason = "the model is too flat to hold a body";
    return result;
}
