/*
 * Finds a body's landmarks in a voxel solid by walking its layers of connected pieces. Run drives
 * it: it takes the solid's vertical extent and middle, then looks for two legs below. If they
 * show, the trunk is followed up from the crotch; if not, the trunk is followed from mid-height,
 * the crotch is set from the height, and the part below is halved into legs. Neck, head and chest
 * are then read from the trunk's areas and widths. The steps pass results through members, so
 * their order matters: the neck search needs a trunk, Height() needs headTop, and the chest needs
 * the neck.
 */
#include "rigging/BodyScan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a layer that has no centre. NaN compares unequal even to itself, so readers test it with
// std::isnan, and testing the x value is enough because x and y are set together.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Where a body's crotch is, as a share of its height.
constexpr double kCrotchHeight = 0.5;
// A piece this much wider than the two legs below it, or this much larger,
// is a skirt's hem (hips are only a little larger than two thighs).
constexpr double kHemFlare = 1.3;
constexpr double kHemArea = 2.0;
// A layer where the trunk is this much wider than the chest has an arm (or
// something held) joined to it.
constexpr double kArmsJoinedWidth = 1.15;

// Halves round away from zero. Callers that turn a centre into a cell index subtract 0.5 first:
// centre 12.5 gives cell 12.
int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Both arguments are kept as references, so they must outlive the scan. The pieces must come from
// the same solid, since cell indices from one are used to address the other.
BodyScan::BodyScan(const VoxelSolid& solid, const LayerPieces& pieces) : grid(solid), layers(pieces) {}

// The reason is written only when the result is false. Members filled before a failure keep their
// values, so landmarks count only after true.
bool BodyScan::Run(std::string& reason)
{
    floor = -1;
    for (int z = 0; z < layers.LayerCount(); ++z) {
        if (!layers.Pieces(z).empty()) {
            if (floor < 0)
                floor = z;
            top = z;
        }
    }
    if (floor < 0) {
        reason = "the model encloses no volume";
        return false;
    }
    // Number of layers from floor to top, both included. Anything raised above the head counts
    // here, unlike in Height(), which ends at headTop.
    const double all = top + 1 - floor;
    if (all < 12) {
        reason = "the model is too flat to hold a body";
        return false;
    }
    // The middle is the area-weighted mean of y over the layers from 10% to 60% of the extent:
    // with 100 layers from floor 0, layers 10 to 60. Piece centres are mean cell indices, so 0.5
    // moves them to cell centres.
    double sum = 0, weight = 0;
    for (int z = floor + Round(0.1 * all); z <= floor + Round(0.6 * all); ++z) {
        for (const LayerPiece& piece : layers.Pieces(z)) {
            sum += (piece.cy + 0.5) * piece.area;
            weight += piece.area;
        }
    }
    midY = weight > 0 ? sum / weight : grid.ny / 2.0;
    legCells.assign(grid.cells.size(), 0);
    headCells.assign(grid.cells.size(), 0);

    // Needs midY to tell left from right, and legCells already sized, because a successful search
    // marks the legs' cells at once.
    legsSplit = FindLegs();
    if (legsSplit) {
        // The trunk starts in the crotch layer, in the piece the legs run into.
        int best = -1, bestOverlap = 0;
        for (int leg : legTopPieces_) {
            const std::vector<int> overlaps = layers.Overlaps(crotch - 1, leg, crotch);
            for (int q = 0; q < static_cast<int>(overlaps.size()); ++q) {
                if (overlaps[q] > bestOverlap) {
                    bestOverlap = overlaps[q];
                    best = q;
                }
            }
        }
        // Fails when neither leg overlaps a piece of the crotch layer, or when the trunk followed
        // from there is too short.
        if (best < 0 || !TrackTrunk(crotch, best)) {
            reason = "no trunk above the legs";
            return false;
        }
        FindNeckAndHead();
        // Legs that run into something much wider than both together end
        // at a skirt's or a robe's hem: the crotch is higher, where a
        // body's usually is.
        const LayerPiece& legL = layers.Pieces(crotch - 1)[legTopPieces_[0]];
        const LayerPiece& legR = layers.Pieces(crotch - 1)[legTopPieces_[1]];
        const LayerPiece& above = layers.Pieces(crotch)[best];
        const int legsWide = std::max(legL.maxY, legR.maxY) - std::min(legL.minY, legR.minY) + 1;
        // With legs spanning 10 cells together, a piece above them wider than 13 is taken for a
        // hem. With leg areas of 30 each, so is a piece of more than 120 cells.
        if (above.maxY - above.minY + 1 > kHemFlare * legsWide || above.area > kHemArea * (legL.area + legR.area)) {
            legsHidden = true;
            // Uses Height(), so the head must have been found by now. The estimate can only raise
            // the crotch; trunkStart stays at the hem, so the trunk's layers may then begin below
            // the crotch.
            const int hidden = floor + Round(kCrotchHeight * Height());
            if (hidden > crotch) {
                // Keeps one entry per layer from floor to crotch - 1. The added layers hold NaN,
                // and LegCentre answers for them from the nearest layer that has a centre.
                legCentres.resize(hidden - floor, {{{kNaN, kNaN}, {kNaN, kNaN}}});
                crotch = hidden;
            }
        }
    } else {
        // No legs apart: follow the trunk up from the middle of the model,
        // then take the crotch where a body's usually is and halve what is
        // below it.
        const int middle = floor + Round(0.5 * all);
        int best = -1;
        double bestScore = -1;
        for (int p = 0; p < static_cast<int>(layers.Pieces(middle).size()); ++p) {
            const LayerPiece& piece = layers.Pieces(middle)[p];
            const bool across = piece.minY <= midY && piece.maxY + 1 >= midY;
            // A piece over the body's middle counts four times its area, so a trunk of 30 cells
            // (120) beats something of 100 cells held at the side.
            const double score = piece.area * (across ? 4.0 : 1.0);
            if (layers.Significant(middle, p) && score > bestScore) {
                bestScore = score;
                best = p;
            }
        }
        if (best < 0 || !TrackTrunk(middle, best)) {
            reason = "no trunk in the middle of the model";
            return false;
        }
        // This first pass is needed for headTop, on which the crotch height below depends. The
        // crotch is kept at least two layers above the floor, which leaves room for legs, and no
        // higher than the layer the trunk was followed from.
        FindNeckAndHead();
        crotch = std::clamp(floor + Round(kCrotchHeight * Height()), floor + 2, middle);
        // The trunk from the crotch, so that the hips and the lower back
        // have a centre line: from the piece under the trunk's centre, or
        // else the largest piece of the crotch layer.
        int crotchPiece = layers.PieceAt(Round(trunkCentres_.front()[0] - 0.5), Round(midY - 0.5), crotch);
        if (crotchPiece < 0 || layers.Pieces(crotch)[crotchPiece].area < 4) {
            for (int p = 0; p < static_cast<int>(layers.Pieces(crotch).size()); ++p) {
                if (layers.Significant(crotch, p)) {
                    crotchPiece = p;
                    break;
                }
            }
        }
        // TrackTrunk overwrites the trunk members even when it fails, so the first trunk is saved.
        // It is put back if the lower start finds no trunk or ends below the top already reached,
        // as when it follows another branch.
        const std::vector<int> upper = trunkPiece;
        const auto upperCentres = trunkCentres_;
        const int upperStart = trunkStart, upperTop = trunkTop;
        if (crotchPiece < 0 || !TrackTrunk(crotch, crotchPiece) || trunkTop < upperTop) {
            trunkPiece = upper;
            trunkCentres_ = upperCentres;
            trunkStart = upperStart;
            trunkTop = upperTop;
        }
        // The trunk's start may have moved, and the neck search takes its ranges from it, so neck
        // and head are found again. HalveLowerBody comes after, as it starts from the trunk's
        // lowest piece.
        FindNeckAndHead();
        HalveLowerBody();
    }
    // Checked again because the head's top may lie well below the highest solid layer, for
    // instance under a tall thin spike.
    if (Height() < 12) {
        reason = "the model is too flat to hold a body";
        return false;
    }
    // Comes last: it blanks trunk centres in wide layers, while the steps above still read the
    // first one as a number.
    MeasureChest();
    return true;
}

// Picks the largest significant piece on either side of midY in each low layer, joins layers that
// have such a pair into runs, and takes the longest run that starts low enough. On success it sets
// crotch, legTopPieces_ and the legs' centres and cells; on failure these stay untouched.
bool BodyScan::FindLegs()
{
    const double all = top + 1 - floor;
    const int limit = std::min(top, floor + Round(0.62 * all));
    struct Split {
        int left = -1, right = -1;
    };
    std::vector<Split> split(limit + 1 - floor);
    for (int z = floor; z <= limit; ++z) {
        Split& s = split[z - floor];
        const std::vector<LayerPiece>& pieces = layers.Pieces(z);
        for (int p = 0; p < static_cast<int>(pieces.size()); ++p) {
            if (!layers.Significant(z, p))
                continue;
            // A reference to the slot for the piece's side, so the lines below update left or
            // right directly. Left is the larger y.
            int& side = pieces[p].cy + 0.5 > midY ? s.left : s.right;
            if (side < 0 || pieces[p].area > pieces[side].area)
                side = p;
        }
        if (s.left >= 0 && s.right >= 0) {
            // Legs stand side by side: of similar size, and apart from left
            // to right (not one in front of the other).
            const LayerPiece& l = pieces[s.left];
            const LayerPiece& r = pieces[s.right];
            // Shared columns from left to right, zero or negative when the pieces stand apart.
            // With the narrower piece 7 wide, an overlap of 3 is accepted and 4 is not. Areas of
            // 40 and 9 also fail, as 40 is more than four times 9.
            const int overlap = std::min(l.maxY, r.maxY) - std::max(l.minY, r.minY) + 1;
            const int narrower = std::min(l.maxY - l.minY, r.maxY - r.minY) + 1;
            if (std::max(l.area, r.area) > 4 * std::min(l.area, r.area) || overlap > narrower / 2)
                s = Split{};
        }
    }
    auto valid = [&](int z) {
        return z >= floor && z <= limit && split[z - floor].left >= 0 && split[z - floor].right >= 0;
    };
    // Runs of layers with the legs apart; a single layer without bridges.
    int bestStart = -1, bestEnd = -1;
    for (int z = floor; z <= limit;) {
        if (!valid(z)) {
            ++z;
            continue;
        }
        int end = z;
        // With pairs in layers 5, 6 and 8 the run goes on to 8; two layers without a pair end it.
        // The end always lands on a layer with a pair, so the pieces read from bestEnd below
        // exist.
        while (valid(end + 1) || (valid(end + 2) && end + 2 <= limit))
            end += valid(end + 1) ? 1 : 2;
        // Of 100 layers, a run must start within the lowest 35 or so and hold at least 8. Small
        // solids need 3 layers, so that a chance pair does not pass for legs.
        const bool low = z <= floor + 0.35 * all;
        const bool longEnough = end + 1 - z >= std::max(3.0, 0.08 * all);
        if (low && longEnough && end - z > bestEnd - bestStart) {
            bestStart = z;
            bestEnd = end;
        }
        z = end + 1;
    }
    if (bestStart < 0)
        return false;
    // Legs meet at the crotch; pieces that stay far apart up to where they
    // join the body are arms (a bust) or two figures.
    const Split& last = split[bestEnd - floor];
    const LayerPiece& left = layers.Pieces(bestEnd)[last.left];
    const LayerPiece& right = layers.Pieces(bestEnd)[last.right];
    // Empty columns between the two pieces: a left piece from y 20 and a right one up to y 15
    // leave 4. With 100 layers, up to 6 are allowed.
    const int gap = std::max(left.minY - right.maxY, right.minY - left.maxY) - 1;
    if (gap > std::max(3.0, 0.06 * all))
        return false;
    crotch = bestEnd + 1;
    // These are piece indices within layer crotch - 1 and mean nothing in another layer. Run reads
    // them there even after it has raised the crotch, as the trunk and hem are worked out first.
    legTopPieces_ = {last.left, last.right};
    legCentres.assign(crotch - floor, {{{kNaN, kNaN}, {kNaN, kNaN}}});
    TrackLegsDown(bestEnd, {{{last.left}, {last.right}}},
                  {{{left.cx + 0.5, left.cy + 0.5}, {right.cx + 0.5, right.cy + 0.5}}},
                  {(left.maxY - left.minY + 1) / 2.0, (right.maxY - right.minY + 1) / 2.0});
    return true;
}

// Each step down takes the pieces that overlap the leg's pieces one layer up, then keeps the cells
// within a left-to-right window around the leg's last centre. The window is not applied along x,
// so a foot may reach forward freely. Kept cells are marked in legCells and averaged into
// legCentres.
void BodyScan::TrackLegsDown(int startLayer, const std::array<std::vector<int>, 2>& startPieces,
                             std::array<std::array<double, 2>, 2> centre, std::array<double, 2> halfWidth)
{
    std::array<std::vector<int>, 2> current = startPieces;
    for (int z = startLayer; z >= floor; --z) {
        if (z < startLayer) {
            for (int side = 0; side < 2; ++side) {
                std::vector<int> next;
                for (int q : current[side]) {
                    const std::vector<int> overlaps = layers.Overlaps(z + 1, q, z);
                    for (int p = 0; p < static_cast<int>(overlaps.size()); ++p)
                        if (overlaps[p] > 0 && !Contains(next, p))
                            next.push_back(p);
                }
                // If no piece lies there either, the list stays empty and the next layer down
                // tries again from the same centre.
                if (next.empty()) {
                    // A gap in the leg: the piece under its last centre.
                    const int p = layers.PieceAt(Round(centre[side][0] - 0.5), Round(centre[side][1] - 0.5), z);
                    if (p >= 0)
                        next.push_back(p);
                }
                current[side] = next;
            }
        }
        // Where both legs run into one piece (knees or feet together, a
        // skirt), each cell goes to the leg whose centre was nearer.
        std::vector<int> shared;
        for (int p : current[0])
            if (Contains(current[1], p))
                shared.push_back(p);
        // Both legs are measured against the centres of the layer above. Without this copy the
        // right leg would be compared with a left centre already moved in this layer.
        const auto previous = centre;
        for (int side = 0; side < 2; ++side) {
            // A leg of half-width 5 looks 8 cells to either side of its last centre. The minimum
            // of 2 keeps a very thin leg from losing its own cells when it leans.
            const double window = std::max(1.6 * halfWidth[side], 2.0);
            double sx = 0, sy = 0, low = 1e300, high = -1e300;
            int count = 0;
            for (int p : current[side]) {
                const LayerPiece& piece = layers.Pieces(z)[p];
                const bool halved = Contains(shared, p);
                for (int k = 0; k < piece.area; ++k) {
                    const int cell = layers.Cells(z)[piece.firstCell + k];
                    const double x = cell % grid.nx + 0.5, y = cell / grid.nx + 0.5;
                    if (std::abs(y - previous[side][1]) > window)
                        continue;
                    if (halved) {
                        const double mine = std::hypot(x - previous[side][0], y - previous[side][1]);
                        const double other = std::hypot(x - previous[1 - side][0], y - previous[1 - side][1]);
                        // Ties go to the left leg, so no cell of a shared piece is counted twice.
                        // A cell outside the window of its nearer leg belongs to neither.
                        if (mine > other || (mine == other && side == 1))
                            continue;
                    }
                    sx += x;
                    sy += y;
                    low = std::min(low, y);
                    high = std::max(high, y);
                    ++count;
                    legCells[grid.Index(cell % grid.nx, cell / grid.nx, z)] = 1;
                }
            }
            // The layer keeps its NaN, and centre and half-width stay as last seen, ready for the
            // leg to show again further down.
            if (count == 0)
                continue;
            legCentres[z - floor][side] = {sx / count, sy / count};
            centre[side] = {sx / count, sy / count};
            // The half-width may grow by at most 30% a layer, from 5 to 6.5, so the window does
            // not jump out to a hand or a robe beside the leg. The lower bound of 1 keeps it from
            // shrinking to nothing.
            halfWidth[side] = std::clamp((high - low + 1) / 2.0, 1.0, 1.3 * halfWidth[side]);
        }
    }
}

// Gives both legs the same starting pieces, which makes them shared in TrackLegsDown, where cells
// go to the nearer centre. If nothing lies under the trunk, the centres stay NaN and LegCentre
// uses its fallback.
void BodyScan::HalveLowerBody()
{
    legCentres.assign(crotch - floor, {{{kNaN, kNaN}, {kNaN, kNaN}}});
    const int start = crotch - 1;
    std::vector<int> pieces;
    const int above = trunkPiece.empty() ? -1 : trunkPiece.front();
    if (above >= 0) {
        // The trunk may start higher than the crotch if the first trunk was put back. The overlap
        // is taken straight down through the layers, so the two need not be neighbours.
        const std::vector<int> overlaps = layers.Overlaps(trunkStart, above, start);
        for (int p = 0; p < static_cast<int>(overlaps.size()); ++p)
            if (overlaps[p] > 0)
                pieces.push_back(p);
    }
    if (pieces.empty())
        return;
    double low = 1e300, high = -1e300, sx = 0;
    int area = 0;
    for (int p : pieces) {
        const LayerPiece& piece = layers.Pieces(start)[p];
        low = std::min<double>(low, piece.minY);
        high = std::max<double>(high, piece.maxY + 1);
        sx += (piece.cx + 0.5) * piece.area;
        area += piece.area;
    }
    // The starting centres sit a quarter of the width from the middle: pieces spanning y 10 to 30
    // with midY 20 give centres 25 and 15, both with half-width 5.
    const double quarter = std::max((high - low) / 4.0, 1.0);
    const double x = sx / area;
    TrackLegsDown(start, {pieces, pieces}, {{{x, midY + quarter}, {x, midY - quarter}}}, {quarter, quarter});
}

// Climbs from the given piece to the best overlapping piece above until nothing follows, and
// rewrites all the trunk members. False means the trunk covers less than a fifth of the solid's
// layers; the members are overwritten all the same.
bool BodyScan::TrackTrunk(int startLayer, int startPiece)
{
    trunkStart = startLayer;
    trunkPiece.assign(1, startPiece);
    int z = startLayer, p = startPiece;
    for (;;) {
        int found = -1, foundLayer = -1;
        // The nearest layer with an overlap wins, and up to two layers without one are stepped
        // over, so a small break does not end the trunk.
        for (int gap = 1; gap <= 3 && z + gap <= top && found < 0; ++gap) {
            const int z2 = z + gap;
            const std::vector<int> overlaps = layers.Overlaps(z, p, z2);
            // Where the trunk forks (head and raised arms), follow the
            // branch over the body's middle.
            double best = 0;
            for (int q = 0; q < static_cast<int>(overlaps.size()); ++q) {
                if (overlaps[q] == 0)
                    continue;
                const LayerPiece& piece = layers.Pieces(z2)[q];
                const bool middle = piece.minY <= midY && piece.maxY + 1 >= midY;
                // A branch over the middle that shares 10 cells scores 80 and beats a raised arm
                // that shares 70.
                const double score = overlaps[q] * (middle ? 8.0 : 1.0);
                if (score > best) {
                    best = score;
                    found = q;
                    foundLayer = z2;
                }
            }
        }
        if (found < 0)
            break;
        // Skipped layers get -1, so that trunkPiece can still be indexed by z - trunkStart.
        for (int skipped = z + 1; skipped < foundLayer; ++skipped)
            trunkPiece.push_back(-1);
        trunkPiece.push_back(found);
        z = foundLayer;
        p = found;
    }
    trunkTop = z;
    trunkCentres_.assign(trunkPiece.size(), {kNaN, kNaN});
    for (std::size_t i = 0; i < trunkPiece.size(); ++i) {
        if (trunkPiece[i] < 0)
            continue;
        const LayerPiece& piece = layers.Pieces(trunkStart + static_cast<int>(i))[trunkPiece[i]];
        trunkCentres_[i] = {piece.cx + 0.5, piece.cy + 0.5};
    }
    return trunkTop - trunkStart >= 0.2 * (top + 1 - floor);
}

// Null outside the trunk and in the layers it stepped over. The pointer leads into the pieces held
// by layers and is not owned by the caller.
const LayerPiece* BodyScan::TrunkPieceAt(int z) const
{
    if (z < trunkStart || z > trunkTop)
        return nullptr;
    const int p = trunkPiece[z - trunkStart];
    return p < 0 ? nullptr : &layers.Pieces(z)[p];
}

// Looks for the neck by area in the upper half of the trunk, in two tries, and falls back to fixed
// shares of the height. It then sets headWidest and headTop and marks the head's cells. It can be
// repeated after the trunk changes.
void BodyScan::FindNeckAndHead()
{
    auto area = [&](int z) {
        const LayerPiece* piece = TrunkPieceAt(z);
        return piece ? piece->area : 0;
    };
    const int span = trunkTop - trunkStart;
    const int chest = trunkStart + Round(0.4 * span);
    // For each layer, the largest area above it (to the top) and below it
    // (down to the chest).
    std::vector<int> above(span + 2, 0), below(span + 2, 0);
    // Running maxima from the top down and from the chest up, both leaving out layer z itself.
    // They save a scan of the trunk for each candidate layer.
    for (int z = trunkTop - 1; z >= trunkStart; --z)
        above[z - trunkStart] = std::max(above[z + 1 - trunkStart], area(z + 1));
    for (int z = chest + 1; z <= trunkTop; ++z)
        below[z - trunkStart] = std::max(below[z - 1 - trunkStart], area(z - 1));
    auto maxAbove = [&](int z) { return above[z - trunkStart]; };
    auto maxBelow = [&](int z) { return below[z - trunkStart]; };

    double bestRatio = 1e300;
    int best = -1;
    for (int z = trunkStart + Round(0.5 * span); z <= trunkTop - 2; ++z) {
        if (area(z) == 0 || maxAbove(z) < 4 || maxBelow(z) == 0)
            continue;
        // The smaller neighbour decides: a neck of 20 cells between shoulders of 120 and a head of
        // 50 gives 20 / 50 = 0.4, below the 0.6 needed. Equal ratios keep the lower layer.
        const double ratio = double(area(z)) / std::min(maxAbove(z), maxBelow(z));
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = z;
        }
    }
    neckFound = best >= 0 && bestRatio < 0.6;
    if (!neckFound) {
        // No narrowing with a wider head above it: a head no wider than its
        // neck still sits on shoulders much wider than both.
        for (int z = trunkStart + Round(0.5 * span); z <= trunkTop - 2 && !neckFound; ++z) {
            // With shoulders of 120, a neck of 40 under a head of 50 fails the first test at 0.8,
            // but passes here: 40 is under 54 and 50 under 72. The neck is then the slimmest layer
            // from here up to the widest one above.
            if (area(z) > 0 && area(z) < 0.45 * maxBelow(z) && maxAbove(z) < 0.6 * maxBelow(z) && maxAbove(z) >= 4) {
                int widest = z + 1;
                for (int u = z + 1; u <= trunkTop; ++u)
                    if (area(u) > area(widest))
                        widest = u;
                best = z;
                for (int u = z; u < widest; ++u)
                    if (area(u) > 0 && area(u) < area(best))
                        best = u;
                neckFound = true;
            }
        }
    }
    if (neckFound) {
        // A head is a good part of a body's height, not a cap on a block.
        int above = best;
        for (int z = best + 1; z <= trunkTop; ++z)
            if (area(z) > 0)
                above = z;
        // In a body of 100 layers, the trunk must go on for at least 6 layers above the neck;
        // otherwise the estimate below is used.
        if (above - best < 0.06 * (trunkTop + 1 - floor))
            neckFound = false;
    }
    if (neckFound) {
        neck = best;
        int widest = 0;
        headWidest = neck + 1;
        for (int z = neck + 1; z <= trunkTop; ++z) {
            if (area(z) > widest) {
                widest = area(z);
                headWidest = z;
            }
        }
        // The highest layer with at least 15% of the widest area: for a head of 60 cells, the last
        // with 9 or more. A slimmer layer in between does not end the search.
        headTop = headWidest;
        for (int z = headWidest; z <= trunkTop; ++z)
            if (area(z) >= 0.15 * widest)
                headTop = z;
    } else {
        // With the top at layer 99 and the floor at 0, the neck is put at 86 and the widest part
        // of the head at 93.
        headTop = trunkTop;
        neck = headTop - Round(0.13 * (headTop + 1 - floor));
        headWidest = headTop - Round(0.06 * (headTop + 1 - floor));
    }
    // Cleared first, since Run can get here twice with different necks. Marking goes on to
    // trunkTop, so a horn above headTop is still part of the head's cells.
    std::fill(headCells.begin(), headCells.end(), 0);
    for (int z = std::max(neck, trunkStart); z <= trunkTop; ++z) {
        const LayerPiece* piece = TrunkPieceAt(z);
        if (!piece)
            continue;
        for (int k = 0; k < piece->area; ++k) {
            const int cell = layers.Cells(z)[piece->firstCell + k];
            headCells[grid.Index(cell % grid.nx, cell / grid.nx, z)] = 1;
        }
    }
}

// Takes the narrowest layer between 30% and 75% of the way from the trunk's start to the neck:
// from 50 to 90, layers 62 to 80. Layers without a piece have width 0 and are passed over; if no
// width is found, 8% of the height stands in.
void BodyScan::MeasureChest()
{
    const int from = trunkStart + Round(0.3 * (neck - trunkStart));
    const int to = trunkStart + Round(0.75 * (neck - trunkStart));
    auto halfWidth = [&](int z) {
        const LayerPiece* piece = TrunkPieceAt(z);
        return piece ? (piece->maxY - piece->minY + 1) / 2.0 : 0.0;
    };
    chestHalfWidth = 0;
    for (int z = from; z <= to; ++z) {
        const double w = halfWidth(z);
        if (w > 0 && (chestHalfWidth == 0 || w < chestHalfWidth))
            chestHalfWidth = w;
    }
    if (chestHalfWidth == 0)
        chestHalfWidth = std::max(1.0, 0.08 * Height());
    shoulderLine = to;
    // Going down from the neck, the first layer with 90% of the chest's half-width is the shoulder
    // line. If none is reached, it stays at the upper end of the measured range.
    for (int z = neck; z > to; --z) {
        if (halfWidth(z) >= 0.9 * chestHalfWidth) {
            shoulderLine = z;
            break;
        }
    }
    // Layers where arms join the trunk do not show its centre.
    for (int z = trunkStart; z <= trunkTop; ++z)
        if (halfWidth(z) > kArmsJoinedWidth * chestHalfWidth && z > from)
            trunkCentres_[z - trunkStart] = {kNaN, kNaN};
}

// Needs a trunk already followed. Layers beyond its ends are answered from the end layer, and with
// centres on one side only, the nearest is used unchanged.
std::array<double, 2> BodyScan::TrunkCentre(int z) const
{
    const int last = static_cast<int>(trunkCentres_.size()) - 1;
    const int i = std::clamp(z - trunkStart, 0, last);
    int below = i, above = i;
    while (below >= 0 && std::isnan(trunkCentres_[below][0]))
        --below;
    while (above <= last && std::isnan(trunkCentres_[above][0]))
        ++above;
    if (below < 0 && above > last)
        return {grid.nx / 2.0, midY};
    if (below < 0)
        return trunkCentres_[above];
    if (above > last || above == below)
        return trunkCentres_[below];
    // Between y 20 in layer 60 and y 24 in layer 64, layer 61 has t = 0.25 and y 21.
    const double t = double(i - below) / (above - below);
    return {trunkCentres_[below][0] + t * (trunkCentres_[above][0] - trunkCentres_[below][0]),
            trunkCentres_[below][1] + t * (trunkCentres_[above][1] - trunkCentres_[below][1])};
}

// Searches outwards from the clamped layer, the lower one first at equal distance: from index 5 it
// tries 4, 6, 3, 7. A leg with no centre at all is put one cell to its own side of the middle, so
// left and right stay distinct.
std::array<double, 2> BodyScan::LegCentre(int side, int z) const
{
    const int last = static_cast<int>(legCentres.size()) - 1;
    if (last < 0)
        return {grid.nx / 2.0, midY};
    const int i = std::clamp(z - floor, 0, last);
    for (int d = 0; d <= last; ++d) {
        for (int j : {i - d, i + d}) {
            if (j >= 0 && j <= last && !std::isnan(legCentres[j][side][0]))
                return legCentres[j][side];
        }
    }
    return {grid.nx / 2.0, midY + (side == 0 ? 1.0 : -1.0)};
}
