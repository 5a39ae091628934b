// Body-part generation as first written: every pair of bones scans every edge
// of the mesh. Kept as the reference the fast form must agree with.

#include "LiteralBodyParts.h"

#include <cstdio>
#include <string>

namespace {

// How many of the three corners the vertex set holds.
int CornersHeld(const VertexSet& set, const int corners[3])
{
    return int(set.Test(corners[0])) + int(set.Test(corners[1])) + int(set.Test(corners[2]));
}

}  // namespace

bool LiteralGenerateBodyParts(SkeletonModel& model, TriangleSet& problem)
{
    auto& bones = model.bones;
    auto& importedModel = model.importedModel;
    auto Tell = [&](const std::string& text) {
        if (model.owner)
            model.owner->ShowMessage(text);
    };
    auto Log = [&](const char* format, const char* first = nullptr, const char* second = nullptr) {
        if (!model.owner)
            return;
        char text[256];
        std::snprintf(text, sizeof text, format, first, second);
        model.owner->LogLine(text);
    };
    C3dImportShape* shape = importedModel.Shape();
    if (!shape) {
        Tell("No imported mesh to generate parts from.");
        return false;
    }
    Log("Generating body parts from mesh...");
    problem.Clear();
    ModelMesh& mesh = importedModel.mesh;
    const int triangleCount = mesh.SafeTriangleCount();

    // No triangle may be bound to two bones.
    for (int t = 0; t < triangleCount; ++t) {
        int owners = 0;
        for (int b = 0; b < kBoneCount; ++b) {
            if (bones[b].boundTriangles.Test(t) && ++owners > 1) {
                problem.SetRange(t, 1);
                break;
            }
        }
    }
    if (problem.Count() > 0)
        return false;

    // Each bone's part starts as the corners of its bound triangles.
    for (Bone& bone : bones) {
        bone.partVertices.Clear();
        const TriangleSet& bound = bone.boundTriangles;
        for (int t = bound.FindSetRun(0, 1); t >= 0; t = bound.FindSetRun(t + 1, 1)) {
            int corners[3];
            if (!mesh.GetTriangle(t, corners[0], corners[1], corners[2]))
                continue;
            for (int v : corners)
                bone.partVertices.SetRange(v, 1);
        }
    }

    // An unbound triangle must hang on one part by two of its corners.
    problem.SetRange(0, triangleCount);
    for (const Bone& bone : bones)
        problem.Subtract(bone.boundTriangles);
    for (int t = problem.FindSetRun(0, 1); t >= 0; t = problem.FindSetRun(t + 1, 1)) {
        int corners[3];
        if (!mesh.GetTriangle(t, corners[0], corners[1], corners[2]))
            continue;
        for (const Bone& bone : bones) {
            if (CornersHeld(bone.partVertices, corners) >= 2) {
                problem.ClearRange(t, 1);
                break;
            }
        }
    }
    if (problem.Count() > 0)
        return false;

    // Edges shared by two parts stay with the bone of lower index: the pairs
    // come in index order, so the lower bone is always the first of a pair
    // that still shares the edge.
    const int edgeCount = mesh.EdgeCount();
    BitSet marks;
    if (edgeCount > 0 && !marks.Allocate(edgeCount))
        return false;
    for (int b1 = 0; b1 < kBoneCount; ++b1) {
        for (int b2 = 0; b2 < kBoneCount; ++b2) {
            if (b2 == b1)
                continue;
            Log("Checking edges common to '%s' and '%s'...", BoneName(b1).c_str(), BoneName(b2).c_str());
            const VertexSet& first = bones[b1].partVertices;
            VertexSet& second = bones[b2].partVertices;
            for (int e = 0; e < edgeCount; ++e) {
                int p = 0, q = 0;
                if (mesh.GetEdge(e, p, q) && first.Test(p) && first.Test(q) && second.Test(p) && second.Test(q))
                    marks.SetRange(e, 1);
            }
            for (int e = marks.FindSetRun(0, 1); e >= 0; e = marks.FindSetRun(e + 1, 1)) {
                int p = 0, q = 0;
                mesh.GetEdge(e, p, q);
                second.ClearRange(p, 1);
                second.ClearRange(q, 1);
            }
            marks.ClearRange(0, edgeCount);
        }
    }

    // A single vertex shared by several parts stays with the lowest bone; a
    // used vertex on no part is an error.
    VertexSet unassigned;
    const VertexSet& used = mesh.usedVertices;
    for (int v = used.FindSetRun(0, 1); v >= 0; v = used.FindSetRun(v + 1, 1)) {
        bool kept = false;
        for (Bone& bone : bones) {
            if (!bone.partVertices.Test(v))
                continue;
            if (kept)
                bone.partVertices.ClearRange(v, 1);
            kept = true;
        }
        if (!kept)
            unassigned.SetRange(v, 1);
    }
    if (unassigned.Count() > 0) {
        for (int v = unassigned.FindSetRun(0, 1); v >= 0; v = unassigned.FindSetRun(v + 1, 1)) {
            int cursor = -1;
            while (mesh.FindTriangleWithVertex(cursor, v))
                problem.SetRange(cursor, 1);
        }
        return false;
    }

    // Moves of the model since it was imported count.
    shape->ReadIntoMesh(mesh, model.sceneFrame, false);

    Log("Rotating body parts to default position...");
    model.RegenerateBodyParts();
    model.UpdateGeneratedModel();
    Log("Part generation completed (View Generated Model).");
    return true;
}

