/*
 * Splits each layer of a voxel solid into connected pieces with a flood fill. The constructor does
 * all the work and stores, per layer, the pieces, their cells and a label for each cell; the other
 * methods just read these tables. Labels lead from a cell to its piece, and firstCell with area
 * leads from a piece back to its cells.
 */
#include "rigging/LayerPieces.h"

#include <algorithm>

LayerPieces::LayerPieces(const VoxelSolid& grid)
    : nx_(grid.nx), ny_(grid.ny), layers_(grid.nz), cells_(grid.nz), areas_(grid.nz, 0), labels_(grid.nz)
{
    const int layerSize = nx_ * ny_;
    std::vector<int> stack;
    for (int z = 0; z < grid.nz; ++z) {
        const std::uint8_t* solid = grid.cells.data() + std::size_t(z) * layerSize;
        std::vector<int>& labels = labels_[z];
        labels.assign(layerSize, -1);
        std::vector<int>& cells = cells_[z];
        for (int start = 0; start < layerSize; ++start) {
            if (!solid[start] || labels[start] >= 0)
                continue;
            LayerPiece piece;
            // One fill finishes before the next starts, so a piece's cells lie in one unbroken
            // stretch of the layer's list.
            piece.firstCell = static_cast<int>(cells.size());
            piece.minX = piece.maxX = start % nx_;
            piece.minY = piece.maxY = start / nx_;
            const int label = static_cast<int>(layers_[z].size());
            labels[start] = label;
            stack.assign(1, start);
            double sx = 0, sy = 0;
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                cells.push_back(i);
                const int x = i % nx_, y = i / nx_;
                sx += x;
                sy += y;
                if (x > 0 && y > 0 && x + 1 < nx_ && y + 1 < ny_ && solid[i - 1] && solid[i + 1] && solid[i - nx_] &&
                    solid[i + nx_])
                    ++piece.interior;
                piece.minX = std::min(piece.minX, x);
                piece.maxX = std::max(piece.maxX, x);
                piece.minY = std::min(piece.minY, y);
                piece.maxY = std::max(piece.maxY, y);
                // Diagonal neighbours count as connected, so a slanting limb one cell thin stays
                // whole. Labelling a cell as it is pushed keeps it from being pushed twice.
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int u = x + dx, v = y + dy;
                        if (u < 0 || v < 0 || u >= nx_ || v >= ny_)
                            continue;
                        const int j = u + nx_ * v;
                        if (solid[j] && labels[j] < 0) {
                            labels[j] = label;
                            stack.push_back(j);
                        }
                    }
                }
            }
            piece.area = static_cast<int>(cells.size()) - piece.firstCell;
            piece.cx = sx / piece.area;
            piece.cy = sy / piece.area;
            layers_[z].push_back(piece);
            areas_[z] += piece.area;
        }
    }
}

int LayerPieces::PieceAt(int x, int y, int z) const
{
    if (z < 0 || z >= LayerCount() || x < 0 || y < 0 || x >= nx_ || y >= ny_)
        return -1;
    return labels_[z][x + nx_ * y];
}

// Layer z and piece p must exist; a z2 outside the grid gives an empty list. The layers need not
// be neighbours, as cell indices mean the same place in both.
std::vector<int> LayerPieces::Overlaps(int z, int p, int z2) const
{
    std::vector<int> counts(z2 >= 0 && z2 < LayerCount() ? layers_[z2].size() : 0, 0);
    if (counts.empty())
        return counts;
    const LayerPiece& piece = layers_[z][p];
    const std::vector<int>& other = labels_[z2];
    for (int k = 0; k < piece.area; ++k) {
        const int label = other[cells_[z][piece.firstCell + k]];
        if (label >= 0)
            ++counts[label];
    }
    return counts;
}

bool LayerPieces::Significant(int z, int p) const
{
    // A cell with its four neighbours in the piece makes an area of five at
    // least: no smaller speck counts.
    const LayerPiece& piece = layers_[z][p];
    // In a layer of 200 cells a piece needs at least 8. A strip two cells wide fails at any
    // length, as it has no interior.
    return piece.interior >= 1 && piece.area >= 0.04 * areas_[z];
}
