/*
 * Turns vertex positions and triangles into one byte per vertex, the index of the table direction
 * nearest to the vertex's summed face normal. ComputeNormalIndices adds up unit face normals and
 * passes each normalised sum to NearestNormalIndex. That takes a short candidate list from a cube
 * map built at the first call, and NearestAmong compares those entries exactly. A vector that is
 * not of unit length is compared with the whole table instead. Both ways must agree, so a
 * candidate list may hold too many entries but must not lack a possible winner.
 */
#include "flexmodel/FlexNormals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

// The position of an entry is the result callers get, and the lowest position wins a tie, so
// reordering changes results. Positions are kept in bytes, which limits the table to 256 entries.
// The values are rounded to six decimals, so lengths are only close to 1.
const FlexVec3 kFlexNormals[kFlexNormalCount] = {
    {-0.525731f, 0.000000f, 0.850651f},
    {-0.442863f, 0.238856f, 0.864188f},
    {-0.295242f, 0.000000f, 0.955423f},
    {-0.309017f, 0.500000f, 0.809017f},
    {-0.162460f, 0.262866f, 0.951056f},
    {0.000000f, 0.000000f, 1.000000f},
    {0.000000f, 0.850651f, 0.525731f},
    {-0.147621f, 0.716567f, 0.681718f},
    {0.147621f, 0.716567f, 0.681718f},
    {0.000000f, 0.525731f, 0.850651f},
    {0.309017f, 0.500000f, 0.809017f},
    {0.525731f, 0.000000f, 0.850651f},
    {0.295242f, 0.000000f, 0.955423f},
    {0.442863f, 0.238856f, 0.864188f},
    {0.162460f, 0.262866f, 0.951056f},
    {-0.681718f, 0.147621f, 0.716567f},
    {-0.809017f, 0.309017f, 0.500000f},
    {-0.587785f, 0.425325f, 0.688191f},
    {-0.850651f, 0.525731f, 0.000000f},
    {-0.864188f, 0.442863f, 0.238856f},
    {-0.716567f, 0.681718f, 0.147621f},
    {-0.688191f, 0.587785f, 0.425325f},
    {-0.500000f, 0.809017f, 0.309017f},
    {-0.238856f, 0.864188f, 0.442863f},
    {-0.425325f, 0.688191f, 0.587785f},
    {-0.716567f, 0.681718f, -0.147621f},
    {-0.500000f, 0.809017f, -0.309017f},
    {-0.525731f, 0.850651f, 0.000000f},
    {0.000000f, 0.850651f, -0.525731f},
    {-0.238856f, 0.864188f, -0.442863f},
    {0.000000f, 0.955423f, -0.295242f},
    {-0.262866f, 0.951056f, -0.162460f},
    {0.000000f, 1.000000f, 0.000000f},
    {0.000000f, 0.955423f, 0.295242f},
    {-0.262866f, 0.951056f, 0.162460f},
    {0.238856f, 0.864188f, 0.442863f},
    {0.262866f, 0.951056f, 0.162460f},
    {0.500000f, 0.809017f, 0.309017f},
    {0.238856f, 0.864188f, -0.442863f},
    {0.262866f, 0.951056f, -0.162460f},
    {0.500000f, 0.809017f, -0.309017f},
    {0.850651f, 0.525731f, 0.000000f},
    {0.716567f, 0.681718f, 0.147621f},
    {0.716567f, 0.681718f, -0.147621f},
    {0.525731f, 0.850651f, 0.000000f},
    {0.425325f, 0.688191f, 0.587785f},
    {0.864188f, 0.442863f, 0.238856f},
    {0.688191f, 0.587785f, 0.425325f},
    {0.809017f, 0.309017f, 0.500000f},
    {0.681718f, 0.147621f, 0.716567f},
    {0.587785f, 0.425325f, 0.688191f},
    {0.955423f, 0.295242f, 0.000000f},
    {1.000000f, 0.000000f, 0.000000f},
    {0.951056f, 0.162460f, 0.262866f},
    {0.850651f, -0.525731f, 0.000000f},
    {0.955423f, -0.295242f, 0.000000f},
    {0.864188f, -0.442863f, 0.238856f},
    {0.951056f, -0.162460f, 0.262866f},
    {0.809017f, -0.309017f, 0.500000f},
    {0.681718f, -0.147621f, 0.716567f},
    {0.850651f, 0.000000f, 0.525731f},
    {0.864188f, 0.442863f, -0.238856f},
    {0.809017f, 0.309017f, -0.500000f},
    {0.951056f, 0.162460f, -0.262866f},
    {0.525731f, 0.000000f, -0.850651f},
    {0.681718f, 0.147621f, -0.716567f},
    {0.681718f, -0.147621f, -0.716567f},
    {0.850651f, 0.000000f, -0.525731f},
    {0.809017f, -0.309017f, -0.500000f},
    {0.864188f, -0.442863f, -0.238856f},
    {0.951056f, -0.162460f, -0.262866f},
    {0.147621f, 0.716567f, -0.681718f},
    {0.309017f, 0.500000f, -0.809017f},
    {0.425325f, 0.688191f, -0.587785f},
    {0.442863f, 0.238856f, -0.864188f},
    {0.587785f, 0.425325f, -0.688191f},
    {0.688191f, 0.587785f, -0.425325f},
    {-0.147621f, 0.716567f, -0.681718f},
    {-0.309017f, 0.500000f, -0.809017f},
    {0.000000f, 0.525731f, -0.850651f},
    {-0.525731f, 0.000000f, -0.850651f},
    {-0.442863f, 0.238856f, -0.864188f},
    {-0.295242f, 0.000000f, -0.955423f},
    {-0.162460f, 0.262866f, -0.951056f},
    {0.000000f, 0.000000f, -1.000000f},
    {0.295242f, 0.000000f, -0.955423f},
    {0.162460f, 0.262866f, -0.951056f},
    {-0.442863f, -0.238856f, -0.864188f},
    {-0.309017f, -0.500000f, -0.809017f},
    {-0.162460f, -0.262866f, -0.951056f},
    {0.000000f, -0.850651f, -0.525731f},
    {-0.147621f, -0.716567f, -0.681718f},
    {0.147621f, -0.716567f, -0.681718f},
    {0.000000f, -0.525731f, -0.850651f},
    {0.309017f, -0.500000f, -0.809017f},
    {0.442863f, -0.238856f, -0.864188f},
    {0.162460f, -0.262866f, -0.951056f},
    {0.238856f, -0.864188f, -0.442863f},
    {0.500000f, -0.809017f, -0.309017f},
    {0.425325f, -0.688191f, -0.587785f},
    {0.716567f, -0.681718f, -0.147621f},
    {0.688191f, -0.587785f, -0.425325f},
    {0.587785f, -0.425325f, -0.688191f},
    {0.000000f, -0.955423f, -0.295242f},
    {0.000000f, -1.000000f, 0.000000f},
    {0.262866f, -0.951056f, -0.162460f},
    {0.000000f, -0.850651f, 0.525731f},
    {0.000000f, -0.955423f, 0.295242f},
    {0.238856f, -0.864188f, 0.442863f},
    {0.262866f, -0.951056f, 0.162460f},
    {0.500000f, -0.809017f, 0.309017f},
    {0.716567f, -0.681718f, 0.147621f},
    {0.525731f, -0.850651f, 0.000000f},
    {-0.238856f, -0.864188f, -0.442863f},
    {-0.500000f, -0.809017f, -0.309017f},
    {-0.262866f, -0.951056f, -0.162460f},
    {-0.850651f, -0.525731f, 0.000000f},
    {-0.716567f, -0.681718f, -0.147621f},
    {-0.716567f, -0.681718f, 0.147621f},
    {-0.525731f, -0.850651f, 0.000000f},
    {-0.500000f, -0.809017f, 0.309017f},
    {-0.238856f, -0.864188f, 0.442863f},
    {-0.262866f, -0.951056f, 0.162460f},
    {-0.864188f, -0.442863f, 0.238856f},
    {-0.809017f, -0.309017f, 0.500000f},
    {-0.688191f, -0.587785f, 0.425325f},
    {-0.681718f, -0.147621f, 0.716567f},
    {-0.442863f, -0.238856f, 0.864188f},
    {-0.587785f, -0.425325f, 0.688191f},
    {-0.309017f, -0.500000f, 0.809017f},
    {-0.147621f, -0.716567f, 0.681718f},
    {-0.425325f, -0.688191f, 0.587785f},
    {-0.162460f, -0.262866f, 0.951056f},
    {0.442863f, -0.238856f, 0.864188f},
    {0.162460f, -0.262866f, 0.951056f},
    {0.309017f, -0.500000f, 0.809017f},
    {0.147621f, -0.716567f, 0.681718f},
    {0.000000f, -0.525731f, 0.850651f},
    {0.425325f, -0.688191f, 0.587785f},
    {0.587785f, -0.425325f, 0.688191f},
    {0.688191f, -0.587785f, 0.425325f},
    {-0.955423f, 0.295242f, 0.000000f},
    {-0.951056f, 0.162460f, 0.262866f},
    {-1.000000f, 0.000000f, 0.000000f},
    {-0.850651f, 0.000000f, 0.525731f},
    {-0.955423f, -0.295242f, 0.000000f},
    {-0.951056f, -0.162460f, 0.262866f},
    {-0.864188f, 0.442863f, -0.238856f},
    {-0.951056f, 0.162460f, -0.262866f},
    {-0.809017f, 0.309017f, -0.500000f},
    {-0.864188f, -0.442863f, -0.238856f},
    {-0.951056f, -0.162460f, -0.262866f},
    {-0.809017f, -0.309017f, -0.500000f},
    {-0.681718f, 0.147621f, -0.716567f},
    {-0.681718f, -0.147621f, -0.716567f},
    {-0.850651f, 0.000000f, -0.525731f},
    {-0.688191f, 0.587785f, -0.425325f},
    {-0.587785f, 0.425325f, -0.688191f},
    {-0.425325f, 0.688191f, -0.587785f},
    {-0.425325f, -0.688191f, -0.587785f},
    {-0.587785f, -0.425325f, -0.688191f},
    {-0.688191f, -0.587785f, -0.425325f},
};

namespace {

// Sums are kept in double although positions are float; the zero start is what a vertex keeps when
// no face adds to it.
struct Sum {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Unit vector along v; a zero vector stays zero.
Sum Normalised(Sum v)
{
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Guards the division. A triangle without area gives a zero cross product and so adds nothing
    // to its vertices.
    if (length == 0.0)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

namespace {

// The search over the whole table: the lowest index whose distance (the
// square root of the squared distance, as a first search would take it) is the
// least below 100. sqrt is monotonic, so only squared distances next to the
// least one can round to the same distance; square roots are taken for those.
int NearestAmong(double x, double y, double z, const std::uint8_t* candidates, int count)
{
    // Sized for the whole table, so count must not exceed kFlexNormalCount.
    double squared[kFlexNormalCount];
    double least = std::numeric_limits<double>::infinity();
    for (int k = 0; k < count; ++k) {
        const FlexVec3& n = kFlexNormals[candidates[k]];
        double dx = x - n.x;
        double dy = y - n.y;
        double dz = z - n.z;
        squared[k] = dx * dx + dy * dy + dz * dz;
        least = std::min(least, squared[k]);
    }
    const double bestDistance = std::sqrt(least);
    // Written as a negation so that NaN input ends here too: NaN never replaces the infinity in
    // least, whose root is not below 100. A vector such as (200, 0, 0), some 199 from its nearest
    // entry, also gets index 0.
    if (!(bestDistance < 100.0))
        return 0;
    // The band of 1e-9 is far wider than the rounding of a double square root, about 1e-16
    // relative, so no entry that ties after rounding is left out. The smallest denormal keeps the
    // bound above zero when an entry matches exactly.
    const double close = least + least * 1e-9 + std::numeric_limits<double>::denorm_min();
    // One past the last valid index stands for none found; taking the minimum then gives the
    // lowest tied index whatever the order of the candidates.
    int best = kFlexNormalCount;
    for (int k = 0; k < count; ++k)
        if (squared[k] <= close && std::sqrt(squared[k]) == bestDistance)
            best = std::min<int>(best, candidates[k]);
    return best == kFlexNormalCount ? 0 : best;
}

// Unit directions are looked up in a cube map: each cell of each cube face
// lists the table entries that can be nearest (or tie) for some direction in
// the cell, found by the triangle inequality from the cell's centre.
class NormalCells {
public:
    // Cells along each edge of a face: 6 * 16 * 16 = 1536 lists in all, each cell 0.125 wide in
    // face coordinates.
    static constexpr int kSide = 16;

    NormalCells()
    {
        // Fill appends to its list, so it runs exactly once for each cell. After this the map is
        // only read.
        for (int face = 0; face < 6; ++face)
            for (int i = 0; i < kSide; ++i)
                for (int j = 0; j < kSide; ++j)
                    Fill(face, i, j);
    }

    // The candidates for a direction of unit length, or null when the
    // direction is not one (then the whole table is searched).
    const std::vector<std::uint8_t>* Find(double x, double y, double z) const
    {
        double length = std::sqrt(x * x + y * y + z * z);
        // The lists hold only for points on the unit sphere; the padding in Fill allows for this
        // tolerance. The negated test also turns away NaN, and a zero vector fails it as well.
        if (!(std::abs(length - 1.0) < 1e-9))
            return nullptr;
        double v[3] = {x, y, z};
        int axis = 0;
        // The strict comparison leaves equal components with the lower axis, so a direction on a
        // cube edge has one definite face.
        for (int k = 1; k < 3; ++k)
            if (std::abs(v[k]) > std::abs(v[axis]))
                axis = k;
        // Even faces are positive, odd ones negative. For (0, 0, -1) the axis is 2 and the face 5;
        // u and w are 0, both cells are 8, and the list is number (5 * 16 + 8) * 16 + 8 = 1416.
        int face = 2 * axis + (v[axis] < 0.0 ? 1 : 0);
        // The largest component of a unit vector is at least about 0.577, so the division is well
        // defined and brings the other two into -1..1.
        double major = std::abs(v[axis]);
        // The cyclic order of the two remaining axes must match Direction, or directions would be
        // looked up in the wrong cells.
        double u = v[(axis + 1) % 3] / major, w = v[(axis + 2) % 3] / major;
        return &cells_[Index(face, Cell(u), Cell(w))];
    }

private:
    static int Cell(double coordinate)
    {
        // Maps -1 to cell 0 and 0 to cell 8. The far edge, 1, gives 16 and is clamped to 15.
        int cell = static_cast<int>((coordinate + 1.0) * 0.5 * kSide);
        return std::clamp(cell, 0, kSide - 1);
    }
    static int Index(int face, int i, int j) { return (face * kSide + i) * kSide + j; }

    // The unit direction of a point (u, w) of a cube face.
    static void Direction(int face, double u, double w, double out[3])
    {
        // Undoes the face numbering of Find: half the face number is the axis, and an odd number
        // means the negative side.
        int axis = face / 2;
        double v[3];
        v[axis] = face % 2 ? -1.0 : 1.0;
        v[(axis + 1) % 3] = u;
        v[(axis + 2) % 3] = w;
        // One component is 1 or -1, so the length is at least 1 and never zero.
        double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int k = 0; k < 3; ++k)
            out[k] = v[k] / length;
    }

    static double Distance(const double a[3], const FlexVec3& n)
    {
        double dx = a[0] - n.x, dy = a[1] - n.y, dz = a[2] - n.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    // Lists the entries that can win anywhere in one cell. It measures how far the cell reaches
    // from its centre, finds the distance from the centre to the nearest entry, then keeps each
    // entry within that distance plus twice the reach.
    void Fill(int face, int i, int j)
    {
        // Cell 0 spans -1 to -0.875 and cell 8 spans 0 to 0.125. The 2.0 keeps the division in
        // floating point.
        double lo[2] = {-1.0 + 2.0 * i / kSide, -1.0 + 2.0 * j / kSide};
        double hi[2] = {-1.0 + 2.0 * (i + 1) / kSide, -1.0 + 2.0 * (j + 1) / kSide};
        double centre[3];
        // The middle of the flat cell, once projected, is not equally far from the four corners,
        // so the loop below takes the largest of their distances.
        Direction(face, (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, centre);
        // The cell's radius: its corners are its farthest points from the centre.
        double radius = 0.0;
        for (double u : {lo[0], hi[0]})
            for (double w : {lo[1], hi[1]}) {
                double corner[3];
                Direction(face, u, w, corner);
                double dx = corner[0] - centre[0], dy = corner[1] - centre[1], dz = corner[2] - centre[2];
                radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
            }
        // Padding for rounding and for the length tolerance in Find. Too large a radius only
        // lengthens the lists; too small a one could lose the right entry.
        radius = radius * 1.01 + 1e-9;
        double nearest = std::numeric_limits<double>::infinity();
        for (const FlexVec3& n : kFlexNormals)
            nearest = std::min(nearest, Distance(centre, n));
        std::vector<std::uint8_t>& list = cells_[Index(face, i, j)];
        // A direction in the cell is at most radius from the centre, so the centre's nearest entry
        // is at most nearest + radius from it. An entry beyond nearest + 2 * radius from the
        // centre is farther than that and cannot win. With nearest 0.10 and radius 0.06, entries
        // up to 0.22 are kept.
        for (int k = 0; k < kFlexNormalCount; ++k)
            if (Distance(centre, kFlexNormals[k]) <= nearest + 2.0 * radius)
                list.push_back(static_cast<std::uint8_t>(k));
    }

    // No list is empty after construction, since the entry nearest to the centre passes its own
    // test.
    std::vector<std::uint8_t> cells_[6 * kSide * kSide];
};

// The list 0, 1, 2 and so on, which lets NearestAmong search the full table with the same code. It
// is static, so the pointer stays valid after the return.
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

}  // namespace

int NearestNormalIndex(double x, double y, double z)
{
    // Built at the first call. The language makes concurrent first callers wait until it is
    // complete, and later calls only read it.
    static const NormalCells cells;
    if (const std::vector<std::uint8_t>* candidates = cells.Find(x, y, z))
        return NearestAmong(x, y, z, candidates->data(), static_cast<int>(candidates->size()));
    return NearestAmong(x, y, z, AllNormals(), kFlexNormalCount);
}

std::vector<std::uint8_t> ComputeNormalIndices(std::span<const FlexVec3> positions,
                                               std::span<const FlexTriangle> triangles)
{
    std::vector<Sum> sums(positions.size());
    // Tells a vertex that no accepted triangle names, which keeps index 0, from one whose normals
    // add up to zero, which is still matched.
    std::vector<bool> used(positions.size(), false);
    for (const FlexTriangle& triangle : triangles) {
        int a = triangle.vertex[0], b = triangle.vertex[1], c = triangle.vertex[2];
        bool inside = true;
        // Checked before positions is indexed. One corner out of range drops the whole triangle,
        // so its other corners get nothing from it either.
        for (int corner : {a, b, c})
            inside = inside && corner >= 0 && static_cast<std::size_t>(corner) < positions.size();
        if (!inside)
            continue;
        const FlexVec3& pa = positions[static_cast<std::size_t>(a)];
        const FlexVec3& pb = positions[static_cast<std::size_t>(b)];
        const FlexVec3& pc = positions[static_cast<std::size_t>(c)];
        // The edges run from a to c and from a to b, in that order, which sets the side the normal
        // points to: a (0, 0, 0), b (1, 0, 0), c (0, 1, 0) give (0, 0, -1). Swapping them would
        // turn every normal round. Widening to double comes before the subtraction.
        Sum u{double(pc.x) - pa.x, double(pc.y) - pa.y, double(pc.z) - pa.z};
        Sum v{double(pb.x) - pa.x, double(pb.y) - pa.y, double(pb.z) - pa.z};
        // Normalising here makes each face weigh the same in the sum, whatever its area.
        Sum face = Normalised({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
        // A triangle that repeats a corner counts once for that vertex.
        for (int k = 0; k < 3; ++k) {
            int vertex = triangle.vertex[k];
            // For corners 5, 5, 7 the second 5 is skipped. Such a triangle has no area and so no
            // normal to add, but it still marks 5 and 7 as used.
            if ((k > 0 && vertex == triangle.vertex[0]) || (k == 2 && vertex == triangle.vertex[1]))
                continue;
            used[static_cast<std::size_t>(vertex)] = true;
            Sum& sum = sums[static_cast<std::size_t>(vertex)];
            sum.x += face.x;
            sum.y += face.y;
            sum.z += face.z;
        }
    }
    // Index 0 is also a real direction, so the result alone does not show which vertices were
    // unused.
    std::vector<std::uint8_t> indices(positions.size(), 0);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // A used vertex whose face normals cancel keeps its zero sum and is
        // matched like any other vector.
        if (!used[i])
            continue;
        // A zero sum stays zero here and goes through the whole-table search, where the distance
        // to an entry is just that entry's length, so the rounding of the table decides the match.
        Sum n = Normalised(sums[i]);
        indices[i] = static_cast<std::uint8_t>(NearestNormalIndex(n.x, n.y, n.z));
    }
    return indices;
}
