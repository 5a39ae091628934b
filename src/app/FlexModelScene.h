#pragma once
// The scene of the FlexModel viewer, one frame of a decoded model at a time:
// one shape per mesh node (its drawing commands' triangles, wearing the skin
// through their s, t), small markers on the skeleton cluster points and on the
// reference points, and the vertices' table normals as short lines. Pure C++:
// the viewer window only draws it and passes the user's input on.
//
// The file holds the model as a right-handed tool shows it (the exporter
// negates x), so the shapes hang under a frame that mirrors x back: in the
// scene the model stands as it stood in the main window, up along +z, and the
// shapes' own vertices are the decoded positions exactly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flexformat/FlexModelFrames.h"
#include "kit/C3dScene.h"
#include "mesh/C3dImportShape.h"

class FlexModelScene {
public:
    enum class Overlay { Clusters, References, Normals };

    explicit FlexModelScene(FlexModelFrames model);
    ~FlexModelScene();
    FlexModelScene(const FlexModelScene&) = delete;
    FlexModelScene& operator=(const FlexModelScene&) = delete;

    const FlexModelFrames& Model() const { return model_; }
    C3dScene& Scene() { return scene_; }
    const C3dScene& Scene() const { return scene_; }
    // The frame that mirrors the file's x back; every shape hangs below it.
    const C3dFrame& ModelFrame() const { return modelFrame_; }

    int FrameCount() const { return static_cast<int>(model_.frames.size()); }
    int CurrentFrame() const { return current_; }
    // Puts frame k (clamped to the frames there are) on every shape.
    void ShowFrame(int k);

    int NodeCount() const { return static_cast<int>(nodes_.size()); }
    int NodeTriangleCount(int n) const { return static_cast<int>(model_.nodes[n].size()); }
    const C3dShape& NodeShape(int n) const { return *nodes_[n].shape; }
    // The model vertex each vertex of node n's shape shows: a vertex the
    // commands use with several skin coordinates appears once for each.
    const std::vector<int>& NodeShapeVertices(int n) const { return nodes_[n].source; }
    bool NodeShown(int n) const;
    void SetNodeShown(int n, bool shown);

    const C3dShape& OverlayShape(Overlay overlay) const { return *OverlayOf(overlay); }
    bool OverlayShown(Overlay overlay) const;
    void SetOverlayShown(Overlay overlay, bool shown);

    // Puts the image of the model's first skin on the nodes: the file the skin
    // names, looked for from the .fm file at fmPath (beside it, any image
    // extension). Answers the image's path; empty, leaving the checker that
    // shows the s, t mapping, when there is none.
    std::string LoadSkinBeside(const std::string& fmPath);
    bool HasSkinImage() const { return skinImage_ != nullptr; }

    // The box around every vertex of every frame, in scene coordinates;
    // false for a model without vertices.
    bool SceneBounds(Vec3d& min, Vec3d& max) const;
    // The point the camera turns around: the middle of SceneBounds.
    Vec3d ViewCentre() const { return centre_; }
    // Camera moves: the scene's up is +z. FrameAll keeps the view direction
    // and backs the camera off until every frame fits a view of this aspect.
    void FrameAll(double aspect);
    void Orbit(double yawDegrees, double pitchDegrees);
    void Dolly(double factor);

private:
    struct Node {
        std::unique_ptr<C3dShape> shape;
        std::vector<int> source;                // model vertex of each shape vertex
        std::vector<C3dTexCoord> texCoords;     // per shape vertex
        std::vector<std::int32_t> faceData;     // 3, a, b, c, ..., 0
        C3dColor tint;
    };

    void BuildNode(int n);
    void PutFrameOnNode(Node& node, const FlexDecodedFrame& frame);
    void PutFrameOnOverlays(const FlexDecodedFrame& frame);
    void ApplyLooks(Node& node);
    C3dShape* OverlayOf(Overlay overlay) const;
    // Puts a new shape under the model frame, placed exactly as the frame.
    void Hang(C3dShape& shape);
    static void SetAttached(C3dFrame& parent, C3dShape& shape, bool attached);

    FlexModelFrames model_;
    // Declared before the shapes, so that it outlives them.
    C3dScene scene_;
    C3dFrame modelFrame_;
    std::vector<Node> nodes_;
    std::unique_ptr<C3dShape> clusters_;
    std::unique_ptr<C3dShape> references_;
    std::unique_ptr<C3dShape> normals_;
    C3dImportShape skinHolder_;  // loads and keeps the skin image; not in the scene
    const C3dTexture* skinImage_ = nullptr;
    C3dTexture checker_;
    Vec3d boundsMin_, boundsMax_;
    bool hasBounds_ = false;
    Vec3d centre_;
    double markerSize_ = 1.0;
    int current_ = 0;
};
