// Body-part generation: the checks on the bindings, the sorting of the
// imported mesh's vertices into the bones' parts, and the rebuilding of the
// parts in the current pose.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "mesh/VertexTriangleIndex.h"
#include "skeleton/SkeletonModel.h"

namespace {

// How many of the three corners the vertex set holds.
int CornersHeld(const VertexSet& set, const int corners[3])
{
    return int(set.Test(corners[0])) + int(set.Test(corners[1])) + int(set.Test(corners[2]));
}

}  // namespace

bool SkeletonModel::GenerateBodyParts(TriangleSet& problem, bool inBuiltPose)
{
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
    // that still shares the edge. Each vertex carries the bones whose parts
    // hold it; only edges that two parts hold at both ends can ever be
    // marked, and parts only shrink, so those edges are listed once and the
    // pairs look at them alone.
    std::vector<std::uint64_t> holders(MaxMeshVertices, 0);
    for (int b = 0; b < kBoneCount; ++b) {
        const VertexSet& part = bones[b].partVertices;
        for (int v = part.FindSetRun(0, 1); v >= 0; v = part.FindSetRun(v + 1, 1))
            holders[v] |= std::uint64_t(1) << b;
    }
    struct SharedEdge {
        int p, q;
    };
    std::vector<SharedEdge> shared;
    for (int e = 0; e < mesh.EdgeCount(); ++e) {
        int p = 0, q = 0;
        if (mesh.GetEdge(e, p, q) && std::popcount(holders[p] & holders[q]) >= 2)
            shared.push_back({p, q});
    }
    std::vector<SharedEdge> marked;
    for (int b1 = 0; b1 < kBoneCount; ++b1) {
        for (int b2 = 0; b2 < kBoneCount; ++b2) {
            if (b2 == b1)
                continue;
            Log("Checking edges common to '%s' and '%s'...", BoneName(b1).c_str(), BoneName(b2).c_str());
            const std::uint64_t pair = (std::uint64_t(1) << b1) | (std::uint64_t(1) << b2);
            marked.clear();
            for (const SharedEdge& edge : shared)
                if ((holders[edge.p] & holders[edge.q] & pair) == pair)
                    marked.push_back(edge);
            VertexSet& second = bones[b2].partVertices;
            for (const SharedEdge& edge : marked) {
                for (int v : {edge.p, edge.q}) {
                    second.ClearRange(v, 1);
                    holders[v] &= ~(std::uint64_t(1) << b2);
                }
            }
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
        const VertexTriangleIndex around(mesh);
        for (int v = unassigned.FindSetRun(0, 1); v >= 0; v = unassigned.FindSetRun(v + 1, 1)) {
            int cursor = -1;
            while (around.Next(cursor, v))
                problem.SetRange(cursor, 1);
        }
        return false;
    }

    // Moves of the model since it was imported count.
    shape->ReadIntoMesh(mesh, sceneFrame, false);

    Log("Rotating body parts to default position...");
    RegenerateBodyParts(inBuiltPose && partsPoseValid ? &partsPose : nullptr);
    UpdateGeneratedModel();
    Log("Part generation completed (View Generated Model).");
    return true;
}

int SkeletonModel::RegenerateBodyParts(const PoseRecord* builtPose)
{
    const ModelMesh& mesh = importedModel.mesh;
    const std::vector<Vector3> meshVertices(mesh.vertices, mesh.vertices + mesh.SafeVertexCount());
    if (builtPose) {
        // Exactly the origins and turns the parts were built with before. A
        // part built from the same vertices of an unchanged mesh would come
        // out as it is: it stays, and nobody is asked about it.
        const bool meshUnchanged = meshVertices == partsMeshVertices;
        const PoseRecord pose = *builtPose;
        for (int b = 0; b < kBoneCount; ++b) {
            if (!bones[b].shape)
                continue;
            const Bone& bone = bones[b];
            if (meshUnchanged && bone.HasBodyPart() &&
                std::equal(bone.builtVertices.Bytes(), bone.builtVertices.Bytes() + VertexSet::kBytes,
                           bone.partVertices.Bytes()))
                continue;
            const BoneAngles angles = BoneAnglesOfPose(pose, b);
            const Vec3d origin(pose.boneOrigins[b][0], pose.boneOrigins[b][1], pose.boneOrigins[b][2]);
            BuildBodyPart(b, origin, angles.undoY, angles.undoZ, angles.undoX);
        }
        partsMeshVertices = meshVertices;
        return 1;
    }
    const int savedNormalize = normalizePoses;
    normalizePoses = 0;
    CapturePose(partsPose, 1);
    GetBoneLengths(partsLengths);
    partsPoseValid = 1;
    partsMeshVertices = meshVertices;
    normalizePoses = savedNormalize;
    return 1;
}
