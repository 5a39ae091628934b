#pragma once
// Horizontal cross-sections of a voxel solid: in every layer of voxels, the
// connected pieces (legs, torso, arms, head as a cut shows them), with their
// areas, centres and extents, and which cells each holds.

#include <vector>

#include "rigging/VoxelSolid.h"

struct LayerPiece {
    int area = 0;           // cells
    int interior = 0;       // cells whose four neighbours in the layer are solid: 0 for a cut through a sheet
    double cx = 0, cy = 0;  // mean cell coordinates
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    int firstCell = 0;      // its cells are cells()[firstCell, firstCell + area)
};

class LayerPieces {
public:
    explicit LayerPieces(const VoxelSolid& grid);

    int LayerCount() const { return static_cast<int>(layers_.size()); }
    const std::vector<LayerPiece>& Pieces(int z) const { return layers_[z]; }
    // All the cells of layer z.
    int Area(int z) const { return areas_[z]; }
    // Whether piece p of layer z is more than a cut through a sheet or a
    // speck: it has an interior and a fair share of the layer's area.
    bool Significant(int z, int p) const;
    // Cell indices within the layer (x + nx * y), grouped by piece.
    const std::vector<int>& Cells(int z) const { return cells_[z]; }
    // The piece of layer z that holds (x, y), or -1.
    int PieceAt(int x, int y, int z) const;
    // How many cells of piece p of layer z lie in each piece of layer z2.
    std::vector<int> Overlaps(int z, int p, int z2) const;

private:
    int nx_ = 0, ny_ = 0;
    std::vector<std::vector<LayerPiece>> layers_;
    std::vector<std::vector<int>> cells_;
    std::vector<int> areas_;
    std::vector<std::vector<int>> labels_;  // per layer, per cell: piece or -1
};
