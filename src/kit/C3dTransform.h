#pragma once
// An affine transform p -> linear * p + translation, double precision. A frame's
// local transform and its local-to-world transform are both of this form.

#include "kit/C3dMatrix.h"
#include "kit/Vector3.h"

struct C3dTransform {
    C3dMatrix linear;
    Vec3d translation;

    Vec3d ApplyToPoint(const Vec3d& p) const { return linear * p + translation; }
    Vec3d ApplyToVector(const Vec3d& v) const { return linear * v; }

    // this after inner: p -> this(inner(p)).
    C3dTransform operator*(const C3dTransform& inner) const
    {
        return {linear * inner.linear, linear * inner.translation + translation};
    }

    // The inverse transform; a singular linear part (a zero scale) inverts to
    // zero rather than to infinities.
    C3dTransform Inverse() const;
};

// Inverse of a 3 x 3 matrix; zero when the matrix is singular.
C3dMatrix Inverse(const C3dMatrix& m);
