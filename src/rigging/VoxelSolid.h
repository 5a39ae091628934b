#pragma once
// A mesh as solid voxels: every voxel the surface passes through and every
// voxel it encloses. Models are rarely watertight and often made of pieces
// with small gaps between them, so gaps and holes narrower than two voxels
// are closed (a morphological closing), and what a horizontal cut shows
// enclosed is filled even where the surface leaks elsewhere.

#include <array>
#include <cstdint>
#include <vector>

#include "kit/Vector3.h"
#include "rigging/TriangleSoup.h"

class VoxelSolid {
public:
    // Cubic voxels of edge `size` over the soup's bounds with a margin of
    // empty voxels all round. No axis gets more than kMaxCells voxels: the
    // size grows instead.
    static constexpr int kMaxCells = 384;
    // Nor more than this many voxels in all, which keeps every pass over them
    // quick: the size grows for bulky models.
    static constexpr double kMaxTotalCells = 350000;
    static VoxelSolid Build(const TriangleSoup& soup, double size);

    int nx = 0, ny = 0, nz = 0;
    double size = 1.0;
    Vec3d origin;  // the low corner of voxel (0, 0, 0)
    std::vector<std::uint8_t> cells;  // 1: solid; x fastest, then y, then z

    int Index(int x, int y, int z) const { return x + nx * (y + ny * z); }
    // The x, y and z of the voxel at an index.
    std::array<int, 3> Coordinates(int i) const { return {i % nx, (i / nx) % ny, i / (nx * ny)}; }
    bool Inside(int x, int y, int z) const { return x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz; }
    bool Solid(int x, int y, int z) const { return Inside(x, y, z) && cells[Index(x, y, z)] != 0; }
    Vec3d Centre(int x, int y, int z) const
    {
        return origin + Vec3d((x + 0.5) * size, (y + 0.5) * size, (z + 0.5) * size);
    }
    // The voxel coordinate along one axis that holds the value.
    int CellX(double x) const { return static_cast<int>((x - origin.x) / size); }
    int CellY(double y) const { return static_cast<int>((y - origin.y) / size); }
    int CellZ(double z) const { return static_cast<int>((z - origin.z) / size); }
    int SolidCount() const;
    // The solid without its outermost voxels (every voxel with a face
    // neighbour outside): the thick part of the body, on which sheets
    // (wings, capes, blades) and thin things (staffs, fingers) vanish and
    // limbs that merely touch come apart.
    VoxelSolid Core() const;
    // The volumes (in voxels) of the solid's separate pieces, largest first.
    std::vector<int> PieceVolumes() const;
};
