#include "rigging/DistanceField.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int32_t kFar = std::numeric_limits<std::int32_t>::max() / 4;

// One pass of the exact squared distance transform along a line of n values
// spaced `stride` apart (the lower envelope of parabolas).
void Pass(std::int32_t* values, int n, int stride, std::vector<std::int32_t>& f, std::vector<int>& v,
          std::vector<double>& z)
{
    for (int i = 0; i < n; ++i)
        f[i] = values[std::size_t(i) * stride];
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (f[q] >= kFar)
            continue;
        double s = 0.0;
        while (k >= 0) {
            const int p = v[k];
            s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
            if (s > z[k])
                break;
            --k;
        }
        ++k;
        v[k] = q;
        z[k] = k == 0 ? -1e300 : s;
        z[k + 1] = 1e300;
    }
    if (k < 0)
        return;  // nothing outside on this line yet
    int j = 0;
    for (int q = 0; q < n; ++q) {
        while (z[j + 1] < q)
            ++j;
        const std::int32_t d = q - v[j];
        values[std::size_t(q) * stride] = std::min(d * d + f[v[j]], kFar);
    }
}

}  // namespace

std::vector<std::int32_t> SquaredDepths(const VoxelSolid& grid)
{
    // Squared distances stay far below the int range: no axis has more than
    // a few hundred cells.
    const std::size_t count = grid.cells.size();
    std::vector<std::int32_t> d(count);
    for (std::size_t i = 0; i < count; ++i)
        d[i] = grid.cells[i] ? kFar : 0;
    const int longest = std::max({grid.nx, grid.ny, grid.nz});
    std::vector<std::int32_t> f(longest);
    std::vector<int> v(longest);
    std::vector<double> z(longest + 1);
    for (int zz = 0; zz < grid.nz; ++zz)
        for (int y = 0; y < grid.ny; ++y)
            Pass(&d[grid.Index(0, y, zz)], grid.nx, 1, f, v, z);
    for (int zz = 0; zz < grid.nz; ++zz)
        for (int x = 0; x < grid.nx; ++x)
            Pass(&d[grid.Index(x, 0, zz)], grid.ny, grid.nx, f, v, z);
    for (int y = 0; y < grid.ny; ++y)
        for (int x = 0; x < grid.nx; ++x)
            Pass(&d[grid.Index(x, y, 0)], grid.nz, grid.nx * grid.ny, f, v, z);
    return d;
}
