#include "rigging/SkeletonFit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "rigging/ArmTrace.h"
#include "rigging/BodyOrientation.h"
#include "rigging/BodyScan.h"
#include "rigging/LayerPieces.h"
#include "rigging/ShortestTurn.h"
#include "rigging/VoxelSolid.h"

namespace {

// Voxel layers over the model's height, and cells at most across it.
constexpr double kLayers = 128.0;
constexpr double kCellsAcross = 128.0;
// The default skeleton from the soles (an ankle's height below its ankles)
// to the top of its head, in its own units.
constexpr double kDefaultHeight = 59.2;
// A second separate piece this large against the largest is another figure.
constexpr double kSecondBody = 0.25;
// A chest wider than this share of the height is no standing figure's.
constexpr double kWidestChest = 0.6;
// A limb's centre line that strays this share of the height from the line
// between its end joints bends there.
constexpr double kClearBend = 0.03;
// An arm that strays this share of its length from the line from shoulder
// to wrist bends there (less is the path keeping to a limb's thick side).
constexpr double kClearElbow = 0.15;
// The skeleton's hips from its middle, and the middle of a foot in front of
// its ankle (a share of the foot), in the skeleton's own units.
constexpr double kHipOut = 3.0;
constexpr double kHeelToMiddle = 0.3;
// An upper arm's radius, as a share of the body's height.
constexpr double kArmRadius = 0.028;
// An upper arm this close to level (the cosine of its angle with the
// horizontal) points back to its shoulder joint.
constexpr double kOutstretched = 0.6;
// The shoulder joints stand a little outside the chest's narrowest width.
constexpr double kShoulderOut = 1.08;

// Joint numbers.
enum : int {
    kRoot = 0,
    kLowerBack = 9,
    kUpperBack = 10,
    kCollar = 26,
    kSkullBase = 27,
    kHeadTop = 28,
};

struct LegJoints {
    int hip, knee, ankle, toes, thighBone, calfBone, footBone;
};
constexpr LegJoints kLegs[2] = {{1, 2, 3, 4, 1, 2, 3}, {5, 6, 7, 8, 5, 6, 7}};

struct ArmJoints {
    int shoulder, elbow, wrist, fingertips, grip, upperBone, lowerBone, openBone, closedBone;
};
constexpr ArmJoints kArms[2] = {{11, 12, 13, 14, 15, 11, 12, 13, 14}, {17, 18, 19, 20, 21, 17, 18, 19, 20}};

const char* const kSideNames[2] = {"left", "right"};

// A joint's default offset from its parent, in pose axes.
Vec3d DefaultOffset(int j)
{
    const Vector3& o = DefaultJointOffsets[j];
    return {-o.z, o.x, o.y};
}

// The part of p - origin across the unit vector `axis`: how far, and which
// way, p lies aside from the line.
Vec3d Aside(const Vec3d& p, const Vec3d& origin, const Vec3d& axis)
{
    return (p - origin) - axis * Dot(p - origin, axis);
}

// Arc-length walks along a polyline.
double PathLength(const std::vector<Vec3d>& path, int from, int to)
{
    double length = 0;
    for (int i = std::min(from, to); i < std::max(from, to); ++i)
        length += Length(path[i + 1] - path[i]);
    return length;
}

// The point at `distance` along the path from index `from` towards index `to`.
Vec3d PointAlong(const std::vector<Vec3d>& path, int from, int to, double distance)
{
    const int step = to > from ? 1 : -1;
    for (int i = from; i != to; i += step) {
        const double piece = Length(path[i + step] - path[i]);
        if (distance <= piece && piece > 0)
            return path[i] + (path[i + step] - path[i]) * (distance / piece);
        distance -= piece;
    }
    return path[to];
}

class Fitter {
public:
    explicit Fitter(const TriangleSoup& pose) : pose_(pose) {}

    bool Run(std::string& reason)
    {
        Vec3d high;
        if (!pose_.Bounds(low_, high)) {
            reason = "the model has no triangles";
            return false;
        }
        const double tall = high.z - low_.z;
        if (!(tall > 0)) {
            reason = "the model is too flat to hold a body";
            return false;
        }
        // Layers over the height; a model that is wide for its height (lying,
        // crouching, arms spread wide) gets no more cells across.
        const double widest = std::max(high.x - low_.x, high.y - low_.y);
        solid_ = VoxelSolid::Build(pose_, std::max(tall / kLayers, widest / kCellsAcross));
        const std::vector<int> volumes = solid_.PieceVolumes();
        int bodies = 0;
        for (int volume : volumes)
            bodies += volume >= kSecondBody * volumes.front();
        if (bodies > 1) {
            reason = "it holds " + std::to_string(bodies) + " separate figures; fit one at a time";
            return false;
        }
        grid_ = solid_.Core();
        layers_ = std::make_unique<LayerPieces>(grid_);
        scan_ = std::make_unique<BodyScan>(grid_, *layers_);
        if (!scan_->Run(reason))
            return false;
        if (!scan_->legsSplit && !scan_->neckFound) {
            reason = "it shows neither two legs nor a head on a neck";
            return false;
        }
        // A standing body is much taller than its chest is wide.
        if (2 * scan_->chestHalfWidth > kWidestChest * scan_->Height()) {
            reason = "it is too wide for its height to be a standing figure";
            return false;
        }
        if (!scan_->legsSplit)
            estimated_.push_back("legs");
        else if (scan_->legsHidden)
            estimated_.push_back("hips");
        if (!scan_->neckFound)
            estimated_.push_back("neck");
        arms_ = TraceArms(*scan_, solid_);

        headTopZ_ = LayerZ(scan_->headTop + 0.5);
        height_ = headTopZ_ - low_.z;
        scale_ = height_ / kDefaultHeight;
        PlaceLegs();
        PlaceSpine();
        PlaceArms();
        PlaceMinorJoints();
        return true;
    }

    std::array<Vec3d, kJointCount> joints{};  // pose axes
    std::vector<std::string>& Estimated() { return estimated_; }
    double Height() const { return height_; }
    int Facing() const { return facing_; }

private:
    Vec3d World(double cx, double cy, double cz) const { return grid_.origin + Vec3d(cx, cy, cz) * grid_.size; }
    // The height of a layer coordinate (a layer's middle is at its index + 0.5).
    double LayerZ(double layer) const { return grid_.origin.z + layer * grid_.size; }
    int LayerOf(double z) const { return std::clamp(grid_.CellZ(z), 0, grid_.nz - 1); }
    // The trunk's centre at a height, in world units.
    Vec3d TrunkAt(double z) const
    {
        const auto c = scan_->TrunkCentre(LayerOf(z));
        const Vec3d w = World(c[0], c[1], 0);
        return {w.x, w.y, z};
    }
    Vec3d LegAt(int side, double z) const
    {
        const auto c = scan_->LegCentre(side, LayerOf(z));
        const Vec3d w = World(c[0], c[1], 0);
        return {w.x, w.y, z};
    }

    // The mean of the legs' cells between two heights (shares of the body's
    // height above the floor); nothing when there are none.
    std::optional<Vec3d> LegCellsCentre(double from, double to) const
    {
        Vec3d sum;
        int count = 0;
        const int first = LayerOf(low_.z + from * height_), last = LayerOf(low_.z + to * height_);
        for (int z = first; z <= last; ++z) {
            for (int y = 0; y < grid_.ny; ++y) {
                for (int x = 0; x < grid_.nx; ++x) {
                    if (scan_->legCells[grid_.Index(x, y, z)]) {
                        sum += World(x + 0.5, y + 0.5, z + 0.5);
                        ++count;
                    }
                }
            }
        }
        if (count == 0)
            return std::nullopt;
        return sum * (1.0 / count);
    }

    // Calls visit(x, y, z, where) for every cell of the layers that touch
    // the ground (the lowest 3% of the body).
    template <typename Visit>
    void ForSoleCells(Visit visit) const
    {
        for (int z = scan_->floor; z <= LayerOf(low_.z + 0.03 * height_); ++z) {
            for (const LayerPiece& piece : layers_->Pieces(z)) {
                for (int k = 0; k < piece.area; ++k) {
                    const int cell = layers_->Cells(z)[piece.firstCell + k];
                    const int x = cell % grid_.nx, y = cell / grid_.nx;
                    visit(x, y, z, World(x + 0.5, y + 0.5, z + 0.5));
                }
            }
        }
    }

    // The middle of one side's half of what touches the ground (the
    // left half lies on +y of `across`).
    std::optional<Vec3d> FootprintCentre(int side, double across) const
    {
        Vec3d sum;
        int count = 0;
        ForSoleCells([&](int, int, int, const Vec3d& p) {
            if ((side == 0) == (p.y > across)) {
                sum += p;
                ++count;
            }
        });
        if (count == 0)
            return std::nullopt;
        return sum * (1.0 / count);
    }

    void PlaceLegs()
    {
        const double crotchZ = LayerZ(scan_->crotch);
        const double ankleZ = low_.z + 2.0 * scale_;
        for (int side = 0; side < 2; ++side) {
            const LegJoints& leg = kLegs[side];
            Vec3d hip, ankle, knee;
            const double thighShare = DefaultBoneLengths[leg.thighBone] /
                                      (DefaultBoneLengths[leg.thighBone] + DefaultBoneLengths[leg.calfBone]);
            if (scan_->legsSplit) {
                // Across, the hip is over the thigh's middle a little below
                // the crotch, clear of where the legs join the body.
                const Vec3d thigh = LegAt(side, crotchZ - 0.04 * height_);
                hip = {thigh.x, thigh.y, crotchZ + 1.6 * scale_};
                // The ankle under the shin, its line carried down past the
                // top of the foot.
                const Vec3d shinLow = LegAt(side, low_.z + 0.10 * height_);
                const Vec3d shinHigh = LegAt(side, low_.z + 0.18 * height_);
                const double t = (ankleZ - shinLow.z) / (shinHigh.z - shinLow.z);
                ankle = shinLow + (shinHigh - shinLow) * t;
                ankle.z = ankleZ;

                // The knee where the leg bends, or at its proportion along it.
                const Vec3d straight = hip + (ankle - hip) * thighShare;
                knee = LegAt(side, straight.z);
                double bend = 0;
                Vec3d bentAside;
                const Vec3d axis = Normalize(ankle - hip);
                for (double f = 0.3; f <= 0.7; f += 0.02) {
                    const Vec3d p = LegAt(side, hip.z + (ankle.z - hip.z) * f);
                    const Vec3d off = Aside(p, hip, axis);
                    if (Length(off) > bend) {
                        bend = Length(off);
                        bentAside = off;
                        if (bend > kClearBend * height_)
                            knee = p;
                    }
                }
                // Knees bend forwards.
                if (bend > kClearBend * height_)
                    facingVotes_ += std::clamp(bentAside.x / (kClearBend * height_), -2.0, 2.0);
            } else {
                // Legs that cannot be told apart (joined, under a long
                // skirt): straight from the hips, the skeleton's width apart,
                // to the middle of each half of the footprint.
                const Vec3d pelvis = TrunkAt(crotchZ);
                const double outward = side == 0 ? 1.0 : -1.0;
                hip = {pelvis.x, pelvis.y + outward * kHipOut * scale_, crotchZ + 1.6 * scale_};
                ankle = {hip.x, hip.y, ankleZ};
                if (const auto foot = FootprintCentre(side, pelvis.y))
                    ankle = {foot->x - kHeelToMiddle * DefaultBoneLengths[leg.footBone] * scale_, foot->y, ankleZ};
                knee = hip + (ankle - hip) * thighShare;
            }

            // The toes: over the sole, as far along the foot as it reaches.
            // This leg's cells of the sole: those nearer its centre than
            // the other leg's.
            Vec3d footCentre;
            int footCells = 0;
            std::vector<Vec3d> sole;
            ForSoleCells([&](int x, int y, int z, const Vec3d& p) {
                if (!scan_->legCells[grid_.Index(x, y, z)])
                    return;
                const Vec3d mine = LegAt(side, p.z), other = LegAt(1 - side, p.z);
                if (std::hypot(p.x - mine.x, p.y - mine.y) > std::hypot(p.x - other.x, p.y - other.y))
                    return;
                sole.push_back(p);
                footCentre += p;
                ++footCells;
            });
            Vec3d along(1, 0, 0);
            if (footCells > 0) {
                footCentre = footCentre * (1.0 / footCells);
                const Vec3d flat(footCentre.x - ankle.x, footCentre.y - ankle.y, 0);
                // Feet turn out, but they do not point backwards.
                if (Length(flat) > 0.01 * height_ && flat.x > 0.3 * Length(flat))
                    along = Normalize(flat);
            }
            double reach = 0;
            for (const Vec3d& p : sole)
                reach = std::max(reach, Dot(Vec3d(p.x - ankle.x, p.y - ankle.y, 0), along));
            const double footLength = DefaultBoneLengths[leg.footBone] * scale_;
            const double toesAt = std::max(reach - 0.05 * footLength, 0.3 * footLength);
            Vec3d toes = ankle + along * toesAt;
            toes.z = low_.z + 0.6 * (ankleZ - low_.z);

            joints[leg.hip] = hip;
            joints[leg.knee] = knee;
            joints[leg.ankle] = ankle;
            joints[leg.toes] = toes;
        }
        // The feet reach forward from under the shins: the way the
        // character faces.
        const auto sole = LegCellsCentre(0.0, 0.03);
        const auto shinLow = LegCellsCentre(0.09, 0.11), shinHigh = LegCellsCentre(0.17, 0.19);
        if (sole && shinLow && shinHigh) {
            const double t = (sole->z - shinLow->z) / (shinHigh->z - shinLow->z);
            const double lead = sole->x - (shinLow->x + (shinHigh->x - shinLow->x) * t);
            facingVotes_ += std::clamp(lead / (0.012 * height_), -2.0, 2.0);
        }
    }

    void PlaceSpine()
    {
        const Vec3d hips = (joints[kLegs[0].hip] + joints[kLegs[1].hip]) * 0.5;
        // The neck runs from the top of the shoulders to the narrowing under
        // the head; without a neck to go by, the skeleton's own proportions
        // below the top of the head.
        double skullBaseZ = headTopZ_ - 5.08 * scale_;
        double collarZ = skullBaseZ - 2.35 * scale_;
        if (scan_->neckFound) {
            skullBaseZ = LayerZ(scan_->neck + 0.5 + 0.25 * (scan_->headWidest - scan_->neck));
            collarZ = std::min(LayerZ(scan_->shoulderLine + 1), skullBaseZ - 0.02 * height_);
        }
        const double rootZ = std::min(hips.z + 3.0 * scale_, collarZ - 0.2 * height_);
        joints[kRoot] = TrunkAt(rootZ);
        joints[kLowerBack] = TrunkAt(rootZ + (collarZ - rootZ) * (1.89 / 16.26));
        joints[kUpperBack] = TrunkAt(rootZ + (collarZ - rootZ) * (4.57 / 16.26));
        joints[kCollar] = TrunkAt(collarZ);
        joints[kSkullBase] = TrunkAt(skullBaseZ);
        const Vec3d head = TrunkAt(LayerZ(scan_->headWidest + 0.5));
        joints[kHeadTop] = {head.x, head.y, headTopZ_};
        // The face juts out in front of the neck.
        const Vec3d neck = TrunkAt(LayerZ(scan_->neck + 0.5));
        facingVotes_ += std::clamp((head.x - neck.x) / (0.01 * height_), -1.0, 1.0);
        if (facingVotes_ >= 1.0)
            facing_ = 1;
        else if (facingVotes_ <= -1.0)
            facing_ = -1;
    }

    void PlaceArms()
    {
        const double shoulderZ = joints[kCollar].z - 2.27 * scale_;
        const double shoulderTopZ = LayerZ(scan_->shoulderLine + 1);
        for (int side = 0; side < 2; ++side) {
            const ArmJoints& arm = kArms[side];
            const double outward = side == 0 ? 1.0 : -1.0;
            const double reachOut = scan_->chestHalfWidth;
            const ArmPath& path = arms_[side];
            Vec3d shoulder, elbow, wrist, hand;
            bool traced = false;
            if (path.found) {
                // The shoulder is where the path leaves the trunk's width.
                const std::vector<Vec3d>& p = path.points;
                int s = -1;
                for (int i = static_cast<int>(p.size()) - 1; i >= 0; --i) {
                    const double lateral = p[i].y - scan_->TrunkCentre(static_cast<int>(p[i].z))[1];
                    if (outward * lateral >= reachOut) {
                        s = i;
                        break;
                    }
                }
                if (s > 0) {
                    // The arm from where it leaves the trunk's width to the
                    // tip of the hand.
                    std::vector<Vec3d> limb;
                    for (int i = s; i >= 0; --i)
                        limb.push_back(World(p[i].x, p[i].y, p[i].z));
                    const double length = PathLength(limb, 0, static_cast<int>(limb.size()) - 1);
                    const int last = static_cast<int>(limb.size()) - 1;
                    // The shoulder: the upper arm's line carried into the
                    // trunk to the shoulders' width (the path itself curves
                    // through the armpit), or else where the path leaves it.
                    const double across = TrunkAt(limb[0].z).y + outward * reachOut * kShoulderOut * grid_.size;
                    const Vec3d a = PointAlong(limb, 0, last, 0.08 * length);
                    const Vec3d b = PointAlong(limb, 0, last, 0.33 * length);
                    const Vec3d d = Normalize(b - a);
                    // An arm hanging down meets the trunk along its side; its
                    // joint is then an arm's thickness below the top of the
                    // shoulders.
                    shoulder = {limb[0].x, across, shoulderTopZ - kArmRadius * height_};
                    if (std::abs(d.y) >= kOutstretched) {
                        const double t = (across - a.y) / d.y;
                        if (t <= 0 && -t <= 0.35 * length)
                            shoulder = a + d * t;
                    }
                    limb.insert(limb.begin(), shoulder);
                    const double total = PathLength(limb, 0, last + 1);
                    const double upper = DefaultBoneLengths[arm.upperBone], lower = DefaultBoneLengths[arm.lowerBone];
                    const double handLength = DefaultBoneLengths[arm.openBone];
                    const double toWrist = total * (upper + lower) / (upper + lower + handLength);
                    wrist = PointAlong(limb, 0, last + 1, toWrist);
                    elbow = PointAlong(limb, 0, last + 1, toWrist * upper / (upper + lower));
                    // A clear bend in the middle of the arm puts the elbow
                    // where it is.
                    const Vec3d axis = Normalize(wrist - shoulder);
                    double bend = 0;
                    Vec3d bent;
                    for (double f = 0.25; f <= 0.75; f += 0.02) {
                        const Vec3d q = PointAlong(limb, 0, last + 1, f * toWrist);
                        const Vec3d off = Aside(q, shoulder, axis);
                        if (Length(off) > bend) {
                            bend = Length(off);
                            bent = q;
                        }
                    }
                    if (bend > kClearElbow * Length(wrist - shoulder))
                        elbow = bent;
                    hand = limb.back() - wrist;
                    traced = true;
                }
            }
            if (!traced) {
                estimated_.push_back(std::string(kSideNames[side]) + " arm");
                const Vec3d trunk = TrunkAt(shoulderZ);
                shoulder = {trunk.x, trunk.y + outward * reachOut * kShoulderOut * grid_.size, shoulderZ};
                elbow = shoulder - Vec3d(0, 0, DefaultBoneLengths[arm.upperBone] * scale_);
                wrist = elbow - Vec3d(0, 0, DefaultBoneLengths[arm.lowerBone] * scale_);
                hand = {0, 0, -1};
            }
            if (Length(hand) < 0.2 * DefaultBoneLengths[arm.openBone] * scale_)
                hand = wrist - elbow;
            const Vec3d along = Normalize(hand);
            joints[arm.shoulder] = shoulder;
            joints[arm.elbow] = elbow;
            joints[arm.wrist] = wrist;
            joints[arm.fingertips] = wrist + along * (DefaultBoneLengths[arm.openBone] * scale_);
            joints[arm.grip] = wrist + along * (DefaultBoneLengths[arm.closedBone] * scale_);
            handTurn_[side] = along;
        }
    }

    // The joints the geometry does not show: their default offsets, scaled,
    // from their parents; those held in a hand turned with it.
    void PlaceMinorJoints()
    {
        const Vec3d defaultHand[2] = {Normalize(DefaultOffset(kArms[0].fingertips)),
                                      Normalize(DefaultOffset(kArms[1].fingertips))};
        for (int j : {16, 22, 23, 24, 25, 29, 30, 31, 32, 33, 34, 35, 36, 37}) {
            Vec3d offset = DefaultOffset(j) * scale_;
            if (j == 16)
                offset = TurnShortest(defaultHand[0], handTurn_[0], offset);
            else if (j >= 22 && j <= 25)
                offset = TurnShortest(defaultHand[1], handTurn_[1], offset);
            joints[j] = joints[JointParents[j]] + offset;
        }
    }

    const TriangleSoup& pose_;
    Vec3d low_;
    VoxelSolid solid_;  // the whole solid
    VoxelSolid grid_;   // its core, which the scan reads
    std::unique_ptr<LayerPieces> layers_;
    std::unique_ptr<BodyScan> scan_;
    std::array<ArmPath, 2> arms_;
    std::vector<std::string> estimated_;
    double headTopZ_ = 0, height_ = 0, scale_ = 1;
    int facing_ = 0;
    double facingVotes_ = 0;  // for facing +x (pose axes), against
    Vec3d handTurn_[2];
};

// The fit of a model that already stands upright facing the front view:
// no turn, and a note of which way its feet and face point.
struct UprightFit {
    SkeletonFit fit;
    int facing = 0;  // +1: faces the front view; -1: faces away; 0: cannot tell
};

TriangleSoup Turned(const TriangleSoup& soup, const AxisTurn& turn)
{
    TriangleSoup out = soup;
    for (Vec3d& p : out.points)
        p = turn.Apply(p);
    return out;
}

UprightFit FitUpright(const TriangleSoup& scene)
{
    UprightFit result;
    // Pose axes: x forward (towards the front view's camera), y left, z up.
    TriangleSoup pose = scene;
    for (Vec3d& p : pose.points)
        p.x = -p.x;
    Fitter fitter(pose);
    std::string reason;
    if (!fitter.Run(reason)) {
        result.fit.reason = reason;
        return result;
    }
    result.fit.fitted = true;
    for (int j = 0; j < kJointCount; ++j)
        result.fit.joints[j] = {-fitter.joints[j].x, fitter.joints[j].y, fitter.joints[j].z};
    result.fit.estimated = fitter.Estimated();
    result.fit.height = fitter.Height();
    result.facing = fitter.Facing();
    return result;
}

}  // namespace

SkeletonFit FitSkeleton(const TriangleSoup& scene, int determinant)
{
    SkeletonFit fit;
    const UpDirection up = FindUpDirection(scene);
    if (!up.found) {
        fit.reason = up.reason;
        return fit;
    }
    // Up onto +z, left to right across y; the remaining axis, front to back,
    // falls on x with the sign the determinant asks for.
    AxisTurn turn = AxisTurn::Mapping(up.axis, up.sign, 2, 1, up.lateralAxis, 1, 1, 1, determinant);
    // Of the two ways round, keep the one that changes the model least.
    const AxisTurn halfTurn = AxisTurn::Mapping(0, 1, 0, -1, 1, 1, 1, -1, 1);
    const AxisTurn other = halfTurn.After(turn);
    if (TransformsFor(other).size() < TransformsFor(turn).size())
        turn = other;
    UprightFit upright = FitUpright(Turned(scene, turn));
    bool facingKnown = upright.facing != 0;
    if (upright.facing < 0) {
        turn = halfTurn.After(turn);
        upright = FitUpright(Turned(scene, turn));
        facingKnown = upright.facing != 0;
    }
    fit = upright.fit;
    fit.turn = turn;
    if (fit.fitted && !facingKnown)
        fit.estimated.insert(fit.estimated.begin(), "facing");
    return fit;
}
