/*
 * Computes with signed axis permutations in integers, so combining, inverting and comparing turns
 * is exact. A turn is stored from the result's side: entry i tells which source coordinate lands
 * in i, and with what sign. TransformsFor chains the six basic transforms through After, starting
 * at the identity, until it meets the wanted turn. Determinant separates rotations from mirrors.
 */
#include "rigging/AxisTurn.h"

#include <array>
#include <deque>
#include <utility>

namespace {

double Coordinate(const Vec3d& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The order decides which of several equally short lists TransformsFor finds first.
constexpr std::array<ModelTransform, 6> kTransforms = {ModelTransform::RotateX, ModelTransform::RotateY,
                                                       ModelTransform::RotateZ, ModelTransform::FlipX,
                                                       ModelTransform::FlipY,   ModelTransform::FlipZ};

}  // namespace

AxisTurn AxisTurn::Mapping(int aAxis, int aSign, int bAxis, int bSign, int cAxis, int cSign, int dAxis, int dSign,
                           int determinant)
{
    AxisTurn turn;
    turn.from[bAxis] = aAxis;
    turn.sign[bAxis] = aSign * bSign;
    turn.from[dAxis] = cAxis;
    turn.sign[dAxis] = cSign * dSign;
    // The axis numbers add up to 3, so this finds the axis that neither pair names. Taking +x to
    // +y and +z to +z leaves e = 0 and f = 1.
    const int e = 3 - bAxis - dAxis, f = 3 - aAxis - cAxis;
    turn.from[e] = f;
    turn.sign[e] = 1;
    // Negating one row flips the determinant, so the third sign can meet the request. In that
    // example `from` is {1, 0, 2} with determinant -1; asked for +1, sign[0] becomes -1 and (x, y,
    // z) turns into (-y, x, z).
    if (turn.Determinant() != (determinant < 0 ? -1 : 1))
        turn.sign[e] = -1;
    return turn;
}

AxisTurn AxisTurn::Of(ModelTransform transform)
{
    AxisTurn turn;
    switch (transform) {
    case ModelTransform::RotateX:  // (y, z) becomes (z, -y)
        turn.from[1] = 2;
        turn.from[2] = 1;
        turn.sign[2] = -1;
        break;
    case ModelTransform::RotateY:  // (x, z) becomes (-z, x)
        turn.from[0] = 2;
        turn.sign[0] = -1;
        turn.from[2] = 0;
        break;
    case ModelTransform::RotateZ:  // (x, y) becomes (y, -x)
        turn.from[0] = 1;
        turn.from[1] = 0;
        turn.sign[1] = -1;
        break;
    case ModelTransform::FlipX:
        turn.sign[0] = -1;
        break;
    case ModelTransform::FlipY:
        turn.sign[1] = -1;
        break;
    case ModelTransform::FlipZ:
        turn.sign[2] = -1;
        break;
    }
    return turn;
}

Vec3d AxisTurn::Apply(const Vec3d& p) const
{
    return {sign[0] * Coordinate(p, from[0]), sign[1] * Coordinate(p, from[1]), sign[2] * Coordinate(p, from[2])};
}

AxisTurn AxisTurn::After(const AxisTurn& first) const
{
    AxisTurn turn;
    for (int i = 0; i < 3; ++i) {
        // Follows coordinate i back through this turn, then through `first`. For RotateX after
        // RotateZ, i = 2 reads entry 1 of the first result, -x, and negates it; the whole turn
        // gives (y, z, x).
        turn.from[i] = first.from[from[i]];
        turn.sign[i] = sign[i] * first.sign[from[i]];
    }
    return turn;
}

AxisTurn AxisTurn::Inverse() const
{
    AxisTurn back;
    for (int i = 0; i < 3; ++i) {
        // A sign of 1 or -1 is its own inverse, so only the lookup is reversed.
        back.from[from[i]] = i;
        back.sign[from[i]] = sign[i];
    }
    return back;
}

int AxisTurn::Determinant() const
{
    // The sign of the permutation times the product of the signs.
    int inversions = 0;
    // Counts pairs out of order; an odd count means an odd permutation. {1, 2, 0} has two and is
    // even.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            inversions += from[i] > from[j];
    return (inversions % 2 ? -1 : 1) * sign[0] * sign[1] * sign[2];
}

bool AxisTurn::IsIdentity() const
{
    return *this == Identity();
}

bool operator==(const AxisTurn& a, const AxisTurn& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.from[i] != b.from[i] || a.sign[i] != b.sign[i])
            return false;
    return true;
}

std::vector<AxisTurn> AllAxisTurns()
{
    std::vector<AxisTurn> rotations, mirrors;
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders)
        for (int signs = 0; signs < 8; ++signs) {
            AxisTurn turn;
            for (int i = 0; i < 3; ++i) {
                turn.from[i] = order[i];
                // Bit i of `signs` negates coordinate i: 5 gives -1, 1, -1.
                turn.sign[i] = (signs >> i) & 1 ? -1 : 1;
            }
            (turn.Determinant() > 0 ? rotations : mirrors).push_back(turn);
        }
    rotations.insert(rotations.end(), mirrors.begin(), mirrors.end());
    return rotations;
}

std::vector<ModelTransform> TransformsFor(const AxisTurn& turn)
{
    // Breadth first over the 48 turns, rotations tried before flips, so the
    // answer is short and uses a flip only where a mirror is needed.
    std::deque<std::pair<AxisTurn, std::vector<ModelTransform>>> queue;
    std::vector<AxisTurn> seen;
    queue.push_back({AxisTurn::Identity(), {}});
    seen.push_back(AxisTurn::Identity());
    while (!queue.empty()) {
        auto [current, steps] = queue.front();
        queue.pop_front();
        if (current == turn)
            return steps;
        for (ModelTransform transform : kTransforms) {
            // The new step goes after `current`, so the list reads in order of application.
            const AxisTurn next = AxisTurn::Of(transform).After(current);
            bool known = false;
            for (const AxisTurn& s : seen)
                known = known || s == next;
            if (known)
                continue;
            // Marked when queued, not when taken, so no turn enters the queue twice.
            seen.push_back(next);
            std::vector<ModelTransform> longer = steps;
            longer.push_back(transform);
            queue.push_back({next, std::move(longer)});
        }
    }
    // Reached only if `turn` is not a signed permutation; the identity also gets an empty list.
    return {};
}

std::string TransformName(ModelTransform transform)
{
    switch (transform) {
    case ModelTransform::RotateX: return "Rotate X";
    case ModelTransform::RotateY: return "Rotate Y";
    case ModelTransform::RotateZ: return "Rotate Z";
    case ModelTransform::FlipX: return "Flip X";
    case ModelTransform::FlipY: return "Flip Y";
    case ModelTransform::FlipZ: return "Flip Z";
    }
    return {};
}
