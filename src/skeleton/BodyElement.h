#pragma once
// Every placed item of the model: a scene shape (owned), the mesh it was
// built from, its placement relative to a reference frame, and the flags that
// decide its colour: not enabled -> hidden, accent -> blue, alternate ->
// green, otherwise white. Elements without a shape keep their flags, which
// take effect when a shape is installed.

#include <memory>
#include <string>

#include "kit/Vector3.h"
#include "mesh/C3dImportShape.h"
#include "mesh/ModelMesh.h"

class TriangleSet;

class BodyElement {
public:
    BodyElement();
    virtual ~BodyElement();
    BodyElement(const BodyElement&) = delete;
    BodyElement& operator=(const BodyElement&) = delete;

    virtual void SetEnabled(int on);
    virtual void SetAccent(int on);
    // Repaints from the element's state.
    virtual void Unmark();
    // Reads the shape's position and orientation relative to referenceFrame.
    virtual void ReadPlacement();
    // Places the shape at position with orientation (direction, up), relative
    // to referenceFrame.
    virtual void WritePlacement();

    // Releases the shape, empties the mesh and restores every default.
    void Reset();
    void ReleaseShape();
    C3dImportShape* Shape() const { return shape.get(); }
    // Takes ownership of a new shape (releasing the old one), applies the
    // element's render quality and shows it.
    void SetShape(std::unique_ptr<C3dImportShape> newShape);
    // A new shape built from the mesh, with the old shape's name and the
    // pictures it wore.
    bool RebuildShape();
    void SetSolid(int on);
    void SetReferenceFrame(C3dFrame* frame) { referenceFrame = frame; }
    // Paints the whole shape red: the selection highlight.
    void Mark();
    void SetAlternate(int on);
    // Paints the runs of the set's triangles blue (when enabled).
    void ShowTriangles(const TriangleSet& set);
    // Paints the runs of the set's triangles white, or hidden when disabled.
    void PaintTriangles(const TriangleSet& set);
    // The whole shape white (hidden when disabled), then the set blue.
    void ShowSelection(const TriangleSet& set);

    // The mesh refreshed from the shape as it stands in the reference frame,
    // then every vertex changed; the caller rebuilds the shape.
    void FlipMeshX();
    void FlipMeshY();
    void FlipMeshZ();
    void RotateMeshX();  // (y, z) -> (z, -y)
    void RotateMeshY();  // (x, z) -> (-z, x)
    void RotateMeshZ();  // (x, y) -> (y, -x)
    void ScaleMesh(double factor);  // (x, y, z) -> factor * (x, y, z)

    Vector3 up{0.0f, 1.0f, 0.0f};
    Vector3 direction{1.0f, 0.0f, 0.0f};
    Vector3 position{};
    int solid = 1;
    int enabled = 1;
    std::unique_ptr<C3dImportShape> shape;
    ModelMesh mesh;
    C3dFrame* referenceFrame = nullptr;
    int accent = 0;
    int alternate = 0;

protected:
    void PaintWhole(const C3dTexture& texture);
    void PaintRuns(const TriangleSet& set, const C3dTexture& texture);

private:
    template <typename Change>
    void ChangeMesh(Change change);
};
