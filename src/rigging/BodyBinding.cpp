#include "rigging/BodyBinding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>

#include "rigging/BindRemaining.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A triangle this far inside its region (its cost, in radii of the nearest
// bone) whose next region costs this many times more seeds its region.
constexpr double kSeedCost = 1.5;
constexpr double kSeedMargin = 1.5;
// No limb is thinner than this share of the body's size.
constexpr double kThinnest = 0.008;
// The trunk's bones that reach out to a limb's joint (the pelvis bones to
// the hips, the chest bones to the shoulders) stand for the trunk only
// this far along: the rest of the way runs into the limb.
constexpr double kTrunkReach = 0.6;
constexpr int kBonesToLimbs[] = {0, 4, 10, 16};

enum Region { kTrunk, kHead, kLeftArm, kRightArm, kLeftLeg, kRightLeg, kRegionCount };

struct RegionBones {
    bool chain;             // the bones run one after the other from the body outwards
    std::vector<int> bones;
};

// Trunk: the pelvis, torso and chest bones side by side; the rest run out
// from the body joint by joint.
const RegionBones kRegions[kRegionCount] = {
    {false, {0, 4, 8, 9, 25, 10, 16}},
    {true, {26, 27}},
    {true, {11, 12, 13}},
    {true, {17, 18, 19}},
    {true, {1, 2, 3}},
    {true, {5, 6, 7}},
};

struct Segment {
    Vec3d a, b;
};

bool Finite(const Vec3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double SegmentDistance(const Vec3d& p, const Segment& s)
{
    return DistanceToSegment(p, s.a, s.b);
}

// The distance, plus how far the point lies beyond the segment's ends
// along it: of two bones meeting at a joint, the one whose stretch the
// point lies along is nearer.
double AlongDistance(const Vec3d& p, const Segment& s)
{
    const Vec3d ab = s.b - s.a;
    const double span = Dot(ab, ab);
    if (!(span > 0))
        return Length(p - s.a);
    const double t = Dot(p - s.a, ab) / span;
    const double beyond = (t < 0 ? -t : t > 1 ? t - 1 : 0.0) * std::sqrt(span);
    return SegmentDistance(p, s) + beyond;
}

// Triangles that share an edge, with corners at the same place counted as
// one corner (files often repeat a corner for each of its texture seams).
std::vector<std::vector<int>> EdgeNeighbours(const BodyBindingInput& input)
{
    struct PointKey {
        float x, y, z;
        bool operator==(const PointKey& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct PointHash {
        std::size_t operator()(const PointKey& k) const
        {
            const std::hash<float> h;
            return h(k.x) * 73856093u ^ h(k.y) * 19349663u ^ h(k.z) * 83492791u;
        }
    };
    std::unordered_map<PointKey, int, PointHash> welded;
    std::vector<int> corner(input.points.size());
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        const Vec3d& p = input.points[i];
        // Corners at no finite place are never welded to each other.
        if (!Finite(p)) {
            corner[i] = -1 - static_cast<int>(i);
            continue;
        }
        const PointKey key{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
        corner[i] = welded.emplace(key, static_cast<int>(welded.size())).first->second;
    }
    std::unordered_map<std::uint64_t, std::vector<int>> edges;
    const int count = static_cast<int>(input.triangles.size());
    auto edgeKey = [](int a, int b) {
        if (a > b)
            std::swap(a, b);
        return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
    };
    for (int t = 0; t < count; ++t) {
        const auto& tri = input.triangles[t];
        for (int k = 0; k < 3; ++k) {
            const int a = corner[tri[k]], b = corner[tri[(k + 1) % 3]];
            if (a != b)
                edges[edgeKey(a, b)].push_back(t);
        }
    }
    std::vector<std::vector<int>> neighbours(count);
    for (const auto& [key, list] : edges)
        for (int t : list)
            for (int n : list)
                if (n != t && std::find(neighbours[t].begin(), neighbours[t].end(), n) == neighbours[t].end())
                    neighbours[t].push_back(n);
    return neighbours;
}

class Binder {
public:
    explicit Binder(const BodyBindingInput& input) : input_(input) {}

    BodyBindingResult Run()
    {
        const int count = static_cast<int>(input_.triangles.size());
        result_.bone.assign(count, kNoBone);
        if (!PrepareBones())
            return result_;
        Centroids();
        MeasureRadii();
        Costs();
        neighbours_ = EdgeNeighbours(input_);
        Grow();
        BindLoosePieces();
        for (int t = 0; t < count; ++t)
            if (region_[t] >= 0 && result_.bone[t] == kNoBone)
                result_.bone[t] = BoneWithin(region_[t], centre_[t]);
        return result_;
    }

private:
    bool PrepareBones()
    {
        bool any = false;
        for (int b = 0; b < kBoneCount; ++b) {
            usable_[b] = input_.active[b] && IsBodyBone(b) && Finite(input_.joints[BoneJointTable[b][0]]) &&
                         Finite(input_.joints[BoneJointTable[b][1]]);
            segment_[b] = {input_.joints[BoneJointTable[b][0]], input_.joints[BoneJointTable[b][1]]};
            regionSegment_[b] = segment_[b];
            any = any || usable_[b];
        }
        for (int b : kBonesToLimbs)
            regionSegment_[b].b = segment_[b].a + (segment_[b].b - segment_[b].a) * kTrunkReach;
        // The body's size: from the ankles to the top of the head, or the
        // skeleton's extent when those joints are missing.
        const Vec3d ankles = (input_.joints[3] + input_.joints[7]) * 0.5;
        size_ = Length(input_.joints[28] - ankles);
        if (!(size_ > 0) || !std::isfinite(size_))
            size_ = 1.0;
        return any;
    }

    void Centroids()
    {
        const int count = static_cast<int>(input_.triangles.size());
        centre_.resize(count);
        finite_.assign(count, 0);
        for (int t = 0; t < count; ++t) {
            const auto& tri = input_.triangles[t];
            const Vec3d& a = input_.points[tri[0]];
            const Vec3d& b = input_.points[tri[1]];
            const Vec3d& c = input_.points[tri[2]];
            centre_[t] = (a + b + c) * (1.0 / 3.0);
            finite_[t] = Finite(a) && Finite(b) && Finite(c);
        }
    }

    // A bone's radius: the middle distance from it of the surface it is the
    // nearest bone to.
    void MeasureRadii()
    {
        std::array<std::vector<double>, kBoneCount> distances;
        for (std::size_t t = 0; t < centre_.size(); ++t) {
            if (!finite_[t])
                continue;
            int best = -1;
            double bestDistance = kInfinity;
            for (int b = 0; b < kBoneCount; ++b) {
                if (!usable_[b])
                    continue;
                const double d = SegmentDistance(centre_[t], segment_[b]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = b;
                }
            }
            if (best >= 0)
                distances[best].push_back(bestDistance);
        }
        std::vector<double> all;
        for (int b = 0; b < kBoneCount; ++b) {
            std::vector<double>& list = distances[b];
            if (list.size() >= 3) {
                std::nth_element(list.begin(), list.begin() + list.size() / 2, list.end());
                radius_[b] = list[list.size() / 2];
                all.push_back(radius_[b]);
            } else {
                radius_[b] = 0;
            }
        }
        double typical = 0.05 * size_;
        if (!all.empty()) {
            std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
            typical = all[all.size() / 2];
        }
        for (int b = 0; b < kBoneCount; ++b) {
            if (radius_[b] <= 0)
                radius_[b] = typical;
            radius_[b] = std::max(radius_[b], kThinnest * size_);
        }
    }

    void Costs()
    {
        const std::size_t count = centre_.size();
        cost_.assign(count * kRegionCount, kInfinity);
        for (std::size_t t = 0; t < count; ++t) {
            if (!finite_[t])
                continue;
            for (int r = 0; r < kRegionCount; ++r) {
                double best = kInfinity;
                for (int b : kRegions[r].bones)
                    if (usable_[b])
                        best = std::min(best, AlongDistance(centre_[t], regionSegment_[b]) / radius_[b]);
                cost_[t * kRegionCount + r] = best;
            }
        }
    }

    double Cost(int t, int r) const { return cost_[std::size_t(t) * kRegionCount + r]; }

    // Seeds, then the regions grow across shared edges, the cheapest
    // triangle first.
    void Grow()
    {
        const int count = static_cast<int>(centre_.size());
        region_.assign(count, -1);
        using Entry = std::pair<double, std::pair<int, int>>;  // cost, (triangle, region)
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (int t = 0; t < count; ++t) {
            if (!finite_[t])
                continue;
            int best = -1;
            double first = kInfinity, second = kInfinity;
            for (int r = 0; r < kRegionCount; ++r) {
                const double c = Cost(t, r);
                if (c < first) {
                    second = first;
                    first = c;
                    best = r;
                } else if (c < second) {
                    second = c;
                }
            }
            if (best >= 0 && first <= kSeedCost && second >= kSeedMargin * first)
                region_[t] = best;
        }
        auto spread = [&](int t) {
            for (int n : neighbours_[t])
                if (region_[n] < 0)
                    queue.push({Cost(n, region_[t]), {n, region_[t]}});
        };
        for (int t = 0; t < count; ++t)
            if (region_[t] >= 0)
                spread(t);
        while (!queue.empty()) {
            const auto [cost, item] = queue.top();
            queue.pop();
            const auto [t, r] = item;
            if (region_[t] >= 0)
                continue;
            region_[t] = r;
            spread(t);
        }
    }

    // What no region reached: each connected piece whole to the bone
    // nearest to it on average.
    void BindLoosePieces()
    {
        const int count = static_cast<int>(centre_.size());
        std::vector<char> open(count, 0);
        for (int t = 0; t < count; ++t)
            open[t] = region_[t] < 0;
        for (int seed = 0; seed < count; ++seed) {
            if (!open[seed])
                continue;
            std::vector<int> piece{seed};
            open[seed] = 0;
            for (std::size_t i = 0; i < piece.size(); ++i)
                for (int n : neighbours_[piece[i]])
                    if (open[n]) {
                        open[n] = 0;
                        piece.push_back(n);
                    }
            int bestBone = -1;
            double bestSum = kInfinity;
            for (int b = 0; b < kBoneCount; ++b) {
                if (!usable_[b])
                    continue;
                double sum = 0;
                for (int t : piece)
                    if (finite_[t])
                        sum += SegmentDistance(centre_[t], segment_[b]) / radius_[b];
                if (sum < bestSum) {
                    bestSum = sum;
                    bestBone = b;
                }
            }
            for (int t : piece)
                result_.bone[t] = bestBone;
            ++result_.loosePieces;
            result_.looseTriangles += static_cast<int>(piece.size());
        }
    }

    // The bone of a region a point belongs to.
    int BoneWithin(int r, const Vec3d& p) const
    {
        const RegionBones& region = kRegions[r];
        std::vector<int> bones;
        for (int b : region.bones)
            if (usable_[b])
                bones.push_back(b);
        if (bones.empty())
            return kNoBone;
        if (!Finite(p))
            return bones.front();
        if (region.chain) {
            // Along a limb: past each joint's bisecting plane is the next
            // bone's stretch, so a bent elbow or an ankle divides as the
            // limb bends.
            for (std::size_t k = 0; k + 1 < bones.size(); ++k) {
                const Segment& in = segment_[bones[k]];
                const Segment& out = segment_[bones[k + 1]];
                const Vec3d normal = Normalize(Normalize(in.b - in.a) + Normalize(out.b - out.a));
                if (Dot(p - in.b, normal) < 0)
                    return bones[k];
            }
            return bones.back();
        }
        int best = bones.front();
        double bestDistance = kInfinity;
        for (int b : bones) {
            const double d = AlongDistance(p, segment_[b]);
            if (d < bestDistance) {
                bestDistance = d;
                best = b;
            }
        }
        return best;
    }

    const BodyBindingInput& input_;
    BodyBindingResult result_;
    std::array<bool, kBoneCount> usable_{};
    std::array<Segment, kBoneCount> segment_{};
    std::array<Segment, kBoneCount> regionSegment_{};  // what judges the regions
    std::array<double, kBoneCount> radius_{};
    double size_ = 1;
    std::vector<Vec3d> centre_;
    std::vector<char> finite_;
    std::vector<double> cost_;
    std::vector<std::vector<int>> neighbours_;
    std::vector<int> region_;
};

}  // namespace

bool IsBodyBone(int bone)
{
    for (const RegionBones& region : kRegions)
        if (std::find(region.bones.begin(), region.bones.end(), bone) != region.bones.end())
            return true;
    return false;
}

BodyBindingResult BindToBody(const BodyBindingInput& input)
{
    return Binder(input).Run();
}
