// The kit's primitive builders: sphere, tube and cone. Every triangle is wound
// so that (b - a) x (c - a) points out of the solid.

#include <cmath>
#include <numbers>

#include "kit/C3dShape.h"
#include "kit/C3dRevision.h"

void C3dShape::AddTriangle(int a, int b, int c, const Vec3d& inside)
{
    Vec3d pa = vertices_[a], pb = vertices_[b], pc = vertices_[c];
    Vec3d centroid = (pa + pb + pc) * (1.0 / 3.0);
    // For a convex solid, centroid - inside points outward, so a negative product means the normal
    // faces inward, and swapping two corners turns it round. Callers may therefore pass corners in
    // either winding. With inside at the origin, (1, 0, 0), (0, 1, 0), (0, 0, 1) gives the normal
    // (1, 1, 1) and is kept.
    if (Dot(Cross(pb - pa, pc - pa), centroid - inside) < 0.0)
        std::swap(a, c);
    faceStarts_.push_back(static_cast<int>(faceCorners_.size()));
    faceCorners_.insert(faceCorners_.end(), {a, b, c});
    faceLooks_.push_back(FaceLook{});
    textureAllOver_.reset();
}

bool C3dShape::CreateSphere(double radius, int bands)
{
    if (radius <= 0.0 || bands < 2)
        return false;
    // Reached only with valid arguments, so a refused call leaves the old geometry in place.
    ResetGeometry();
    // Makes the angular step pi / bands in both directions: 4 bands give 8 segments of 45 degrees.
    const int segments = 2 * bands;
    const double pi = std::numbers::pi;
    vertices_.push_back(Vec3d(0, radius, 0).ToFloat());
    for (int i = 1; i < bands; ++i) {
        double theta = pi * i / bands;
        for (int j = 0; j < segments; ++j) {
            double phi = 2.0 * pi * j / segments;
            vertices_.push_back(
                Vec3d(radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                      radius * std::sin(theta) * std::sin(phi))
                    .ToFloat());
        }
    }
    vertices_.push_back(Vec3d(0, -radius, 0).ToFloat());
    const int south = VertexCount() - 1;
    // Vertex 0 is the north pole, so ring 1 starts at 1. The modulo closes the ring: with 8
    // segments, ring(2, 8) is 9, the same as ring(2, 0).
    auto ring = [&](int i, int j) { return 1 + (i - 1) * segments + (j % segments); };
    const Vec3d centre;
    for (int j = 0; j < segments; ++j) {
        AddTriangle(0, ring(1, j), ring(1, j + 1), centre);
        // Splits each quad between neighbouring rings into two triangles. With 2 bands there is
        // one ring and this loop does not run; with 4 bands the sphere has 26 vertices and 48
        // triangles.
        for (int i = 1; i + 1 < bands; ++i) {
            AddTriangle(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), centre);
            AddTriangle(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1), centre);
        }
        AddTriangle(south, ring(bands - 1, j + 1), ring(bands - 1, j), centre);
    }
    GenerateNormals();
    geometryRevision_ = NextKitRevision();
    return true;
}

bool C3dShape::CreateCone(const Vector3& from, double fromRadius, bool capFrom, const Vector3& to,
                          double toRadius, bool capTo, int sides)
{
    Vec3d a = from, b = to;
    Vec3d axis = b - a;
    if (Length(axis) == 0.0 || sides < 3 || fromRadius < 0.0 || toRadius < 0.0 ||
        (fromRadius == 0.0 && toRadius == 0.0))
        return false;
    ResetGeometry();
    // A helper nearly parallel to the axis would make the cross product almost vanish, so x
    // replaces y once the axis is within about 26 degrees of the y axis.
    Vec3d helper = std::abs(Normalize(axis).y) < 0.9 ? Vec3d(0, 1, 0) : Vec3d(1, 0, 0);
    Vec3d u = Normalize(Cross(axis, helper));
    Vec3d v = Normalize(Cross(axis, u));
    // The midpoint of the axis lies within the solid, which is what AddTriangle needs to wind both
    // the side and the caps.
    const Vec3d inside = (a + b) * 0.5;

    // One ring of vertices per end, or a single point for a zero radius.
    auto addRing = [&](const Vec3d& centre, double radius) {
        int first = VertexCount();
        if (radius == 0.0) {
            vertices_.push_back(centre.ToFloat());
            return first;
        }
        for (int k = 0; k < sides; ++k) {
            double angle = 2.0 * std::numbers::pi * k / sides;
            vertices_.push_back((centre + u * (radius * std::cos(angle)) + v * (radius * std::sin(angle))).ToFloat());
        }
        return first;
    };
    // Must test the radius just as addRing does: a pointed end has a single vertex, which serves
    // for every k.
    auto at = [&](int first, double radius, int k) { return radius == 0.0 ? first : first + k % sides; };

    int ringA = addRing(a, fromRadius);
    int ringB = addRing(b, toRadius);
    for (int k = 0; k < sides; ++k) {
        int a0 = at(ringA, fromRadius, k), a1 = at(ringA, fromRadius, k + 1);
        int b0 = at(ringB, toRadius, k), b1 = at(ringB, toRadius, k + 1);
        // At a pointed end a0 and a1 are the same vertex, so the triangle with its edge there is
        // left out. A cone gets one side triangle per side, a tube two.
        if (fromRadius != 0.0)
            AddTriangle(a0, a1, b0, inside);
        if (toRadius != 0.0)
            AddTriangle(a1, b1, b0, inside);
    }
    // Caps get their own vertices so that their normals stay flat.
    auto addCap = [&](const Vec3d& centre, double radius) {
        int hub = VertexCount();
        vertices_.push_back(centre.ToFloat());
        int rim = addRing(centre, radius);
        for (int k = 0; k < sides; ++k)
            AddTriangle(hub, rim + k, rim + (k + 1) % sides, inside);
    };
    // A cap adds a hub and its own rim: a tube of 12 sides with both caps has 24 + 2 * 13 = 50
    // vertices.
    if (capFrom && fromRadius > 0.0)
        addCap(a, fromRadius);
    if (capTo && toRadius > 0.0)
        addCap(b, toRadius);
    GenerateNormals();
    geometryRevision_ = NextKitRevision();
    return true;
}
