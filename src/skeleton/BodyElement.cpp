/*
 * Keeps an element's flags, mesh and shape in step. Setters store their flag first and touch the
 * shape only if there is one, so state set early takes effect once SetShape installs a shape.
 * Colour is settled along one path, SetEnabled to SetAccent to PaintWhole, where disabled outranks
 * accent and accent outranks alternate. Flips, turns and scaling alter only the mesh, and
 * RebuildShape then makes a new shape from it.
 */
#include "skeleton/BodyElement.h"

#include "mesh/BitSet.h"
#include "skeleton/ElementTextures.h"

BodyElement::BodyElement()
{
    Reset();
}

BodyElement::~BodyElement() = default;

void BodyElement::SetEnabled(int on)
{
    enabled = on;
    if (!shape)
        return;
    if (on)
        SetAccent(accent);
    else
        PaintWhole(ElementTextures::Get().hidden);
}

void BodyElement::SetAccent(int on)
{
    // Stored even while disabled: the painting is skipped so the element stays hidden, and
    // SetEnabled(1) later passes this value back in.
    accent = on;
    if (!shape || !enabled)
        return;
    const ElementTextures& textures = ElementTextures::Get();
    if (on)
        PaintWhole(textures.accent);
    else
        PaintWhole(alternate ? textures.alternate : textures.normal);
}

void BodyElement::Unmark()
{
    SetAccent(accent);
}

void BodyElement::ReadPlacement()
{
    if (!shape)
        return;
    position = shape->GetPosition(referenceFrame);
    shape->GetOrientation(referenceFrame, direction, up);
}

void BodyElement::WritePlacement()
{
    if (!shape)
        return;
    shape->SetPosition(referenceFrame, position);
    shape->SetOrientation(referenceFrame, direction, up);
}

void BodyElement::Reset()
{
    // Everything below returns to its default except referenceFrame, which is kept.
    ReleaseShape();
    mesh.Reset();
    solid = 1;
    enabled = 1;
    accent = 0;
    alternate = 0;
    position = {0.0f, 0.0f, 0.0f};
    direction = {1.0f, 0.0f, 0.0f};
    up = {0.0f, 1.0f, 0.0f};
}

void BodyElement::ReleaseShape()
{
    shape.reset();
}

void BodyElement::SetShape(std::unique_ptr<C3dImportShape> newShape)
{
    if (newShape.get() != shape.get())
        shape = std::move(newShape);
    SetSolid(solid);
    // Going through SetEnabled paints the new shape from the stored accent and alternate flags; an
    // element that was disabled becomes enabled here.
    SetEnabled(1);
}

bool BodyElement::RebuildShape()
{
    // Built beside the old shape, whose name and textures are still read below; SetShape releases
    // the old one afterwards.
    auto rebuilt = std::make_unique<C3dImportShape>();
    rebuilt->SetFromMesh(mesh, shape ? shape->GetName() : std::string());
    if (shape)
        rebuilt->KeepTexturesOf(*shape);
    SetShape(std::move(rebuilt));
    SetEnabled(1);
    return true;
}

void BodyElement::SetSolid(int on)
{
    solid = on;
    if (!shape)
        return;
    if (on)
        shape->SetSolid();
    else
        shape->SetWireframe();
}

void BodyElement::Mark()
{
    PaintWhole(ElementTextures::Get().marked);
}

void BodyElement::SetAlternate(int on)
{
    alternate = on;
    SetAccent(accent);
}

void BodyElement::ShowTriangles(const TriangleSet& set)
{
    if (shape && enabled)
        PaintRuns(set, ElementTextures::Get().accent);
}

void BodyElement::PaintTriangles(const TriangleSet& set)
{
    if (shape)
        PaintRuns(set, enabled ? ElementTextures::Get().normal : ElementTextures::Get().hidden);
}

void BodyElement::ShowSelection(const TriangleSet& set)
{
    if (!shape)
        return;
    PaintWhole(enabled ? ElementTextures::Get().normal : ElementTextures::Get().hidden);
    ShowTriangles(set);
}

void BodyElement::PaintWhole(const C3dTexture& texture)
{
    if (shape)
        shape->SetTexture(&texture);
}

void BodyElement::PaintRuns(const TriangleSet& set, const C3dTexture& texture)
{
    // Each maximal run of consecutive set bits is one call; runs starting at or
    // beyond the triangle count are ignored, and the shape clips the rest.
    int limit = mesh.SafeTriangleCount();
    for (int first = set.FindSetRun(0, 1); first >= 0 && first < limit;) {
        int end = set.FindClearRun(first, 1);
        if (end < 0)
            end = set.BitCount();
        // With 5 triangles and bits 3 to 5 set, first is 3 and end is 6, so the count is min(6, 5)
        // - 3 = 2.
        shape->SetFaceTextures(first, std::min(end, limit) - first, &texture);
        first = set.FindSetRun(end, 1);
    }
}

template <typename Change>
void BodyElement::ChangeMesh(Change change)
{
    // Starts from the shape as it stands, so a second change made before RebuildShape replaces the
    // first; without a shape, changes add up in the mesh.
    if (shape)
        shape->ReadIntoMesh(mesh, referenceFrame, false);
    for (int v = 0; v < mesh.SafeVertexCount(); ++v)
        change(mesh.vertices[v]);
}

void BodyElement::ScaleMesh(double factor)
{
    ChangeMesh([factor](Vector3& v) { v = (Vec3d(v) * factor).ToFloat(); });
}

void BodyElement::FlipMeshX()
{
    ChangeMesh([](Vector3& v) { v.x = -v.x; });
}

void BodyElement::FlipMeshY()
{
    ChangeMesh([](Vector3& v) { v.y = -v.y; });
}

void BodyElement::FlipMeshZ()
{
    ChangeMesh([](Vector3& v) { v.z = -v.z; });
}

void BodyElement::RotateMeshX()
{
    // The braces read the old y and z before v is assigned. This is a quarter turn: (0, 1, 0)
    // becomes (0, 0, -1).
    ChangeMesh([](Vector3& v) { v = {v.x, v.z, -v.y}; });
}

void BodyElement::RotateMeshY()
{
    ChangeMesh([](Vector3& v) { v = {-v.z, v.y, v.x}; });
}

void BodyElement::RotateMeshZ()
{
    ChangeMesh([](Vector3& v) { v = {v.y, -v.x, v.z}; });
}
