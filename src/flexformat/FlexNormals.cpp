#include "flexformat/FlexNormals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The squared distance from (x, y, z) to table entry i. Every search takes it
// the same way, so that whichever path looks, equal inputs give equal distances.
double SquaredDistance(double x, double y, double z, int i)
{
    const FlexVec3& n = kFlexNormals[i];
    double dx = x - n.x;
    double dy = y - n.y;
    double dz = z - n.z;
    return dx * dx + dy * dy + dz * dz;
}

// The largest squared distance whose square root may still round to the same
// distance as that of `least`; the square roots of squares further apart
// always differ.
double TieLimit(double least)
{
    return least + least * 1e-9 + std::numeric_limits<double>::denorm_min();
}

// The search that defines the result: the lowest of the candidates (in
// ascending order) whose distance (the square root of the squared distance,
// as a first search would take it) is the least, when that is below 100;
// otherwise 0. sqrt is monotonic, so only squared distances up to the tie
// limit of the least one can round to the same distance; square roots are
// taken for those.
int NearestAmong(double x, double y, double z, const std::uint8_t* candidates, int count)
{
    double squared[kFlexNormalCount];
    double least = std::numeric_limits<double>::infinity();
    for (int k = 0; k < count; ++k) {
        squared[k] = SquaredDistance(x, y, z, candidates[k]);
        least = std::min(least, squared[k]);
    }
    const double bestDistance = std::sqrt(least);
    if (!(bestDistance < 100.0))
        return 0;
    const double limit = TieLimit(least);
    for (int k = 0; k < count; ++k)
        if (squared[k] <= limit && std::sqrt(squared[k]) == bestDistance)
            return candidates[k];
    return 0;
}

const std::uint8_t* AllNormals()
{
    static const auto all = [] {
        std::array<std::uint8_t, kFlexNormalCount> indices{};
        for (int i = 0; i < kFlexNormalCount; ++i)
            indices[i] = static_cast<std::uint8_t>(i);
        return indices;
    }();
    return all.data();
}

// Far from overflow and underflow (and for no infinity or NaN) the direction
// of a vector alone says where it points, and its length is found exactly
// enough for a unit vector.
bool Locatable(double x, double y, double z)
{
    const double size = std::abs(x) + std::abs(y) + std::abs(z);
    return size >= 0x1p-400 && size <= 0x1p400;
}

// Directions are looked up in a cube map: a direction's cell is found from
// the cube face its largest coordinate points at and the other two
// coordinates, in axis order after it, divided by that one's size. Each cell
// of a coarse grid lists the table entries that can be nearest to, or tie
// for, some unit vector through it, found with the triangle inequality from
// the cell's centre: at most four, ascending, the last repeated to fill the
// list. Each cell of a fine grid within names its entry when that is the only
// one for the fine cell. Most directions fall in such a settled cell and need
// no distance, nor even a division by their length; the others measure the
// coarse cell's candidates.
class NormalCells {
public:
    static constexpr int kCoarseSide = 32;
    static constexpr int kFineSide = 256;
    static constexpr int kFinePerCoarse = kFineSide / kCoarseSide;
    static constexpr int kCandidates = 4;
    // Vectors whose squared length is this close to 1 are taken for unit
    // vectors: they lie closer than this to the unit vector of their direction.
    static constexpr double kUnitTolerance = 1e-9;
    // An unsettled fine cell; a coarse cell that had too many candidates.
    static constexpr std::uint8_t kNone = 0xFF;

    static const NormalCells& Get()
    {
        static const NormalCells cells;
        return cells;
    }

    struct Place {
        int fine;
        int coarse;
    };

    // The cells of the direction of a finite, nonzero vector.
    static Place Locate(double x, double y, double z)
    {
        const double ax = std::abs(x), ay = std::abs(y), az = std::abs(z);
        int face = 0;
        double major = 0.0, u = 0.0, w = 0.0;
        if (ax >= ay && ax >= az) {
            face = x < 0.0 ? 1 : 0;
            major = ax, u = y, w = z;
        } else if (ay >= az) {
            face = y < 0.0 ? 3 : 2;
            major = ay, u = z, w = x;
        } else {
            face = z < 0.0 ? 5 : 4;
            major = az, u = x, w = y;
        }
        // One division for both coordinates: the products land a few units
        // in the last place from the quotients, well within the cells' margin.
        const double toCells = 0.5 * kFineSide / major;
        const int i = FineCell(u * toCells);
        const int j = FineCell(w * toCells);
        return {(face * kFineSide + i) * kFineSide + j,
                (face * kCoarseSide + i / kFinePerCoarse) * kCoarseSide + j / kFinePerCoarse};
    }

    // The entry of a settled cell, else kNone.
    std::uint8_t SettledAt(const Place& place) const { return settled_[static_cast<std::size_t>(place.fine)]; }

    // The index NearestAmong would give over the whole table for a unit
    // vector (within the tolerance) through the place, or -1 when its cell
    // could not hold all its candidates: then the whole table must be searched.
    int NearestAt(double x, double y, double z, const Place& place) const
    {
        if (SettledAt(place) != kNone)
            return SettledAt(place);
        const Candidates& candidates = coarse_[static_cast<std::size_t>(place.coarse)];
        if (candidates[0] == kNone)
            return -1;
        double squared[kCandidates];
        for (int k = 0; k < kCandidates; ++k)
            squared[k] = SquaredDistance(x, y, z, candidates[k]);
        const double least = std::min(std::min(squared[0], squared[1]), std::min(squared[2], squared[3]));
        // Equal squares have equal roots; a square above the least but within
        // its tie limit is settled by the defining search.
        const double limit = TieLimit(least);
        int best = candidates[kCandidates - 1];
        bool unsettled = false;
        for (int k = kCandidates - 1; k >= 0; --k) {
            if (squared[k] == least)
                best = candidates[k];
            else if (squared[k] <= limit)
                unsettled = true;
        }
        return unsettled ? NearestAmong(x, y, z, candidates.data(), kCandidates) : best;
    }

    // The index of the unit vector along a locatable (x, y, z) through the
    // place where one candidate is clearly nearer than the others, else -1.
    // The vector is scaled by the reciprocal of its length, a few units in the
    // last place from the unit vector; that moves a squared distance by less
    // than 1e-14, so a lead above 1e-12 is a lead of the unit vector too.
    int ClearlyNearestAt(double x, double y, double z, const Place& place) const
    {
        const Candidates& candidates = coarse_[static_cast<std::size_t>(place.coarse)];
        if (candidates[0] == kNone)
            return -1;
        const double reciprocal = 1.0 / std::sqrt(x * x + y * y + z * z);
        const double ux = x * reciprocal, uy = y * reciprocal, uz = z * reciprocal;
        double squared[kCandidates];
        for (int k = 0; k < kCandidates; ++k)
            squared[k] = SquaredDistance(ux, uy, uz, candidates[k]);
        int best = 0;
        for (int k = 1; k < kCandidates; ++k)
            best = squared[k] < squared[best] ? k : best;
        // The runner-up among the other entries (the list repeats its last).
        double runnerUp = std::numeric_limits<double>::infinity();
        for (int k = 0; k < kCandidates; ++k)
            runnerUp = candidates[k] != candidates[best] && squared[k] < runnerUp ? squared[k] : runnerUp;
        return runnerUp - squared[best] > 1e-12 ? candidates[best] : -1;
    }

    // NearestAt for any vector: -1 also when it is not of unit length.
    int Nearest(double x, double y, double z) const
    {
        if (!(std::abs(x * x + y * y + z * z - 1.0) <= kUnitTolerance))
            return -1;
        return NearestAt(x, y, z, Locate(x, y, z));
    }

private:
    using Candidates = std::array<std::uint8_t, kCandidates>;
    // The axes after each axis, in order.
    static constexpr int kNext[4] = {1, 2, 0, 1};

    NormalCells()
    {
        for (int face = 0; face < 6; ++face)
            for (int i = 0; i < kCoarseSide; ++i)
                for (int j = 0; j < kCoarseSide; ++j)
                    FillCoarse(face, i, j);
    }

    void FillCoarse(int face, int i, int j)
    {
        const EntryList list = CellCandidates(face, i, j, kCoarseSide, AllNormals(), kFlexNormalCount);
        Candidates& candidates = coarse_[static_cast<std::size_t>((face * kCoarseSide + i) * kCoarseSide + j)];
        if (list.count > kCandidates)
            candidates.fill(kNone);
        else
            for (int k = 0; k < kCandidates; ++k)
                candidates[k] = list.entries[std::min(k, list.count - 1)];
        // A fine cell's candidates are among its coarse cell's (all of
        // them that one when it is the only one).
        for (int fi = i * kFinePerCoarse; fi < (i + 1) * kFinePerCoarse; ++fi)
            for (int fj = j * kFinePerCoarse; fj < (j + 1) * kFinePerCoarse; ++fj) {
                std::uint8_t& settled = settled_[static_cast<std::size_t>((face * kFineSide + fi) * kFineSide + fj)];
                if (list.count == 1) {
                    settled = list.entries[0];
                    continue;
                }
                const EntryList fine = CellCandidates(face, fi, fj, kFineSide, list.entries.data(), list.count);
                settled = fine.count == 1 ? fine.entries[0] : kNone;
            }
    }

    static int FineCell(double offset)
    {
        return std::clamp(static_cast<int>(offset + 0.5 * kFineSide), 0, kFineSide - 1);
    }


    // The unit direction of a point (u, w) of a cube face.
    static void Direction(int face, double u, double w, double out[3])
    {
        int axis = face / 2;
        double v[3];
        v[axis] = face % 2 ? -1.0 : 1.0;
        v[kNext[axis]] = u;
        v[kNext[axis + 1]] = w;
        const double reciprocal = 1.0 / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int k = 0; k < 3; ++k)
            out[k] = v[k] * reciprocal;
    }

    struct EntryList {
        std::array<std::uint8_t, kFlexNormalCount> entries;
        int count = 0;
    };

    // The entries among `from` that can be nearest to, or tie for, a unit
    // vector through cell (i, j) of a face of a grid `side` cells wide, when
    // `from` holds every entry that can be so for the cell.
    static EntryList CellCandidates(int face, int i, int j, int side, const std::uint8_t* from, int count)
    {
        double centre[3];
        Direction(face, -1.0 + (2.0 * i + 1.0) / side, -1.0 + (2.0 * j + 1.0) / side, centre);
        // The cell's radius. Scaling points of the cube's face (which lies
        // outside the unit sphere) onto the sphere brings no two closer
        // together, so no direction of the cell is farther from the centre
        // than half the diagonal of its square on the face. It is widened for
        // the rounding of the cell's choice and of these distances, and for
        // vectors not quite of unit length.
        const double radius = std::sqrt(2.0) / side * 1.01 + kUnitTolerance;
        // A vector d of the cell lies within the radius of the centre c, so
        // its nearest entry n is no farther from d than c's nearest is from c
        // plus the radius, and n lies within twice the radius of that
        // distance from c. Entries that tie with n are as far from d as n.
        double squared[kFlexNormalCount];
        double least = std::numeric_limits<double>::infinity();
        for (int k = 0; k < count; ++k) {
            squared[k] = SquaredDistance(centre[0], centre[1], centre[2], from[k]);
            least = std::min(least, squared[k]);
        }
        const double reach = std::sqrt(least) + 2.0 * radius;
        EntryList list;
        for (int k = 0; k < count; ++k)
            if (squared[k] <= reach * reach)
                list.entries[static_cast<std::size_t>(list.count++)] = from[k];
        return list;
    }

    std::array<Candidates, 6 * kCoarseSide * kCoarseSide> coarse_{};
    std::array<std::uint8_t, 6 * kFineSide * kFineSide> settled_{};
};

// NearestNormalIndexOfDirection where no settled cell answers.
int NearestNormalIndexOfUnsettledDirection(double x, double y, double z)
{
    const NormalCells& cells = NormalCells::Get();
    if (Locatable(x, y, z)) {
        const NormalCells::Place place = NormalCells::Locate(x, y, z);
        const int clear = cells.ClearlyNearestAt(x, y, z, place);
        if (clear >= 0)
            return clear;
        const double length = std::sqrt(x * x + y * y + z * z);
        const int nearest = cells.NearestAt(x / length, y / length, z / length, place);
        if (nearest >= 0)
            return nearest;
    }
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0)
        return NearestNormalIndex(x, y, z);
    return NearestNormalIndex(x / length, y / length, z / length);
}

}  // namespace

int NearestNormalIndex(double x, double y, double z)
{
    const int nearest = NormalCells::Get().Nearest(x, y, z);
    return nearest >= 0 ? nearest : NearestAmong(x, y, z, AllNormals(), kFlexNormalCount);
}

int NearestNormalIndexOfDirection(double x, double y, double z)
{
    const FlexDirection direction{x, y, z};
    std::uint8_t index = 0;
    NearestNormalIndicesOfDirections({&direction, 1}, {&index, 1});
    return index;
}

void NearestNormalIndicesOfDirections(std::span<const FlexDirection> directions, std::span<std::uint8_t> indices)
{
    // First every direction that a settled cell answers, in a tight pass that
    // notes the others; then those, a block at a time.
    const NormalCells& cells = NormalCells::Get();
    const std::size_t count = std::min(directions.size(), indices.size());
    constexpr std::size_t kBlock = 256;
    std::size_t pending[kBlock];
    for (std::size_t first = 0; first < count; first += kBlock) {
        const std::size_t end = std::min(first + kBlock, count);
        std::size_t waiting = 0;
        for (std::size_t i = first; i < end; ++i) {
            const FlexDirection& d = directions[i];
            const std::uint8_t settled =
                Locatable(d.x, d.y, d.z) ? cells.SettledAt(NormalCells::Locate(d.x, d.y, d.z)) : NormalCells::kNone;
            indices[i] = settled;
            pending[waiting] = i;
            waiting += static_cast<std::size_t>(settled == NormalCells::kNone);
        }
        for (std::size_t k = 0; k < waiting; ++k) {
            const FlexDirection& d = directions[pending[k]];
            indices[pending[k]] = static_cast<std::uint8_t>(NearestNormalIndexOfUnsettledDirection(d.x, d.y, d.z));
        }
    }
}
