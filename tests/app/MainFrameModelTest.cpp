/*
 * Follows an imported model through the main frame: start-up without a selection, opening, failed
 * opening, cutting, turning and flipping. The checks compare the scene's shape, the mesh behind
 * it, the selection, and what reached the status line, the message list and the log. Turns and
 * flips write to the mesh vertices and build a new shape, so a test must fetch the shape again
 * after such a command, while a reference to the mesh stays usable.
 */
#include <fstream>
#include <sstream>

#include "MainFrameFixture.h"

namespace {

// Reads in binary so that line ends arrive unchanged; a file that can't be opened gives an empty
// string. The tests call it while the frame is still alive, so log lines must have reached the
// file by then.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(MainFrameTest, StartUpSelectsNothingAndLogsIt)
{
    Start();
    ASSERT_FALSE(host.statusLines.empty());
    EXPECT_EQ(host.statusLines.front(), "No selection");
    EXPECT_EQ(frame->selectedElement, nullptr);
    EXPECT_EQ(frame->selectedBone, kNoBone);
    // One shape for each joint and each bone, and one more.
    EXPECT_EQ(frame->scene->Shapes().size(), size_t(kJointCount + kBoneCount + 1));
    // "No selection" has 12 characters, and the line end makes 13.
    EXPECT_EQ(ReadFile(PathOf("vd.log")).substr(0, 13), "No selection\n");
    EXPECT_EQ(frame->startupDirectory.back(), '/');
}

TEST_F(MainFrameTest, OpeningAModelSelectsItAndRemembersTheFile)
{
    Start();
    OpenCube();
    C3dShape* shape = frame->model.importedModel.Shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(frame->selectedElement, shape);
    EXPECT_EQ(shape->GetName(), "File object: " + PathOf("cube.dxf"));
    // Six faces of two triangles each.
    EXPECT_EQ(frame->model.importedModel.mesh.triangleCount, 12);
    EXPECT_EQ(host.LastStatus(), "Opened: " + PathOf("cube.dxf"));
    EXPECT_EQ(host.recentFiles, std::vector<std::string>{PathOf("cube.dxf")});
}

TEST_F(MainFrameTest, AFailedOpenKeepsTheModelAndAMissingRecentFileLeavesTheList)
{
    Start();
    OpenCube();
    C3dShape* before = frame->model.importedModel.Shape();
    // Marks triangles 3 and 4, so the count of 2 at the end shows that the failed open left the
    // selection alone.
    frame->model.importedModel.mesh.tempGroup.SetRange(3, 2);
    // Listed as recent although no such file exists; the failed open must take out this entry and
    // keep the cube's.
    host.recentFiles.push_back(PathOf("gone.obj"));

    EXPECT_FALSE(frame->OpenDocumentFile(PathOf("gone.obj")));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Unable to load object."});
    // Why it failed goes with the message, to the status line and the log.
    EXPECT_EQ(host.LastStatus().rfind("cannot open the file", 0), 0u) << host.LastStatus();
    EXPECT_EQ(host.messageDetails, std::vector<std::string>{host.LastStatus()});
    EXPECT_EQ(host.recentFiles, std::vector<std::string>{PathOf("cube.dxf")});
    // The same pointer means the old shape was kept, not built again.
    EXPECT_EQ(frame->model.importedModel.Shape(), before);
    EXPECT_EQ(frame->model.importedModel.mesh.triangleCount, 12);
    EXPECT_EQ(frame->model.importedModel.mesh.tempGroup.Count(), 2);
}

TEST_F(MainFrameTest, OpeningIsRefusedInTheGeneratedModelView)
{
    Start();
    frame->model.showGenerated = 1;
    // The file is there to be opened, so the refusal can come from the view alone.
    WriteText("cube.dxf", "");
    EXPECT_FALSE(frame->OpenModel(PathOf("cube.dxf")));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Please exit the Generated Model view before opening a new model."});
    EXPECT_EQ(frame->model.importedModel.Shape(), nullptr);
}

TEST_F(MainFrameTest, CutDeletesOnlyAModel)
{
    Start();
    // Nothing is selected at this point; the second try has a joint selected. Both give the same
    // message.
    frame->OnCommand(ID_EDIT_CUT);
    frame->Select(frame->model.joints[3].Shape());
    frame->OnCommand(ID_EDIT_CUT);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Only a model can be deleted.", "Only a model can be deleted."}));
    EXPECT_NE(frame->model.joints[3].Shape(), nullptr);

    OpenCube();
    size_t shapes = frame->scene->Shapes().size();
    // Opening the cube has already selected it, so Cut needs no further selection.
    frame->OnCommand(ID_EDIT_CUT);
    EXPECT_EQ(frame->model.importedModel.Shape(), nullptr);
    EXPECT_EQ(frame->scene->Shapes().size(), shapes - 1);
    EXPECT_EQ(frame->selectedElement, nullptr);
    EXPECT_EQ(host.LastStatus(), "No selection");
}

TEST_F(MainFrameTest, LogLinesAreCutAt255CharactersInStatusAndLog)
{
    Start();
    std::string name(300, 'n');
    frame->LogLine("Opened: %s", name.c_str());
    // "Opened: " takes 8 characters, which leaves room for 247 of the 300 letters.
    std::string expected = ("Opened: " + name).substr(0, 255);
    EXPECT_EQ(host.LastStatus(), expected);
    std::string log = ReadFile(PathOf("vd.log"));
    // The line end directly after the cut text shows that the log holds no more of the name than
    // the status line.
    EXPECT_NE(log.find(expected + "\n"), std::string::npos);
}

TEST_F(MainFrameTest, FlipsAndTurnsRebuildTheModelAndReselectIt)
{
    Start();
    OpenCube();
    const ModelMesh& mesh = frame->model.importedModel.mesh;
    std::string name = frame->model.importedModel.Shape()->GetName();
    Vector3 start[8];
    // A copy is needed, because the commands below change the mesh's own vertices.
    std::copy(mesh.vertices, mesh.vertices + 8, start);

    frame->OnCommand(ID_MODEL_ROTATE_Y);
    // (x, z) -> (-z, x): (-10, -10, -10) -> (10, -10, -10); (-10, -10, 10) -> (-10, -10, -10).
    EXPECT_EQ(mesh.vertices[0], (Vector3{10, -10, -10}));
    EXPECT_EQ(mesh.vertices[1], (Vector3{-10, -10, -10}));
    EXPECT_EQ(frame->selectedElement, frame->model.importedModel.Shape());
    EXPECT_EQ(frame->selectedTriangle, -1);
    EXPECT_EQ(host.LastStatus(), "Selected: " + name);
    EXPECT_EQ(frame->model.importedModel.Shape()->GetName(), name);
    // Three more quarter turns complete the circle begun above.
    for (int i = 0; i < 3; ++i)
        frame->OnCommand(ID_MODEL_ROTATE_Y);
    // Four turns about an axis, or two flips along it, cancel out. Coordinates are compared
    // exactly, so the steps must bring in no rounding.
    for (int id : {ID_MODEL_ROTATE_X, ID_MODEL_ROTATE_X, ID_MODEL_ROTATE_X, ID_MODEL_ROTATE_X, ID_MODEL_FLIP_X,
                   ID_MODEL_FLIP_X, ID_MODEL_ROTATE_Z, ID_MODEL_ROTATE_Z, ID_MODEL_ROTATE_Z, ID_MODEL_ROTATE_Z,
                   ID_MODEL_FLIP_Y, ID_MODEL_FLIP_Y, ID_MODEL_FLIP_Z, ID_MODEL_FLIP_Z})
        frame->OnCommand(id);
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(mesh.vertices[v], start[v]) << v;

    // A moved model keeps its place: the move goes into the vertices.
    frame->model.importedModel.Shape()->SetPosition(frame->scene.get(), {0, 5, 0});
    frame->OnCommand(ID_MODEL_FLIP_Z);
    // Vertex 0 starts at (-10, -10, -10); the move makes it (-10, -5, -10) and the flip turns z to
    // 10. The shape's position is then zero, or the move would count twice.
    EXPECT_EQ(mesh.vertices[0], (Vector3{-10, -5, 10}));
    EXPECT_EQ(frame->model.importedModel.Shape()->GetPosition(frame->scene.get()), (Vector3{0, 0, 0}));
}

// The turns and flips rebuild the model's shape from its mesh; the picture
// its file names must come along.
TEST_F(MainFrameTest, ATexturedModelKeepsItsPictureThroughTurnsAndFlips)
{
    // A 2 x 2 pixel, 24-bit BMP image.
    std::string bmp = "BM";
    // Appends a number with its lowest byte first, as BMP stores it: 70 becomes 70, 0, 0, 0.
    auto u32 = [&bmp](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp.push_back(char(v >> (8 * i)));
    };
    // The headers take 54 bytes and the pixels 16, 70 in all. A row of two 3-byte pixels is 6
    // bytes, padded to 8, and there are two rows.
    u32(70), u32(0), u32(54), u32(40), u32(2), u32(2), u32(1 | (24 << 16)), u32(0), u32(16), u32(2835), u32(2835);
    u32(0), u32(0);
    bmp.append(16, char(200));
    WriteText("skin.bmp", bmp);
    WriteText("model.mtl", "newmtl skin\nmap_Kd skin.bmp\n");
    WriteText("model.obj", "mtllib model.mtl\nv 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\nvt 0 0\nvt 1 0\nvt 0 1\n"
                           "usemtl skin\nf 1/1 3/2 2/3\nf 1/1 2/2 4/3\nf 1/1 4/2 3/3\nf 2/1 3/2 4/3\n");
    Start();
    ASSERT_TRUE(frame->OpenModel(PathOf("model.obj")));
    auto expectPicture = [this] {
        // Fetched at each call, because the turn or flip before it has replaced the shape.
        const C3dShape* shape = frame->model.importedModel.Shape();
        ASSERT_EQ(shape->FaceCount(), 4);
        for (int f = 0; f < 4; ++f) {
            // Stops here on a missing skin, since the next line reads through the pointer.
            ASSERT_NE(shape->FaceSkin(f), nullptr) << f;
            EXPECT_EQ(shape->FaceSkin(f)->Width(), 2);
        }
        EXPECT_EQ(shape->CornerTexCoords().size(), std::size_t(shape->CornerCount()));
    };
    expectPicture();
    for (int id : {ID_MODEL_ROTATE_X, ID_MODEL_FLIP_Y}) {
        // Adds the command's id to a failure, as the checks in the lambda report the same lines
        // for both commands.
        SCOPED_TRACE(id);
        frame->OnCommand(id);
        expectPicture();
    }
}

TEST_F(MainFrameTest, TransformsWithoutAModelDoNothing)
{
    Start();
    // Compared afterwards to show that the command wrote no status line; the empty message list
    // shows that it raised no message either.
    size_t statusCount = host.statusLines.size();
    frame->OnCommand(ID_MODEL_FLIP_X);
    EXPECT_EQ(host.statusLines.size(), statusCount);
    EXPECT_TRUE(host.messages.empty());
}
