#pragma once
// A bone of the skeleton: a unit tube along its shape's local z axis, placed
// at its start joint, aimed at its end joint and stretched by its length.
// It also carries the triangles bound to it and its body part.

#include "mesh/BitSet.h"
#include "skeleton/BodyElement.h"
#include "skeleton/SkeletonTables.h"

class Joint;

class Bone : public BodyElement {
public:
    Bone() { Reset(); }

    // Builds the visual between two joints (both must have shapes); true.
    bool Attach(Joint* start, Joint* end, int boneIndex, const Vector3& upVector, const std::string& name);
    // Re-places the visual between its joints with the given up vector; true.
    bool Aim(const Vector3& upVector);
    // Stores the length and stretches the visual's local z by it. Stretches
    // accumulate until the orientation is set again.
    void SetLength(double newLength);
    bool Reset();
    bool SetBoundTriangles(const TriangleSet& set) { return boundTriangles.CopyFrom(set); }
    void ClearBoundTriangles() { boundTriangles.Clear(); }
    // Shown white: part of an active mesh node.
    bool IsActive() const { return enabled && !accent; }
    bool HasBodyPart() const { return mesh.vertexCount != 0; }
    void ClearBodyPart();

    VertexSet partVertices;
    TriangleSet boundTriangles;
    // The vertices the body part was built from. A part kept through a later
    // generation (No to the overwrite question, an inactive bone) may no
    // longer match partVertices; only these vertices of it are ever posed.
    VertexSet builtVertices;
    int index = kNoBone;
    Joint* startJoint = nullptr;
    Joint* endJoint = nullptr;
    double length = 0.0;
};
