/*
 * Builds a small two-frame model in memory, decodes it, and checks the scene made from it: shape
 * vertices against the decoded corners, nodes and overlays switched on and off, marker and normal
 * geometry, the choice of skin, and the camera. Each test makes its own FlexModelScene from
 * SeamModel, so nothing carries over between tests. Two coordinate spaces are involved: a shape's
 * own vertices keep the file's values, while the scene negates x.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FlexFixture.h"
#include "ScratchFiles.h"
#include "app/FlexModelScene.h"

namespace {

// SmallModel with points, and a second command in node 0 that draws vertex 0
// again with other skin coordinates (a seam of the skin).
FlexModelFrames SeamModel()
{
    flexfixture::Model model = flexfixture::SmallModelWithPoints();
    // Vertex 0 returns here at (0.9, 0.9) and so needs a shape vertex of its own. Vertex 1 at
    // (0.5, 0.75) is expected to stay single, so its coordinates have to match those of its other
    // use in node 0.
    model.nodes[0].push_back(flexfixture::Command{-3, {{0.9f, 0.9f, 0}, {0.5f, 0.75f, 1}, {0.1f, 0.2f, 3}}});
    FlexModelFrames frames;
    std::string reason;
    // An ASSERT cannot be used in a function that returns a value, so a failed decode is reported
    // with its reason and the frames are still returned.
    EXPECT_TRUE(DecodeFlexModelImage(flexfixture::Build(model).Image(), frames, reason)) << reason;
    return frames;
}

// A 2 x 2 24-bit BMP, the simplest image file there is to write by hand.
std::vector<std::uint8_t> TinyBmp()
{
    std::vector<std::uint8_t> bytes = {'B', 'M'};
    // BMP numbers are little-endian: the lowest byte goes first, so 54 is written as 54, 0, 0, 0.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        bytes.push_back(std::uint8_t(v));
        bytes.push_back(std::uint8_t(v >> 8));
    };
    // The whole file's size: a 14-byte file header and a 40-byte info header make 54, and two rows
    // of 8 bytes make 16, 70 in all. The pixel offset below is the same 54.
    put32(54 + 16);
    put32(0);
    put32(54);
    put32(40);
    put32(2);
    put32(2);
    put16(1);
    put16(24);
    put32(0);
    put32(16);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // A positive height means that rows are stored from the bottom up, so the dark row written
    // first is the lower one. Two pixels of three bytes give 6, and the two zeros fill the row to
    // 8.
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 6; ++i)
            bytes.push_back(row ? 0xFF : 0x20);
        bytes.push_back(0);  // rows end on four bytes
        bytes.push_back(0);
    }
    return bytes;
}

}  // namespace

TEST(FlexModelScene, NodeShapesShowTheFrameWithTheirSkinCoordinates)
{
    FlexModelScene scene(SeamModel());
    ASSERT_EQ(scene.NodeCount(), 16);
    ASSERT_EQ(scene.FrameCount(), 2);
    const FlexModelFrames& model = scene.Model();
    for (int frame : {0, 1}) {
        SCOPED_TRACE(frame);
        scene.ShowFrame(frame);
        EXPECT_EQ(scene.CurrentFrame(), frame);
        for (int n : {0, 1}) {
            const C3dShape& shape = scene.NodeShape(n);
            // Maps each shape vertex back to its vertex in the file. The two numberings differ,
            // because a file vertex drawn with two pairs of skin coordinates takes two shape
            // vertices.
            const std::vector<int>& source = scene.NodeShapeVertices(n);
            // These size checks stop the test before the loops below index faces, corners and
            // coordinates.
            ASSERT_EQ(shape.FaceCount(), int(model.nodes[n].size()));
            ASSERT_EQ(shape.TexCoords().size(), source.size());
            for (int f = 0; f < shape.FaceCount(); ++f) {
                auto corners = shape.FaceVertices(f);
                ASSERT_EQ(corners.size(), 3u);
                for (int k = 0; k < 3; ++k) {
                    const FlexGlCorner& expected = model.nodes[n][f].corners[k];
                    const int v = corners[k];
                    // Indices, skin coordinates and local positions must come through unchanged
                    // and are compared exactly; only the transformed position gets a tolerance.
                    EXPECT_EQ(source[v], expected.vertex);
                    EXPECT_EQ(shape.TexCoords()[v].u, expected.s);
                    EXPECT_EQ(shape.TexCoords()[v].v, expected.t);
                    const FlexVec3& p = model.frames[frame].positions[expected.vertex];
                    EXPECT_EQ(shape.Vertices()[v], (Vector3{p.x, p.y, p.z}));
                    // In the scene the file's x is mirrored back.
                    Vec3d world = shape.Transform(Vec3d(shape.Vertices()[v]));
                    EXPECT_NEAR(world.x, -p.x, 1e-5);
                    EXPECT_NEAR(world.y, p.y, 1e-5);
                }
            }
        }
    }
    // Vertex 0 is drawn with two skin positions in node 0: two shape vertices.
    const std::vector<int>& source = scene.NodeShapeVertices(0);
    EXPECT_EQ(std::count(source.begin(), source.end(), 0), 2);
    EXPECT_EQ(std::count(source.begin(), source.end(), 1), 1);
    // A frame number out of range is brought to the nearest valid one: with two frames, 99 shows
    // frame 1 and -3 shows frame 0.
    scene.ShowFrame(99);
    EXPECT_EQ(scene.CurrentFrame(), 1);
    scene.ShowFrame(-3);
    EXPECT_EQ(scene.CurrentFrame(), 0);
}

TEST(FlexModelScene, NodesAndOverlaysSwitchOnAndOff)
{
    FlexModelScene scene(SeamModel());
    EXPECT_TRUE(scene.NodeShown(1));
    scene.SetNodeShown(1, false);
    EXPECT_FALSE(scene.NodeShown(1));
    // A hidden node's shape still exists and can be asked for; it is only taken out of the scene.
    EXPECT_FALSE(scene.NodeShape(1).IsWithin(&scene.Scene()));
    EXPECT_TRUE(scene.NodeShape(0).IsWithin(&scene.Scene()));
    scene.SetNodeShown(1, true);
    EXPECT_TRUE(scene.NodeShape(1).IsWithin(&scene.Scene()));
    // Back under the mirror, not somewhere else.
    const C3dShape& shape = scene.NodeShape(1);
    EXPECT_NEAR(shape.Transform(Vec3d(shape.Vertices()[0])).x, -shape.Vertices()[0].x, 1e-5);

    using Overlay = FlexModelScene::Overlay;
    EXPECT_TRUE(scene.OverlayShown(Overlay::Clusters));
    EXPECT_TRUE(scene.OverlayShown(Overlay::References));
    EXPECT_FALSE(scene.OverlayShown(Overlay::Normals));
    // References start shown and Normals hidden, so each is switched away from its default and
    // both directions are covered.
    scene.SetOverlayShown(Overlay::References, false);
    EXPECT_FALSE(scene.OverlayShape(Overlay::References).IsWithin(&scene.Scene()));
    scene.SetOverlayShown(Overlay::Normals, true);
    EXPECT_TRUE(scene.OverlayShape(Overlay::Normals).IsWithin(&scene.Scene()));
}

TEST(FlexModelScene, MarkersSitOnTheFramesPointsAndNormalsLeaveTheirVertices)
{
    FlexModelScene scene(SeamModel());
    scene.ShowFrame(1);
    const FlexDecodedFrame& frame = scene.Model().frames[1];
    using Overlay = FlexModelScene::Overlay;
    struct Case {
        Overlay overlay;
        const std::vector<FlexPointSet>* sets;
    } const cases[] = {{Overlay::Clusters, &frame.clusters}, {Overlay::References, &frame.references}};
    for (const Case& c : cases) {
        const C3dShape& markers = scene.OverlayShape(c.overlay);
        // Every point of every set is the middle of one octahedron.
        ASSERT_EQ(markers.VertexCount(), int(c.sets->size()) * 3 * 6);
        // Markers follow the sets in order, three to a set: origin, direction, up. Marker 4 is
        // thus the second set's direction and owns vertices 24 to 29.
        int marker = 0;
        for (const FlexPointSet& set : *c.sets)
            for (const FlexVec3& point : {set.origin, set.direction, set.up}) {
                // Opposite corners of an octahedron cancel out, so the mean of its six vertices is
                // its middle.
                Vec3d middle;
                for (int k = 0; k < 6; ++k)
                    middle += Vec3d(markers.Vertices()[marker * 6 + k]) * (1.0 / 6);
                EXPECT_NEAR(middle.x, point.x, 1e-4);
                EXPECT_NEAR(middle.y, point.y, 1e-4);
                EXPECT_NEAR(middle.z, point.z, 1e-4);
                ++marker;
            }
    }
    const C3dShape& normals = scene.OverlayShape(Overlay::Normals);
    ASSERT_EQ(normals.FaceCount(), int(frame.positions.size()));
    // Face v is the line of vertex v, so the faces must keep the order of the frame's positions.
    for (int v = 0; v < normals.FaceCount(); ++v) {
        auto line = normals.FaceVertices(v);
        Vec3d from = normals.Vertices()[line[0]], to = normals.Vertices()[line[1]];
        const FlexVec3& p = frame.positions[v];
        const FlexVec3& n = frame.normals[v];
        EXPECT_EQ(normals.Vertices()[line[0]], (Vector3{p.x, p.y, p.z}));
        Vec3d along = Normalize(to - from);
        // A dot product of 1 with a unit vector shows that the line points along the normal and
        // not against it; the line's length is left open.
        EXPECT_NEAR(Dot(along, Vec3d(n.x, n.y, n.z)), 1.0, 1e-5);
    }
}

TEST(FlexModelScene, TheSkinBesideTheFileIsWornElseTheChecker)
{
    ScratchDirectory dir;
    FlexModelScene plain(SeamModel());
    EXPECT_EQ(plain.LoadSkinBeside(dir.File("model.fm")), "");
    EXPECT_FALSE(plain.HasSkinImage());
    const C3dTexture* checker = plain.NodeShape(0).FaceTexture(0);
    ASSERT_NE(checker, nullptr);
    EXPECT_FALSE(checker->IsSolid());

    // The skin is named "models/player/elf/!skin.m8": any image of that base
    // name beside the .fm will do.
    const std::string image = dir.Write("!skin.bmp", TinyBmp());
    FlexModelScene skinned(SeamModel());
    // The test writes no model.fm: the path only tells where to look, and the name to look for
    // comes from the model.
    EXPECT_EQ(skinned.LoadSkinBeside(dir.File("model.fm")), image);
    EXPECT_TRUE(skinned.HasSkinImage());
    const C3dTexture* worn = skinned.NodeShape(0).FaceTexture(0);
    ASSERT_NE(worn, nullptr);
    // Two pixels is the width of TinyBmp, so the face wears the loaded image.
    EXPECT_EQ(worn->Width(), 2);
    // A new frame keeps the skin.
    skinned.ShowFrame(1);
    // Compares pointers: node 1 must share the very texture node 0 had before the frame changed.
    EXPECT_EQ(skinned.NodeShape(1).FaceTexture(0), worn);
    EXPECT_EQ(skinned.NodeShape(1).FaceColor(0), (C3dColor{1, 1, 1}));
}

TEST(FlexModelScene, CameraFramesEveryFrameAndTurnsAroundTheMiddle)
{
    FlexModelScene scene(SeamModel());
    Vec3d low, high;
    ASSERT_TRUE(scene.SceneBounds(low, high));
    // Frame 0 spans x 11..20 and frame 1 x 2..20 in the file; mirrored in the scene.
    EXPECT_NEAR(low.x, -20.0, 1e-5);
    // Negating x swaps the ends: the file's largest x, 20, becomes the low end and its smallest,
    // 2, the high end. Frame 0 alone would end at -11, so this also shows that both frames count.
    EXPECT_NEAR(high.x, -2.0, 1e-5);
    EXPECT_NEAR(low.z, 1.75, 1e-5);
    EXPECT_NEAR(high.z, 24.0, 1e-5);

    const C3dFrame& camera = scene.Scene().Camera();
    // Reads the camera again on each call, so one lambda measures the distance after every move.
    auto distance = [&] { return Length(camera.LocalToWorld().translation - scene.ViewCentre()); };
    scene.FrameAll(1.0);
    const double framed = distance();
    // Orbiting may change only the direction. The check on z below allows the camera's up axis to
    // lean less than 60 degrees from vertical, as the cosine of 60 degrees is 0.5.
    scene.Orbit(40, 25);
    EXPECT_NEAR(distance(), framed, 1e-3 * framed);
    // Up stays up: the scene stands on +z.
    EXPECT_GT(camera.LocalToWorld().ApplyToVector({0, 1, 0}).z, 0.5);
    scene.Dolly(0.5);
    EXPECT_NEAR(distance(), framed * 0.5, 1e-3 * framed);
    // Framing again after the orbit and the dolly must give the first distance, so the result
    // cannot depend on where the camera was.
    scene.FrameAll(1.0);
    EXPECT_NEAR(distance(), framed, 1e-3 * framed);
}
