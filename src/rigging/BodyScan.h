#pragma once
// Landmarks of an upright character read from its horizontal cross-sections.
// The solid is in pose axes: x forward, y to the character's left, z up.
// Everything here is in cell coordinates of the grid (a cell's centre is at
// its index + 0.5); a side is 0 for the left (+y), 1 for the right.
//
// - Legs: the layers where two pieces stand side by side, from the feet up
//   to the crotch; each leg's centre layer by layer, a hand that touches a
//   thigh kept out by a window around the leg.
// - Trunk: the piece above the crotch followed upwards to its top; the neck
//   is the deepest narrowing between shoulders and head, the head's top the
//   last layer of the head that still has a fair share of its area (so a
//   horn or a spike of hair does not count).
// - Chest: the narrowest half-width of the trunk below the shoulders, where
//   arms rarely touch it; the shoulder line where the trunk widens to it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rigging/LayerPieces.h"
#include "rigging/VoxelSolid.h"

class BodyScan {
public:
    BodyScan(const VoxelSolid& grid, const LayerPieces& layers);

    // Runs the scan; false with a reason when the solid shows no body.
    bool Run(std::string& reason);

    const VoxelSolid& grid;
    const LayerPieces& layers;

    int floor = 0;   // lowest solid layer
    int top = 0;     // highest solid layer
    double midY = 0; // the body's middle, left to right

    // Legs.
    bool legsSplit = false;  // two legs seen apart; otherwise halves of the lower body
    bool legsHidden = false;  // the legs run into a skirt or robe: the crotch is estimated
    int crotch = 0;          // the first layer above the legs
    // Per layer from the floor to crotch - 1, each leg's centre (x, y), or
    // NaN where the leg shows no cell.
    std::vector<std::array<std::array<double, 2>, 2>> legCentres;
    std::vector<std::uint8_t> legCells;  // per grid cell: part of a leg

    // Trunk.
    int trunkStart = 0, trunkTop = 0;
    std::vector<int> trunkPiece;  // per layer from trunkStart to trunkTop
    bool neckFound = false;
    int neck = 0;
    int headTop = 0;
    int headWidest = 0;  // the layer where the head is widest
    std::vector<std::uint8_t> headCells;  // per grid cell: part of the neck or head

    // Chest.
    double chestHalfWidth = 0;
    int shoulderLine = 0;  // the highest layer below the neck as wide as the chest

    // The body's height in cells, from the floor to the top of the head.
    double Height() const { return headTop + 1 - floor; }
    // The centre (x, y) of the trunk's piece in layer z, and its half-width
    // left to right; the trunk's centre line is taken between the centres
    // of the layers nearest to z where the trunk is no wider than its chest,
    // so arms that join it do not pull it aside.
    std::array<double, 2> TrunkCentre(int z) const;
    const LayerPiece* TrunkPieceAt(int z) const;
    // Centre of leg `side` in layer z (clamped to the legs' layers).
    std::array<double, 2> LegCentre(int side, int z) const;

private:
    bool FindLegs();
    // Follows both legs from a layer down to the floor, starting from the
    // given pieces, centres and half-widths (left to right).
    void TrackLegsDown(int startLayer, const std::array<std::vector<int>, 2>& startPieces,
                       std::array<std::array<double, 2>, 2> centre, std::array<double, 2> halfWidth);
    void HalveLowerBody();
    bool TrackTrunk(int startLayer, int startPiece);
    void FindNeckAndHead();
    void MeasureChest();

    std::vector<std::array<double, 2>> trunkCentres_;
    std::array<int, 2> legTopPieces_{};  // the legs' pieces just below the crotch  // per trunk layer, arms left out
};
