#pragma once
// The main-frame fixture with ways to give the frame a mesh of the test's
// own: shown directly as the imported model, or written as a Wavefront file
// for File Open.

#include <sstream>
#include <string>
#include <vector>

#include "MainFrameFixture.h"
#include "MeshFixtures.h"

class ModelFrameTest : public MainFrameTest {
protected:
    ModelMesh& Mesh() { return frame->model.importedModel.mesh; }

    // Makes a copy of `mesh` the imported model (selected, no triangle
    // picked), as an import would but without offering groups.
    void ShowMesh(const ModelMesh& mesh)
    {
        Mesh().Assign(mesh);
        Mesh().usedVertices.SetRange(0, mesh.vertexCount);
        auto shape = std::make_unique<C3dImportShape>();
        shape->SetFromMesh(mesh, "test mesh");
        frame->DetachModel();
        frame->AttachModelShape(std::move(shape));
    }

    // The mesh as a Wavefront file with every triangle in one group.
    void WriteObj(const std::string& name, const ModelMesh& mesh, const std::string& group)
    {
        std::ostringstream text;
        for (int v = 0; v < mesh.vertexCount; ++v)
            text << "v " << mesh.vertices[v].x << ' ' << mesh.vertices[v].y << ' ' << mesh.vertices[v].z << '\n';
        text << "g " << group << '\n';
        for (int t = 0; t < mesh.triangleCount; ++t) {
            const std::int32_t* f = mesh.faces + 4 * t;
            text << "f " << f[1] + 1 << ' ' << f[2] + 1 << ' ' << f[3] + 1 << '\n';
        }
        WriteText(name, text.str());
    }

    static TriangleSet Range(int first, int count)
    {
        TriangleSet set;
        set.SetRange(first, count);
        return set;
    }

    std::vector<std::string> GroupNames() { return {Mesh().groupNames, Mesh().groupNames + Mesh().groupCount}; }
};
