/*
 * Inverts a 3 x 3 matrix by cofactors and builds the inverse of an affine transform on it.
 */
#include "kit/C3dTransform.h"

C3dMatrix Inverse(const C3dMatrix& a)
{
    const auto& m = a.m;
    double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    C3dMatrix r;
    // Just an exact zero counts as singular; a tiny determinant is still divided by.
    if (det == 0.0) {
        for (auto& row : r.m)
            for (double& v : row)
                v = 0.0;
        return r;
    }
    double k = 1.0 / det;
    // The cofactors of row 0 fill column 0, because the inverse is the transposed cofactor matrix
    // over the determinant.
    r.m[0][0] = c00 * k;
    r.m[1][0] = c01 * k;
    r.m[2][0] = c02 * k;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    return r;
}

C3dTransform C3dTransform::Inverse() const
{
    C3dMatrix inverse = ::Inverse(linear);
    // Undoes the translation in the inverted space: scale 2 with translation 6 gives scale 0.5
    // with translation -3.
    return {inverse, -(inverse * translation)};
}
