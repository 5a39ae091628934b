// The plain form of body-part generation, step by step: each check goes over
// every triangle or vertex and asks every bone, and every ordered pair of
// bones marks the edges of the whole mesh that both parts hold.

#include "LiteralBodyParts.h"

#include <string>
#include <vector>

namespace {

void Status(const SkeletonModel& model, const std::string& text)
{
    if (model.owner != nullptr)
        model.owner->LogLine(text);
}

// Every triangle bound to more than one bone joins `problem`. True when there
// is none.
bool EachTriangleBoundOnce(const SkeletonModel& model, int triangleCount, TriangleSet& problem)
{
    for (int t = 0; t < triangleCount; ++t) {
        int binders = 0;
        for (const Bone& bone : model.bones)
            binders += bone.boundTriangles.Test(t) ? 1 : 0;
        if (binders > 1)
            problem.SetRange(t, 1);
    }
    return problem.Count() == 0;
}

// A bone's part starts as the corners of its bound triangles. A triangle
// naming a missing vertex gives none of its corners.
void StartParts(SkeletonModel& model, const ModelMesh& mesh)
{
    for (Bone& bone : model.bones) {
        bone.partVertices.Clear();
        for (int t = 0; t < MaxMeshTriangles; ++t) {
            int a = 0, b = 0, c = 0;
            if (!bone.boundTriangles.Test(t) || !mesh.GetTriangle(t, a, b, c))
                continue;
            bone.partVertices.SetRange(a, 1);
            bone.partVertices.SetRange(b, 1);
            bone.partVertices.SetRange(c, 1);
        }
    }
}

// Whether some bone's part holds at least two of the corners of triangle t.
bool HangsOnAPart(const SkeletonModel& model, const ModelMesh& mesh, int t)
{
    int corners[3];
    if (!mesh.GetTriangle(t, corners[0], corners[1], corners[2]))
        return false;
    for (const Bone& bone : model.bones) {
        int held = 0;
        for (int v : corners)
            held += bone.partVertices.Test(v) ? 1 : 0;
        if (held >= 2)
            return true;
    }
    return false;
}

// `problem` becomes the unbound triangles that hang on no part. True when
// there is none.
bool UnboundTrianglesHang(const SkeletonModel& model, const ModelMesh& mesh, int triangleCount, TriangleSet& problem)
{
    problem.SetRange(0, triangleCount);
    for (const Bone& bone : model.bones)
        problem.Subtract(bone.boundTriangles);
    for (int t = 0; t < triangleCount; ++t) {
        if (problem.Test(t) && HangsOnAPart(model, mesh, t))
            problem.ClearRange(t, 1);
    }
    return problem.Count() == 0;
}

bool HoldsEdge(const VertexSet& part, int p, int q)
{
    return part.Test(p) && part.Test(q);
}

// For every ordered pair of bones (b1, b2), b1 in the outer loop: the edges
// both parts hold at both ends are marked, then their ends leave b2's part.
// As the pairs come in this order, a vertex on an edge two parts share stays
// with the bone of lower index.
void SettleSharedEdges(SkeletonModel& model, const ModelMesh& mesh)
{
    const int edgeCount = mesh.EdgeCount();
    for (int b1 = 0; b1 < kBoneCount; ++b1) {
        for (int b2 = 0; b2 < kBoneCount; ++b2) {
            if (b1 == b2)
                continue;
            Status(model, "Checking edges common to '" + BoneName(b1) + "' and '" + BoneName(b2) + "'...");
            const VertexSet& first = model.bones[b1].partVertices;
            VertexSet& second = model.bones[b2].partVertices;
            std::vector<bool> marked(edgeCount, false);
            for (int e = 0; e < edgeCount; ++e) {
                int p = 0, q = 0;
                marked[e] = mesh.GetEdge(e, p, q) && HoldsEdge(first, p, q) && HoldsEdge(second, p, q);
            }
            for (int e = 0; e < edgeCount; ++e) {
                int p = 0, q = 0;
                if (!marked[e] || !mesh.GetEdge(e, p, q))
                    continue;
                second.ClearRange(p, 1);
                second.ClearRange(q, 1);
            }
        }
    }
}

// A used vertex held by several parts stays with the lowest of those bones;
// a used vertex held by none joins `unassigned`.
void SettleSharedVertices(SkeletonModel& model, const ModelMesh& mesh, VertexSet& unassigned)
{
    for (int v = 0; v < MaxMeshVertices; ++v) {
        if (!mesh.usedVertices.Test(v))
            continue;
        std::vector<int> holders;
        for (int b = 0; b < kBoneCount; ++b) {
            if (model.bones[b].partVertices.Test(v))
                holders.push_back(b);
        }
        if (holders.empty())
            unassigned.SetRange(v, 1);
        for (std::size_t k = 1; k < holders.size(); ++k)
            model.bones[holders[k]].partVertices.ClearRange(v, 1);
    }
}

// Every triangle that uses one of the vertices joins `problem`.
void TrianglesAround(const ModelMesh& mesh, const VertexSet& vertices, TriangleSet& problem)
{
    for (int v = 0; v < MaxMeshVertices; ++v) {
        if (!vertices.Test(v))
            continue;
        for (int t = -1; mesh.FindTriangleWithVertex(t, v);)
            problem.SetRange(t, 1);
    }
}

}  // namespace

bool LiteralGenerateBodyParts(SkeletonModel& model, TriangleSet& problem)
{
    C3dImportShape* shape = model.importedModel.Shape();
    if (shape == nullptr) {
        if (model.owner != nullptr)
            model.owner->ShowMessage("No imported mesh to generate parts from.");
        return false;
    }
    Status(model, "Generating body parts from mesh...");
    problem.Clear();
    ModelMesh& mesh = model.importedModel.mesh;
    const int triangleCount = mesh.SafeTriangleCount();

    if (!EachTriangleBoundOnce(model, triangleCount, problem))
        return false;
    StartParts(model, mesh);
    if (!UnboundTrianglesHang(model, mesh, triangleCount, problem))
        return false;
    SettleSharedEdges(model, mesh);
    VertexSet unassigned;
    SettleSharedVertices(model, mesh, unassigned);
    if (unassigned.Count() > 0) {
        TrianglesAround(mesh, unassigned, problem);
        return false;
    }

    // The mesh as the model stands in the scene now, so that moves since the
    // import count.
    shape->ReadIntoMesh(mesh, model.sceneFrame, false);
    Status(model, "Rotating body parts to default position...");
    model.RegenerateBodyParts();
    model.UpdateGeneratedModel();
    Status(model, "Part generation completed (View Generated Model).");
    return true;
}
