#pragma once
// The work a modeller can undo, in pieces: each piece is one part of the work
// (the skeleton, the mesh-node switches, the bindings, the body parts, the
// groups with the triangle selection, the imported model) read into a
// compact copy that can be compared and put back. Selection of shapes,
// the camera and view toggles are not part of the work.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/UndoHistory.h"

class CMainFrame;
class C3dTexture;

enum class WorkKind {
    Skeleton,    // joint and bone placements, bone lengths, the work pose
    MeshNodes,   // the active mesh-node switches
    Bindings,    // the triangles bound to each bone
    BodyParts,   // the body parts and the pose and lengths they were made in
    Groups,      // the named triangle groups and the group being built
    Model,       // the imported mesh, its shape's look and place, its file
};
inline constexpr int kWorkKindCount = 6;

// One piece: its state as bytes (compared and measured as they are), and for
// the model the textures its shape wore, kept alive so it can be rebuilt.
class StoredPiece : public WorkPiece {
public:
    StoredPiece(WorkKind kind, std::vector<std::uint8_t> bytes,
                std::vector<std::shared_ptr<const C3dTexture>> textures = {})
        : kind_(kind), bytes_(std::move(bytes)), textures_(std::move(textures))
    {
    }
    int Kind() const override { return static_cast<int>(kind_); }
    // The images count in full, though the shape on show may share them.
    std::size_t Bytes() const override;
    bool SameAs(const WorkPiece& other) const override;

    WorkKind kind() const { return kind_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    const std::vector<std::shared_ptr<const C3dTexture>>& textures() const { return textures_; }

private:
    WorkKind kind_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::shared_ptr<const C3dTexture>> textures_;
};

using WorkPieces = std::array<WorkPiecePtr, kWorkKindCount>;

// Every piece of the frame's work as it stands now.
WorkPieces CaptureWork(const CMainFrame& frame);
// Puts pieces back (any subset, in the order that keeps them consistent:
// the model before its groups and body parts); the views are redrawn from
// the restored state. Pieces of another frame's work are fine.
void RestoreWork(CMainFrame& frame, const std::vector<WorkPiecePtr>& pieces);
