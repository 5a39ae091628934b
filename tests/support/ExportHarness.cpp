/*
 * Gives every bone a closed ring of triangles around the line between its joints, as the scene
 * frame places them.
 */
#include "ExportHarness.h"

#include <cmath>

void BuildRingModel(SkeletonModel& model, const C3dFrame* scene, int vertexCount)
{
    ModelMesh& mesh = model.importedModel.mesh;
    mesh.Reset();
    int next = 0;
    for (int b = 0; b < kBoneCount; ++b) {
        // The first bones take one extra vertex each until the remainder is used up: 10 vertices
        // over 4 bones would give 3, 3, 2, 2.
        int count = vertexCount / kBoneCount + (b < vertexCount % kBoneCount ? 1 : 0);
        Vec3d start = model.bones[b].startJoint->Shape()->GetPosition(scene);
        Vec3d end = model.bones[b].endJoint->Shape()->GetPosition(scene);
        int first = next;
        for (int k = 0; k < count; ++k, ++next) {
            double along = (k + 0.5) / count, angle = 2.4 * k;
            Vec3d p = start + (end - start) * along + Vec3d(std::cos(angle), std::sin(angle), 0.5 * std::cos(3 * angle));
            mesh.vertices[next] = p.ToFloat();
            mesh.texCoords[next] = {float(k % 16) / 16.0f, float(b) / 37.0f, 0.0f};
            model.bones[b].partVertices.SetRange(next, 1);
        }
        for (int k = 0; k < count; ++k) {
            int t = first + k;
            // A face is its corner count and three indices. The modulo closes the ring: with count
            // 5, k = 4 gives first + 4, first, first + 1.
            int words[4] = {3, first + k, first + (k + 1) % count, first + (k + 2) % count};
            for (int w = 0; w < 4; ++w)
                mesh.faces[4 * t + w] = mesh.texFaces[4 * t + w] = words[w];
        }
    }
    mesh.vertexCount = mesh.triangleCount = mesh.texCoordCount = next;
    // A zero stands where the next corner count would be, after the last face.
    mesh.faces[4 * next] = mesh.texFaces[4 * next] = 0;
}
