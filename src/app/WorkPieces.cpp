/*
 * Packs the frame's work into one block of bytes per WorkKind and rebuilds the frame from such
 * blocks. CaptureWork runs the Capture functions, each filling a PieceWriter that MakePiece turns
 * into a StoredPiece; RestoreWork sorts the given pieces by kind and hands each to its Restore
 * function through a PieceReader. The blocks carry no tags, so a Restore function must read the
 * same types in the same order as its Capture partner wrote them. Once the pieces are in,
 * RestoreWork refreshes what depends on them, such as colours, the generated model and the
 * selection.
 */
#include "app/WorkPieces.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "app/CMainFrame.h"
#include "kit/C3dTexture.h"
#include "mesh/C3dImportShape.h"

namespace {

// Plain values go in as their bytes: the types written here have no padding,
// so equal states give equal bytes.
class PieceWriter {
public:
    template <typename T>
    void Put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        PutBytes(&value, sizeof value);
    }
    void PutBytes(const void* data, std::size_t size)
    {
        const auto* at = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), at, at + size);
    }
    void PutString(const std::string& text)
    {
        // The length goes first, as a size_t, so the reader knows where the text ends: with an
        // 8-byte size_t, "ab" takes 10 bytes.
        Put(text.size());
        PutBytes(text.data(), text.size());
    }
    void PutSet(const BitSet& set)
    {
        Put(set.ByteCount());
        PutBytes(set.Bytes(), static_cast<std::size_t>(set.ByteCount()));
    }
    template <typename T>
    void PutVector(const std::vector<T>& values)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Put(values.size());
        PutBytes(values.data(), values.size() * sizeof(T));
    }
    std::vector<std::uint8_t> Take()
    {
        // StoredPiece::Bytes counts capacity, so spare room is given up before the buffer moves
        // out.
        bytes_.shrink_to_fit();
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Walks a block from its start, with at_ marking the next unread byte. It refers to the bytes
// without copying them, so the piece they belong to must outlive the reader.
class PieceReader {
public:
    explicit PieceReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    template <typename T>
    T Get()
    {
        T value;
        GetBytes(&value, sizeof value);
        return value;
    }
    template <typename T>
    void GetInto(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        GetBytes(&value, sizeof value);
    }
    void GetBytes(void* data, std::size_t size)
    {
        if (size == 0)
            return;  // an empty vector's data may be null
        // memcpy lets a value start at any offset in the block, whatever its alignment.
        std::memcpy(data, bytes_.data() + at_, size);
        at_ += size;
    }
    std::string GetString()
    {
        std::string text(Get<std::size_t>(), '\0');
        GetBytes(text.data(), text.size());
        return text;
    }
    void GetSet(BitSet& set)
    {
        const int count = Get<int>();
        // Sets of the work all have the same size; a piece never holds another.
        set.CopyFromBytes(bytes_.data() + at_);
        // The stored count serves only to step over the set; CopyFromBytes is not given a length.
        at_ += static_cast<std::size_t>(count);
    }
    template <typename T>
    std::vector<T> GetVector()
    {
        std::vector<T> values(Get<std::size_t>());
        GetBytes(values.data(), values.size() * sizeof(T));
        return values;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

WorkPiecePtr MakePiece(WorkKind kind, PieceWriter& writer,
                       std::vector<std::shared_ptr<const C3dTexture>> textures = {})
{
    return std::make_shared<const StoredPiece>(kind, writer.Take(), std::move(textures));
}

void PutPlacement(PieceWriter& out, const BodyElement& element)
{
    const C3dImportShape* shape = element.Shape();
    // This byte tells the reader whether a transform follows, since an element without a shape has
    // none to store.
    out.Put(static_cast<std::uint8_t>(shape != nullptr));
    if (shape)
        out.Put(shape->LocalTransform());
    out.Put(element.position);
    out.Put(element.direction);
    out.Put(element.up);
}

void GetPlacement(PieceReader& in, BodyElement& element)
{
    if (in.Get<std::uint8_t>()) {
        // Read even if the element has no shape now; otherwise the position would be filled from
        // the transform's bytes.
        const auto transform = in.Get<C3dTransform>();
        if (C3dImportShape* shape = element.Shape())
            shape->SetLocalTransform(transform);
    }
    in.GetInto(element.position);
    in.GetInto(element.direction);
    in.GetInto(element.up);
}

// ---- Skeleton ----

WorkPiecePtr CaptureSkeleton(const SkeletonModel& model)
{
    PieceWriter out;
    for (const Joint& joint : model.joints)
        PutPlacement(out, joint);
    for (const Bone& bone : model.bones) {
        PutPlacement(out, bone);
        out.Put(bone.length);
    }
    out.Put(model.workPose);
    out.Put(model.poseValid);
    return MakePiece(WorkKind::Skeleton, out);
}

// The block holds no counts, so the model must have as many joints and bones as it had at the
// capture, in the same order.
void RestoreSkeleton(SkeletonModel& model, PieceReader& in)
{
    for (Joint& joint : model.joints)
        GetPlacement(in, joint);
    for (Bone& bone : model.bones) {
        GetPlacement(in, bone);
        in.GetInto(bone.length);
    }
    in.GetInto(model.workPose);
    in.GetInto(model.poseValid);
}

// ---- Mesh nodes, bindings ----

WorkPiecePtr CaptureMeshNodes(const SkeletonModel& model)
{
    PieceWriter out;
    out.Put(model.activeMeshNodes);
    return MakePiece(WorkKind::MeshNodes, out);
}

void RestoreMeshNodes(SkeletonModel& model, PieceReader& in)
{
    // The capture wrote activeMeshNodes whole, so that array has to stay kMeshNodeCount ints for
    // the sizes written and read to agree.
    int switches[kMeshNodeCount];
    in.GetInto(switches);
    std::memcpy(model.activeMeshNodes, switches, sizeof switches);
}

WorkPiecePtr CaptureBindings(const SkeletonModel& model)
{
    PieceWriter out;
    // One set per bone in the order of model.bones; nothing in the block names the bone.
    for (const Bone& bone : model.bones)
        out.PutSet(bone.boundTriangles);
    return MakePiece(WorkKind::Bindings, out);
}

void RestoreBindings(SkeletonModel& model, PieceReader& in)
{
    for (Bone& bone : model.bones)
        in.GetSet(bone.boundTriangles);
}

// ---- Body parts ----

WorkPiecePtr CaptureBodyParts(const SkeletonModel& model)
{
    PieceWriter out;
    for (const Bone& bone : model.bones) {
        out.PutSet(bone.partVertices);
        // Written ahead of the vertices because the reader walks this set to learn which ones
        // follow: with bits 2 and 5 set, two vertices are stored, and they go back to indices 2
        // and 5.
        out.PutSet(bone.builtVertices);
        out.Put(bone.mesh.vertexCount);
        // Only the vertices a part was built from are ever posed.
        for (int v = bone.builtVertices.FindSetRun(0, 1); v >= 0; v = bone.builtVertices.FindSetRun(v + 1, 1))
            out.Put(bone.mesh.vertices[v]);
    }
    out.Put(model.partsPoseValid);
    out.Put(model.partsPose);
    out.Put(model.partsLengths);
    out.PutVector(model.partsMeshVertices);
    return MakePiece(WorkKind::BodyParts, out);
}

void RestoreBodyParts(SkeletonModel& model, PieceReader& in)
{
    for (Bone& bone : model.bones) {
        // Cleared before anything is read, so the clearing cannot undo it. The block has no data
        // for vertices outside builtVertices.
        bone.ClearBodyPart();
        in.GetSet(bone.partVertices);
        in.GetSet(bone.builtVertices);
        in.GetInto(bone.mesh.vertexCount);
        for (int v = bone.builtVertices.FindSetRun(0, 1); v >= 0; v = bone.builtVertices.FindSetRun(v + 1, 1))
            in.GetInto(bone.mesh.vertices[v]);
    }
    in.GetInto(model.partsPoseValid);
    in.GetInto(model.partsPose);
    in.GetInto(model.partsLengths);
    model.partsMeshVertices = in.GetVector<Vector3>();
}

// ---- Groups ----

WorkPiecePtr CaptureGroups(const ModelMesh& mesh)
{
    PieceWriter out;
    out.Put(mesh.groupCount);
    for (int g = 0; g < mesh.groupCount && g < MaxGroups; ++g) {
        out.PutString(mesh.groupNames[g]);
        // A group slot may be null; this byte tells whether a set follows the name.
        out.Put(static_cast<std::uint8_t>(mesh.groups[g] != nullptr));
        if (mesh.groups[g])
            out.PutSet(*mesh.groups[g]);
    }
    out.PutSet(mesh.tempGroup);
    return MakePiece(WorkKind::Groups, out);
}

void RestoreGroups(ModelMesh& mesh, PieceReader& in)
{
    // Empties the old groups from the end, relying on DeleteGroup to lower groupCount. The stored
    // count may be set only after that, since the loop runs on the same field.
    while (mesh.groupCount > 0)
        mesh.DeleteGroup(mesh.groupCount - 1);
    mesh.groupCount = in.Get<int>();
    for (int g = 0; g < mesh.groupCount && g < MaxGroups; ++g) {
        mesh.groupNames[g] = in.GetString();
        if (in.Get<std::uint8_t>()) {
            mesh.groups[g] = std::make_unique<TriangleSet>();
            in.GetSet(*mesh.groups[g]);
        }
    }
    in.GetSet(mesh.tempGroup);
}

// ---- The imported model ----

WorkPiecePtr CaptureModel(const CMainFrame& frame)
{
    const BodyElement& imported = frame.model.importedModel;
    const ModelMesh& mesh = imported.mesh;
    PieceWriter out;
    out.Put(mesh.vertexCount);
    out.Put(mesh.triangleCount);
    out.Put(mesh.texCoordCount);
    out.Put(mesh.vertices);
    out.Put(mesh.texCoords);
    out.Put(mesh.faces);
    out.Put(mesh.texFaces);
    out.PutSet(mesh.usedVertices);
    // The shape byte written here also tells RestoreModel whether the look of the shape follows at
    // the end of the block.
    PutPlacement(out, imported);
    out.PutString(frame.modelPath);
    out.Put(frame.modelMirrored);
    // The shape's look beyond its geometry: what a rebuilt shape must wear.
    std::vector<std::shared_ptr<const C3dTexture>> textures;
    if (const C3dImportShape* shape = imported.Shape()) {
        out.PutString(shape->GetName());
        // Skins go in as pointers, one per face and null where a face has none, so two captures
        // are equal only if they use the same texture objects. The adopted textures travel beside
        // the bytes as shared pointers, which keeps them alive as long as the piece.
        std::vector<const C3dTexture*> skins(static_cast<std::size_t>(shape->FaceCount()));
        for (int f = 0; f < shape->FaceCount(); ++f)
            skins[static_cast<std::size_t>(f)] = shape->FaceSkin(f);
        out.PutVector(skins);
        out.PutVector(shape->TexCoords());
        out.PutVector(shape->CornerTexCoords());
        textures = shape->AdoptedTextures();
    }
    return MakePiece(WorkKind::Model, out, std::move(textures));
}

void RestoreModel(CMainFrame& frame, const StoredPiece& piece, PieceReader& in)
{
    BodyElement& imported = frame.model.importedModel;
    ModelMesh& mesh = imported.mesh;
    in.GetInto(mesh.vertexCount);
    in.GetInto(mesh.triangleCount);
    in.GetInto(mesh.texCoordCount);
    in.GetInto(mesh.vertices);
    in.GetInto(mesh.texCoords);
    in.GetInto(mesh.faces);
    in.GetInto(mesh.texFaces);
    in.GetSet(mesh.usedVertices);

    // A new shape from the mesh takes the old one's place, selected if it was.
    C3dFrame* selected = frame.selectedElement;
    // Settled before DetachModel, while the old shape is still there to compare with.
    const bool modelSelected = selected && selected == imported.Shape();
    frame.DetachModel();
    // The placement is read field by field rather than through GetPlacement: the transform has to
    // wait for the new shape, and the flag is needed again below.
    const bool hasShape = in.Get<std::uint8_t>() != 0;
    C3dTransform transform{};
    if (hasShape)
        in.GetInto(transform);
    in.GetInto(imported.position);
    in.GetInto(imported.direction);
    in.GetInto(imported.up);
    frame.modelPath = in.GetString();
    in.GetInto(frame.modelMirrored);
    if (!hasShape) {
        // Without a shape the block ends here. If the old model was selected, nothing is left to
        // select; any other selection is kept.
        frame.Select(modelSelected ? nullptr : selected);
        return;
    }
    auto shape = std::make_unique<C3dImportShape>();
    shape->SetFromMesh(mesh, in.GetString());
    const auto skins = in.GetVector<const C3dTexture*>();
    // A null entry is a face that had no skin, so it stays as SetFromMesh made it.
    for (int f = 0; f < shape->FaceCount() && static_cast<std::size_t>(f) < skins.size(); ++f)
        if (skins[static_cast<std::size_t>(f)])
            shape->SetFaceSkins(f, 1, skins[static_cast<std::size_t>(f)]);
    // Empty coordinates are not handed on, so whatever SetFromMesh set up stands; the corner
    // coordinates below go the same way.
    if (auto coords = in.GetVector<C3dTexCoord>(); !coords.empty())
        shape->SetTexCoords(std::move(coords));
    if (auto corners = in.GetVector<C3dTexCoord>(); !corners.empty())
        shape->SetCornerTexCoords(std::move(corners));
    shape->AdoptTextures(piece.textures());
    shape->SetLocalTransform(transform);
    frame.AttachModelShape(std::move(shape));
    // A new shape shows itself; in the Generated Model view it stays hidden.
    if (frame.model.showGenerated)
        imported.SetEnabled(0);
    // With something else selected, or nothing, the selection from before the swap is put back.
    if (!modelSelected)
        frame.Select(selected);
}

}  // namespace

// Adds the pixel data of the textures to the block itself. A texture held by two pieces counts in
// both, as UndoHistory tells only whole pieces apart.
std::size_t StoredPiece::Bytes() const
{
    std::size_t bytes = sizeof(*this) + bytes_.capacity();
    for (const auto& texture : textures_)
        bytes += texture->Rgba().size();
    return bytes;
}

bool StoredPiece::SameAs(const WorkPiece& other) const
{
    // A piece of another class gives null here and counts as different.
    const auto* stored = dynamic_cast<const StoredPiece*>(&other);
    return stored && stored->kind_ == kind_ && stored->bytes_ == bytes_;
}

// Fills the slots by kind. UndoRecorder::Capture dereferences each slot up to kWorkKindCount, so a
// new kind needs its line here as well as one in RestoreWork.
WorkPieces CaptureWork(const CMainFrame& frame)
{
    const SkeletonModel& model = frame.model;
    WorkPieces pieces;
    pieces[static_cast<int>(WorkKind::Skeleton)] = CaptureSkeleton(model);
    pieces[static_cast<int>(WorkKind::MeshNodes)] = CaptureMeshNodes(model);
    pieces[static_cast<int>(WorkKind::Bindings)] = CaptureBindings(model);
    pieces[static_cast<int>(WorkKind::BodyParts)] = CaptureBodyParts(model);
    pieces[static_cast<int>(WorkKind::Groups)] = CaptureGroups(model.importedModel.mesh);
    pieces[static_cast<int>(WorkKind::Model)] = CaptureModel(frame);
    return pieces;
}

void RestoreWork(CMainFrame& frame, const std::vector<WorkPiecePtr>& pieces)
{
    SkeletonModel& model = frame.model;
    // Kinds without a piece stay null and are skipped below, so a step that changed only the
    // bindings leaves the rest of the work as it stands.
    const StoredPiece* byKind[kWorkKindCount] = {};
    for (const WorkPiecePtr& piece : pieces)
        if (const auto* stored = dynamic_cast<const StoredPiece*>(piece.get()))
            byKind[static_cast<int>(stored->kind())] = stored;
    auto restore = [&](WorkKind kind, auto&& put) {
        if (const StoredPiece* piece = byKind[static_cast<int>(kind)]) {
            PieceReader in(piece->bytes());
            put(*piece, in);
        }
    };
    // The model goes first because it replaces the mesh data and the shape; the groups then go
    // into that same mesh. Each kind gets a reader of its own, starting at byte 0.
    restore(WorkKind::Model, [&](const StoredPiece& piece, PieceReader& in) { RestoreModel(frame, piece, in); });
    restore(WorkKind::Groups, [&](const StoredPiece&, PieceReader& in) { RestoreGroups(model.importedModel.mesh, in); });
    restore(WorkKind::Bindings, [&](const StoredPiece&, PieceReader& in) { RestoreBindings(model, in); });
    restore(WorkKind::BodyParts, [&](const StoredPiece&, PieceReader& in) { RestoreBodyParts(model, in); });
    restore(WorkKind::MeshNodes, [&](const StoredPiece&, PieceReader& in) { RestoreMeshNodes(model, in); });
    restore(WorkKind::Skeleton, [&](const StoredPiece&, PieceReader& in) { RestoreSkeleton(model, in); });

    // What the restored state shows: which bones are active, their colours,
    // the generated model posed from the parts, the selection.
    auto restored = [&](WorkKind kind) { return byKind[static_cast<int>(kind)] != nullptr; };
    model.ApplyActiveMeshNodes();
    model.RepaintSkeleton();
    // Bindings or groups alone do not lead to a rebuild of the generated model.
    if (restored(WorkKind::Skeleton) || restored(WorkKind::BodyParts) || restored(WorkKind::MeshNodes) ||
        restored(WorkKind::Model)) {
        // With no body part on any bone there is nothing to build from, so the generated model is
        // detached instead.
        bool anyPart = false;
        for (const Bone& bone : model.bones)
            anyPart = anyPart || bone.HasBodyPart();
        if (anyPart)
            model.UpdateGeneratedModel();
        else
            frame.DetachGenerated();
    }
    BodyElement& imported = model.importedModel;
    // tempGroup came back with the groups, or the shape that showed it is new, so it has to be
    // shown again; without a shape there is nothing to show it on.
    if ((restored(WorkKind::Groups) || restored(WorkKind::Model)) && imported.Shape())
        imported.ShowSelection(imported.mesh.tempGroup);
    frame.ReshowSelection();
}
