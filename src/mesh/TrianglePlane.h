#pragma once
// Per-triangle record of the ray test: the triangle's plane and the three
// planes through its edges that stand upright on it.

#include "kit/Vector3.h"

struct TrianglePlane {
    Vector3 centroid;          // (a + b + c) / 3
    Vector3 normal;            // unit vector along (b - a) x (c - a)
    Vector3 edgeNormals[3];    // unit normal x (b - a), normal x (c - b), normal x (a - c)
    double planeDistance = 0.0;      // normal . centroid
    double edgeDistances[3] = {};    // edgeNormals[0] . a, edgeNormals[1] . b, edgeNormals[2] . c
};
