/*
 * Shows a decoded flex model as a 3D scene that can be stepped through frame by frame. The
 * constructor builds one shape per mesh node and three overlay shapes, hangs them under a mirrored
 * model frame, measures the model and places the camera. The triangle lists and texture
 * coordinates of the nodes are worked out once; ShowFrame then puts the chosen frame's positions
 * into them and rebuilds the overlays. Whether a part is shown is not stored in a flag but read
 * from whether its shape hangs under the model frame. Loading a skin replaces the checker on all
 * nodes, and the camera calls turn and move about the centre of the model's box.
 */
#include "app/FlexModelScene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>

#include "kit/CameraOrbit.h"
#include "mesh/ReferencedFiles.h"

namespace {

const Vec3d kSceneUp(0, 0, 1);

// Tints of the mesh nodes while they wear the checker, so that one node can
// be told from the next.
const C3dColor kNodeTints[] = {
    {1.00f, 0.80f, 0.80f}, {0.80f, 1.00f, 0.80f}, {0.80f, 0.85f, 1.00f}, {1.00f, 1.00f, 0.75f},
    {1.00f, 0.80f, 1.00f}, {0.75f, 1.00f, 1.00f}, {1.00f, 0.90f, 0.75f}, {0.90f, 0.80f, 1.00f},
};
const C3dColor kWhite{1.0f, 1.0f, 1.0f};
const C3dColor kClusterColour{1.0f, 0.85f, 0.1f};
const C3dColor kReferenceColour{1.0f, 0.25f, 0.9f};
const C3dColor kNormalColour{0.3f, 0.9f, 1.0f};

// Marker and normal sizes as parts of the diagonal of all frames' box.
constexpr double kMarkerPart = 0.012;
constexpr double kNormalPart = 0.035;

// Light and dark squares, 8 across the skin.
void MakeChecker(C3dTexture& texture)
{
    // A cell is 256 / 8 = 32 pixels wide. Pixel (40, 0) lies in cell (1, 0), whose sum is odd, so
    // it gets the dark value 110; pixel (0, 0) gets 235.
    constexpr int kSide = 256;
    constexpr int kCell = kSide / 8;
    std::vector<std::uint8_t> rgba(std::size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint8_t value = ((x / kCell + y / kCell) % 2) ? 110 : 235;
            std::uint8_t* pixel = &rgba[(std::size_t(y) * kSide + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = value;
            pixel[3] = 255;
        }
    texture.CreateFromRgba(kSide, kSide, rgba);
}

Vector3 ToVector3(const FlexVec3& p)
{
    return Vector3{p.x, p.y, p.z};
}

// An octahedron of the given radius around p, appended to a vertex and
// face-data list.
void AddMarker(std::vector<Vector3>& vertices, std::vector<std::int32_t>& faces, const FlexVec3& p, double radius)
{
    // Indexes start at the current vertex count, so many markers can share one pair of lists. The
    // six points are stored as the pairs 0/1 on x, 2/3 on y and 4/5 on z, and taking one from each
    // pair gives the eight faces.
    const int base = static_cast<int>(vertices.size());
    const float r = static_cast<float>(radius);
    for (const Vector3& offset : {Vector3{r, 0, 0}, Vector3{-r, 0, 0}, Vector3{0, r, 0}, Vector3{0, -r, 0},
                                  Vector3{0, 0, r}, Vector3{0, 0, -r}})
        vertices.push_back({p.x + offset.x, p.y + offset.y, p.z + offset.z});
    for (int x : {0, 1})
        for (int y : {2, 3})
            for (int z : {4, 5})
                faces.insert(faces.end(), {3, base + x, base + y, base + z});
}

void SetGeometry(C3dShape& shape, std::vector<Vector3>& vertices, std::vector<std::int32_t>& faces)
{
    // The zero ends the face list and is added to the caller's own vector, so a list must be
    // passed here only once. The reset below removes the previous frame's geometry, which would
    // otherwise pile up.
    faces.push_back(0);
    shape.ResetGeometry();
    shape.AddFaces(static_cast<int>(vertices.size()), vertices.data(), faces.data(), faces.size());
}

}  // namespace

// The order matters: the mirror is set before shapes are hung, and ShowFrame comes last because it
// needs the shapes and the marker size.
FlexModelScene::FlexModelScene(FlexModelFrames model) : model_(std::move(model))
{
    auto light = std::make_unique<C3dDirLight>(C3dColor{0.8f, 0.8f, 0.8f});
    light->SetOrientation(&scene_, {1, -1, -1}, {0, 0, 1});
    scene_.AddLight(std::move(light));
    scene_.SetAmbientLight({0.4f, 0.4f, 0.4f});

    scene_.AddChild(&modelFrame_);
    modelFrame_.AddScale(-1, 1, 1);
    MakeChecker(checker_);

    for (int n = 0; n < static_cast<int>(model_.nodes.size()); ++n)
        BuildNode(n);
    for (auto* overlay : {&clusters_, &references_, &normals_}) {
        *overlay = std::make_unique<C3dShape>();
        Hang(**overlay);
    }
    clusters_->SetName("Skeleton clusters");
    references_->SetName("Reference points");
    normals_->SetName("Vertex normals");
    normals_->SetQuality(C3dRenderQuality::Wireframe);
    SetOverlayShown(Overlay::Normals, false);

    FlexVec3 low, high;
    if (model_.Bounds(low, high)) {
        // The box's corners through the mirror.
        const C3dTransform toScene = modelFrame_.LocalToWorld();
        // The bits of corner choose low or high on each axis: 5 is binary 101 and takes high x,
        // low y and high z. All eight are measured again because the mirror swaps the ends of x; a
        // range of 2 to 6 becomes -6 to -2.
        for (int corner = 0; corner < 8; ++corner) {
            Vec3d p = toScene.ApplyToPoint({corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                            corner & 4 ? high.z : low.z});
            if (!hasBounds_)
                boundsMin_ = boundsMax_ = p;
            boundsMin_ = {std::min(boundsMin_.x, p.x), std::min(boundsMin_.y, p.y), std::min(boundsMin_.z, p.z)};
            boundsMax_ = {std::max(boundsMax_.x, p.x), std::max(boundsMax_.y, p.y), std::max(boundsMax_.z, p.z)};
            hasBounds_ = true;
        }
        centre_ = (boundsMin_ + boundsMax_) * 0.5;
        // This is the whole diagonal, which the part constants scale down later. The lower limit
        // keeps markers from shrinking to nothing when all points coincide.
        markerSize_ = std::max(Length(boundsMax_ - boundsMin_), 1e-3);
    }

    // The front view of the main window: looking along +x, up +z.
    scene_.SetCameraPosition((centre_ - Vec3d(100, 0, 0)).ToFloat());
    scene_.SetCameraOrientation({1, 0, 0}, {0, 0, 1});
    FrameAll(4.0 / 3.0);
    ShowFrame(0);
}

FlexModelScene::~FlexModelScene() = default;

void FlexModelScene::BuildNode(int n)
{
    Node& node = nodes_.emplace_back();
    node.shape = std::make_unique<C3dShape>();
    node.shape->SetName("Mesh node " + std::to_string(n));
    node.tint = kNodeTints[n % std::size(kNodeTints)];
    // One shape vertex per model vertex and skin position it is drawn with.
    std::map<std::tuple<int, std::uint32_t, std::uint32_t>, int> index;
    for (const FlexGlTriangle& triangle : model_.nodes[n]) {
        node.faceData.push_back(3);
        for (const FlexGlCorner& corner : triangle.corners) {
            auto key = std::make_tuple(corner.vertex, std::bit_cast<std::uint32_t>(corner.s),
                                       std::bit_cast<std::uint32_t>(corner.t));
            auto [it, added] = index.try_emplace(key, static_cast<int>(node.source.size()));
            if (added) {
                node.source.push_back(corner.vertex);
                node.texCoords.push_back({corner.s, corner.t});
            }
            node.faceData.push_back(it->second);
        }
    }
    // The finished list holds a 3 and three indexes for each triangle, then this closing zero.
    node.faceData.push_back(0);
    Hang(*node.shape);
}

void FlexModelScene::ShowFrame(int k)
{
    // Leaving early also protects the clamp, whose upper limit would be -1 with no frames.
    // Otherwise k = -1 shows the first frame and a k past the end the last.
    if (model_.frames.empty())
        return;
    current_ = std::clamp(k, 0, FrameCount() - 1);
    const FlexDecodedFrame& frame = model_.frames[current_];
    for (Node& node : nodes_)
        PutFrameOnNode(node, frame);
    PutFrameOnOverlays(frame);
}

// Only the positions differ between frames. Vertices are written in the order of node.source, the
// order the stored indexes and texture coordinates rely on.
void FlexModelScene::PutFrameOnNode(Node& node, const FlexDecodedFrame& frame)
{
    std::vector<Vector3> vertices;
    vertices.reserve(node.source.size());
    for (int v : node.source)
        vertices.push_back(ToVector3(frame.positions[static_cast<std::size_t>(v)]));
    node.shape->ResetGeometry();
    node.shape->AddFaces(static_cast<int>(vertices.size()), vertices.data(), node.faceData.data(),
                         node.faceData.size());
    node.shape->SetTexCoords(node.texCoords);
    ApplyLooks(node);
}

void FlexModelScene::ApplyLooks(Node& node)
{
    // The node tint goes with the checker only; with a skin the colour is white, so that nodes are
    // no longer told apart by tint.
    node.shape->SetTexture(skinImage_ ? skinImage_ : &checker_);
    node.shape->SetColor(skinImage_ ? kWhite : node.tint);
}

void FlexModelScene::PutFrameOnOverlays(const FlexDecodedFrame& frame)
{
    // With a diagonal of 100 an origin marker has a radius of 1.2, and the direction and up
    // markers 0.6.
    const double origin = kMarkerPart * markerSize_;
    for (auto [shape, sets, colour] : {std::make_tuple(clusters_.get(), &frame.clusters, kClusterColour),
                                       std::make_tuple(references_.get(), &frame.references, kReferenceColour)}) {
        std::vector<Vector3> vertices;
        std::vector<std::int32_t> faces;
        for (const FlexPointSet& set : *sets) {
            AddMarker(vertices, faces, set.origin, origin);
            AddMarker(vertices, faces, set.direction, origin * 0.5);
            AddMarker(vertices, faces, set.up, origin * 0.5);
        }
        SetGeometry(*shape, vertices, faces);
        shape->SetColor(colour);
    }

    // Each normal as a line from its vertex: a face (v, tip, tip) draws as
    // its edges in a wire frame.
    const float length = static_cast<float>(kNormalPart * markerSize_);
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> faces;
    for (std::size_t v = 0; v < frame.positions.size(); ++v) {
        const FlexVec3& p = frame.positions[v];
        const FlexVec3& n = frame.normals[v];
        const int base = static_cast<int>(vertices.size());
        vertices.push_back(ToVector3(p));
        vertices.push_back({p.x + n.x * length, p.y + n.y * length, p.z + n.z * length});
        faces.insert(faces.end(), {3, base, base + 1, base + 1});
    }
    SetGeometry(*normals_, vertices, faces);
    normals_->SetColor(kNormalColour);
}

void FlexModelScene::Hang(C3dShape& shape)
{
    // A new child keeps its place in the world; the shape's own place is the
    // model frame's, mirror included.
    modelFrame_.AddChild(&shape);
    shape.SetLocalTransform(C3dTransform{});
}

// Does nothing when the shape is already in the wanted state. A detached shape is still owned by
// its unique_ptr in the scene, so it can be attached again later.
void FlexModelScene::SetAttached(C3dFrame& parent, C3dShape& shape, bool attached)
{
    if (attached && shape.GetParent() != &parent)
        parent.AddChild(&shape);
    else if (!attached && shape.GetParent() == &parent)
        parent.DeleteChild(&shape);
}

bool FlexModelScene::NodeShown(int n) const
{
    return nodes_[n].shape->GetParent() == &modelFrame_;
}

void FlexModelScene::SetNodeShown(int n, bool shown)
{
    SetAttached(modelFrame_, *nodes_[n].shape, shown);
}

C3dShape* FlexModelScene::OverlayOf(Overlay overlay) const
{
    switch (overlay) {
    case Overlay::Clusters:
        return clusters_.get();
    case Overlay::References:
        return references_.get();
    case Overlay::Normals:
        // Leaves the switch for the return below it, which gives every path a result.
        break;
    }
    return normals_.get();
}

bool FlexModelScene::OverlayShown(Overlay overlay) const
{
    return OverlayOf(overlay)->GetParent() == &modelFrame_;
}

void FlexModelScene::SetOverlayShown(Overlay overlay, bool shown)
{
    SetAttached(modelFrame_, *OverlayOf(overlay), shown);
}

// Tries the files found for the first skin name in turn and keeps the first that loads, returning
// its path. If none loads, the result is empty and the present look stays.
std::string FlexModelScene::LoadSkinBeside(const std::string& fmPath)
{
    if (model_.skins.empty())
        return {};
    for (const std::string& candidate : FindReferencedFiles(fmPath, model_.skins.front(), true)) {
        if (const C3dTexture* image = skinHolder_.OnLoadTexture(candidate)) {
            skinImage_ = image;
            // Dresses the nodes at once, without waiting for the next ShowFrame.
            for (Node& node : nodes_)
                ApplyLooks(node);
            return candidate;
        }
    }
    return {};
}

bool FlexModelScene::SceneBounds(Vec3d& min, Vec3d& max) const
{
    // The caller's min and max are left untouched when the model has no box.
    if (!hasBounds_)
        return false;
    min = boundsMin_;
    max = boundsMax_;
    return true;
}

void FlexModelScene::FrameAll(double aspect)
{
    // Without a box the camera stays where it is.
    if (hasBounds_)
        FrameBox(scene_.Camera(), boundsMin_, boundsMax_, aspect);
}

void FlexModelScene::Orbit(double yawDegrees, double pitchDegrees)
{
    OrbitCamera(scene_.Camera(), centre_, yawDegrees, pitchDegrees, kSceneUp);
}

void FlexModelScene::Dolly(double factor)
{
    DollyCamera(scene_.Camera(), centre_, factor);
}
