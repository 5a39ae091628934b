// Retargeting: the capture's floor, its contacts, and keeping ours on our
// floor.

#include "mocap/Retarget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>

#include "mocap/RetargetGeometry.h"

namespace {

// How far above a planted ankle a joint's lowest may be for that joint to
// touch the floor, in our units (our figure is about 60 tall).
constexpr double kTouchMargin = 2.0;
// A joint of the capture this close to its lowest (in our units) is on the
// floor.
constexpr double kContactTolerance = 1.0;

// A foot or hand on the floor may be this far from its place before its
// limb bends, in our units.
constexpr double kBendBeyond = 0.5;
// How long a joint must hold a height for it to count as its lowest.
constexpr double kHeldSeconds = 0.1;
// A limb is not bent for less than this, in our units: no one would see it.
constexpr double kSmallestLift = 0.05;

// The angle of a vector in the file's axes above the horizontal, radians.
double Pitch(const Vec3d& v)
{
    const double length = Length(v);
    return length < kShortest ? 0.0 : std::asin(std::clamp(v.y / length, -1.0, 1.0));
}

bool IsAnkle(int joint)
{
    return joint == 3 || joint == 7;
}

// The lowest of the highest values in each run of `window` consecutive
// values (window 1 .. size): the lowest level the values hold for that long.
// Linear time, with a queue of the candidates for each run's highest.
double LowestHeld(const std::vector<double>& values, std::size_t window)
{
    std::deque<std::size_t> highest;  // indices, their values falling
    double lowest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < values.size(); ++k) {
        while (!highest.empty() && values[highest.back()] <= values[k])
            highest.pop_back();
        highest.push_back(k);
        if (highest.front() + window <= k)
            highest.pop_front();
        if (k + 1 >= window)
            lowest = std::min(lowest, values[highest.front()]);
    }
    return lowest;
}

// NaN entries take the value on the straight line between their nearest
// known neighbours, or the nearest known value at the ends; all zero when
// none is known.
void FillGapsLinearly(std::vector<double>& values)
{
    std::ptrdiff_t known = -1;
    const auto n = static_cast<std::ptrdiff_t>(values.size());
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        if (std::isnan(values[k]))
            continue;
        const double from = known < 0 ? values[k] : values[known];
        for (std::ptrdiff_t g = known + 1; g < k; ++g) {
            const double t = known < 0 ? 1.0 : static_cast<double>(g - known) / static_cast<double>(k - known);
            values[g] = from + (values[k] - from) * t;
        }
        known = k;
    }
    for (std::ptrdiff_t g = known + 1; g < n; ++g)
        values[g] = known < 0 ? 0.0 : values[known];
}

}  // namespace

void Retargeter::FindFloorAndContacts()
{
    const int step = options_.frameStep;
    const int count = (lastFrame_ - options_.firstFrame) / step + 1;

    // The capture's root height, its heights of the contact joints and the
    // pitch of its feet, per frame.
    struct Sample {
        double root = 0.0;
        double theirs[kContactCount] = {};
        double footPitch[2] = {};
    };
    std::vector<Sample> samples(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        BvhFramePose(*bvh_, options_.firstFrame + k * step, frame_);
        Sample& sample = samples[static_cast<std::size_t>(k)];
        sample.root = frame_.positions[map_.source[0]].y;
        for (int c = 0; c < kContactCount; ++c) {
            const int source = map_.source[kContactJoints[c]];
            sample.theirs[c] = source >= 0 ? frame_.positions[source].y : 0.0;
        }
        for (int side = 0; side < 2; ++side) {
            const Segment& foot = segment_[kFootBones[side]];
            if (foot.start >= 0)
                sample.footPitch[side] = Pitch(frame_.positions[foot.end] - frame_.positions[foot.start]);
        }
    }

    // The lowest each joint gets, counting only heights it holds for a
    // tenth of a second, so that a glitch of the capture does not sink its
    // floor. The capture's floor: the lowest its ankles get (its toes, knees
    // or hands when it has no ankles) goes to our ankles' rest height.
    const double held = std::clamp(kHeldSeconds / (bvh_->frameTime * step), 1.0, static_cast<double>(count));
    double ankleFloor = std::numeric_limits<double>::infinity(), anyFloor = ankleFloor;
    std::vector<double> heights(static_cast<std::size_t>(count));
    for (int c = 0; c < kContactCount; ++c) {
        lowest_[c] = std::numeric_limits<double>::infinity();
        if (map_.source[kContactJoints[c]] < 0)
            continue;
        for (int k = 0; k < count; ++k)
            heights[static_cast<std::size_t>(k)] = samples[static_cast<std::size_t>(k)].theirs[c];
        lowest_[c] = LowestHeld(heights, static_cast<std::size_t>(std::lround(held)));
        anyFloor = std::min(anyFloor, lowest_[c]);
        if (IsAnkle(kContactJoints[c]))
            ankleFloor = std::min(ankleFloor, lowest_[c]);
    }
    if (!std::isfinite(ankleFloor))
        ankleFloor = std::isfinite(anyFloor) ? anyFloor : 0.0;
    floor_ = ourFloor_ - ankleFloor * scale_;

    // A joint that gets about as low as a planted ankle touches the floor
    // at its lowest; ours then keeps its height above our floor scaled from
    // the capture's height above that lowest.
    const double reach = kTouchMargin / scale_;
    for (int c = 0; c < kContactCount; ++c)
        touches_[c] = map_.source[kContactJoints[c]] >= 0 && lowest_[c] <= ankleFloor + reach;

    // Our feet are level at rest; a capture's ankle sits above its toes. So
    // each foot of ours points where the capture's points, raised by the
    // pitch the capture's foot has while it stands flat (ankle and toes on
    // the floor), or at its rest when it never does.
    for (int side = 0; side < 2; ++side) {
        Segment& foot = segment_[kFootBones[side]];
        if (foot.start < 0)
            continue;
        std::vector<double> flat;
        for (const Sample& sample : samples)
            if (OnFloor(side, sample.theirs[side]) && OnFloor(2 + side, sample.theirs[2 + side]))
                flat.push_back(sample.footPitch[side]);
        double pitch = Pitch(rest_.positions[foot.end] - rest_.positions[foot.start]);
        if (!flat.empty()) {
            std::nth_element(flat.begin(), flat.begin() + static_cast<std::ptrdiff_t>(flat.size() / 2), flat.end());
            pitch = flat[flat.size() / 2];
        }
        foot.raise = -pitch;
    }

    // Our contact joints' heights above our root, per frame.
    std::vector<std::array<double, kContactCount>> ours(static_cast<std::size_t>(count));
    RetargetedPose pose;
    for (int k = 0; k < count; ++k) {
        BvhFramePose(*bvh_, options_.firstFrame + k * step, frame_);
        PlaceBones(Vec3d(), pose, false);
        for (int c = 0; c < kContactCount; ++c)
            ours[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] = pose.joints[kContactJoints[c]].z;
    }

    // In each frame where the capture has a supporting joint (ankle, toe,
    // knee) on its floor, the root moves up or down so that ours rests on our
    // floor: a planted ankle decides, a toe where no ankle is planted, a knee
    // where neither is. Two planted feet take the middle of what each needs
    // (legs of other proportions than the capture's rarely agree exactly);
    // a leg then bends only where its foot would still be more than half a
    // unit off (see KeepLimbOnFloor). Knees cannot bend that way, so of two
    // the lower decides. Between such frames (a jump, a fall) the change is
    // blended linearly, so the flight keeps its own path.
    correction_.assign(static_cast<std::size_t>(count), std::numeric_limits<double>::quiet_NaN());
    for (int k = 0; k < count; ++k) {
        const Sample& sample = samples[static_cast<std::size_t>(k)];
        const double root = sample.root * scale_ + floor_;
        for (int tier = 0; tier < kSupportCount; tier += 2) {
            const bool feet = tier < kFirstKneeContact;
            double sum = 0.0, highest = -std::numeric_limits<double>::infinity();
            int planted = 0;
            for (int c = tier; c < tier + 2; ++c)
                if (OnFloor(c, sample.theirs[c])) {
                    const double need = TouchHeight(c, sample.theirs[c]) - (root + ours[k][c]);
                    sum += need;
                    highest = std::max(highest, need);
                    ++planted;
                }
            if (planted > 0) {
                correction_[static_cast<std::size_t>(k)] = feet ? sum / planted : highest;
                break;
            }
        }
    }
    FillGapsLinearly(correction_);

    // Whatever the blend gives, no knee goes through the floor (feet are
    // kept out of it by bending their legs).
    for (int k = 0; k < count; ++k) {
        const Sample& sample = samples[static_cast<std::size_t>(k)];
        const double root = sample.root * scale_ + floor_;
        double& correction = correction_[static_cast<std::size_t>(k)];
        for (int c = kFirstKneeContact; c < kSupportCount; ++c)
            if (map_.source[kContactJoints[c]] >= 0)
                correction = std::max(correction, OnOurFloor(c) - (root + ours[k][c]));
    }
}

bool Retargeter::OnFloor(int c, double theirs) const
{
    return touches_[c] && (theirs - lowest_[c]) * scale_ <= kContactTolerance;
}

double Retargeter::OnOurFloor(int c) const
{
    const int joint = kContactJoints[c];
    return c < kFirstKneeContact ? OurRestSkeleton().joints[joint].z : ourFloor_;
}

double Retargeter::TouchHeight(int c, double theirs) const
{
    return OnOurFloor(c) + (theirs - lowest_[c]) * scale_;
}

double Retargeter::HeightCorrection(int f) const
{
    if (correction_.empty())
        return 0.0;
    const double at = static_cast<double>(f - options_.firstFrame) / options_.frameStep;
    const double last = static_cast<double>(correction_.size() - 1);
    if (!(at > 0.0))
        return correction_.front();
    if (at >= last)
        return correction_.back();
    const auto k = static_cast<std::size_t>(at);
    const double t = at - static_cast<double>(k);
    return correction_[k] * (1.0 - t) + correction_[k + 1] * t;
}

void Retargeter::KeepLimbOnFloor(const Limb& limb, const Vec3d& top, Vec3d directions[kBoneCount],
                                 bool bent[kBoneCount]) const
{
    Vec3d& d1 = directions[limb.upper];
    Vec3d& d2 = directions[limb.lower];
    if (Length(d1) == 0.0 || Length(d2) == 0.0)
        return;
    const double l1 = DefaultBoneLengths[limb.upper], l2 = DefaultBoneLengths[limb.lower];
    const double tipLength = DefaultBoneLengths[limb.tip];
    const Vec3d end = top + d1 * l1 + d2 * l2;
    const bool hasTip = Length(directions[limb.tip]) > 0.0 && map_.source[kContactJoints[limb.tipContact]] >= 0;

    // Where the capture's end joint (ankle, wrist) is on its floor, ours goes
    // to within half a unit of its height there; else where its tip (toes,
    // fingertips) is, the tip does. The end never goes through the floor.
    auto theirs = [this](int c) { return frame_.positions[map_.source[kContactJoints[c]]].y; };
    double off = 0.0;
    if (OnFloor(limb.endContact, theirs(limb.endContact)))
        off = TouchHeight(limb.endContact, theirs(limb.endContact)) - end.z;
    else if (hasTip && OnFloor(limb.tipContact, theirs(limb.tipContact)))
        off = TouchHeight(limb.tipContact, theirs(limb.tipContact)) - (end.z + directions[limb.tip].z * tipLength);
    double lift = off > kBendBeyond ? off - kBendBeyond : off < -kBendBeyond ? off + kBendBeyond : 0.0;
    if (map_.source[kContactJoints[limb.endContact]] >= 0)
        lift = std::max(lift, OnOurFloor(limb.endContact) - end.z);
    if (std::fabs(lift) >= kSmallestLift && BendToReach(top, end + Vec3d(0.0, 0.0, lift), l1, l2, d1, d2))
        bent[limb.upper] = bent[limb.lower] = true;

    // A tip that would go through the floor turns up at the end joint, as a
    // foot rolls onto its toes or a hand flattens on the floor.
    if (!hasTip)
        return;
    const double endHeight = top.z + d1.z * l1 + d2.z * l2;
    const double lowest = (OnOurFloor(limb.tipContact) - endHeight) / tipLength;
    if (directions[limb.tip].z >= lowest - 1e-12)
        return;
    for (int tip : {limb.tip, limb.tipTwin})
        if (tip >= 0 && Length(directions[tip]) > 0.0) {
            directions[tip] = WithRise(directions[tip], std::min(lowest, 1.0));
            bent[tip] = true;
        }
}

