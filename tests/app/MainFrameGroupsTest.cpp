/*
 * Tests the triangle groups of an imported mesh: saving, renaming, deleting, adding, subtracting,
 * splitting, flooding, and the offer of groups when a model is opened. The commands work between
 * the mesh's named groups and its temporary group, which is the current selection. Names, choices
 * and yes/no replies are queued on the scripted host before the command that asks for them.
 * Expected results are triangle indices, so they depend on the order in which the boxes are added
 * to a mesh.
 */
#include <algorithm>

#include "ModelFrameFixture.h"

using namespace meshfixtures;

namespace {

// Boxes of 12 triangles each, in the order given.
std::unique_ptr<ModelMesh> Boxes(const std::vector<BoxOptions>& boxes)
{
    // Box i owns triangles 12i to 12i + 11, so the second box is Range(12, 12).
    auto mesh = std::make_unique<ModelMesh>();
    for (const BoxOptions& box : boxes)
        AddBox(*mesh, box);
    return mesh;
}

// The box reaches halfSize to each side of its centre: BoxAt(5, 0, 0) spans x from 4 to 6 and
// stays clear of a box at the origin.
BoxOptions BoxAt(float x, float y, float z, float halfSize = 1.0f)
{
    BoxOptions options;
    options.centre = {x, y, z};
    options.halfSize = halfSize;
    return options;
}

}  // namespace

// Starts each test with two separate boxes, 24 triangles in all, and no selection made by the
// fixture.
class MainFrameGroups : public ModelFrameTest {
protected:
    void SetUp() override
    {
        ModelFrameTest::SetUp();
        Start();
        ShowMesh(*Boxes({BoxAt(0, 0, 0), BoxAt(5, 0, 0)}));
    }

    // Takes the wanted total, not the number to add. With 2 groups present, AddGroups(5) adds g2,
    // g3 and g4; with 5 or more it adds nothing.
    void AddGroups(int count)
    {
        for (int g = Mesh().groupCount; g < count; ++g)
            Mesh().AddGroup("g" + std::to_string(g), nullptr);
    }
};

TEST_F(MainFrameGroups, SaveStoresTheSelectionAndAsksBeforeReplacingAGroup)
{
    frame->SetTempGroup(Range(0, 4));
    host.groupNameAnswers.push_back("arm");
    frame->OnCommand(ID_GROUP_SAVE);
    ASSERT_EQ(GroupNames(), std::vector<std::string>{"arm"});
    EXPECT_EQ(Members(*Mesh().groups[0]), (std::vector<int>{0, 1, 2, 3}));

    // The same name: No keeps the group, Yes replaces its triangles in place.
    frame->SetTempGroup(Range(20, 2));
    host.groupNameAnswers.push_back("arm");
    host.yesNoAnswers.push_back(false);
    // Called directly, because the return value tells a refused overwrite from a stored group.
    EXPECT_FALSE(frame->SaveGroup(Mesh().tempGroup));
    EXPECT_EQ(Members(*Mesh().groups[0]), (std::vector<int>{0, 1, 2, 3}));
    // A second group behind "arm" shows that the overwrite keeps the position: deleting and
    // appending would give "leg", "arm".
    Mesh().AddGroup("leg", nullptr);
    host.groupNameAnswers.push_back("arm");
    host.yesNoAnswers.push_back(true);
    EXPECT_TRUE(frame->SaveGroup(Mesh().tempGroup));
    EXPECT_EQ(host.questions, (std::vector<std::string>{"OK to overwrite 'arm'?", "OK to overwrite 'arm'?"}));
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"arm", "leg"}));
    EXPECT_EQ(Members(*Mesh().groups[0]), (std::vector<int>{20, 21}));

    // A cancelled name stores nothing.
    frame->OnCommand(ID_GROUP_SAVE);
    EXPECT_EQ(Mesh().groupCount, 2);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(MainFrameGroups, SaveAndSplitNeedRoomForTheirGroups)
{
    // The plane has to be on, or Split would stop with the request to position it before reaching
    // the limit.
    frame->OnCommand(ID_VIEW_DIVIDING_PLANE);
    frame->SetTempGroup(Range(0, 24));
    // The boxes straddle the plane: a split has three parts to name.
    struct Case {
        int command;
        int groups;
        bool refused;
        int names;
    };
    // Pairs on both sides of each limit: Save still works with 53 groups and is refused with 54,
    // Split still works with 52 and is refused with 53.
    const Case cases[] = {
        {ID_GROUP_SAVE, 53, false, 1}, {ID_GROUP_SAVE, 54, true, 0},
        {ID_GROUP_SPLIT, 52, false, 3}, {ID_GROUP_SPLIT, 53, true, 0},
    };
    for (const Case& c : cases) {
        // Empties the list through the mesh itself, since the delete command refuses to remove the
        // last group.
        while (Mesh().groupCount > 0)
            Mesh().DeleteGroup(0);
        AddGroups(c.groups);
        host.messages.clear();
        host.groupNameRequests = 0;
        // Set again for each case, because a split can empty the selection.
        frame->SetTempGroup(Range(0, 24));
        frame->OnCommand(c.command);
        EXPECT_EQ(host.messages, c.refused ? std::vector<std::string>{"Too many groups!"} : std::vector<std::string>{})
            << c.command << " with " << c.groups;
        // The refusal comes before any name is asked for.
        EXPECT_EQ(host.groupNameRequests, c.names) << c.command << " with " << c.groups;
    }
}

TEST_F(MainFrameGroups, RenameRefusesAnotherGroupsNameAndDeleteKeepsTheLastGroup)
{
    Mesh().AddGroup("arm", nullptr);
    frame->OnCommand(ID_GROUP_DELETE);
    EXPECT_EQ(host.messages, std::vector<std::string>{"There must always be at least one group!"});
    // No list was offered, so the refusal comes before the user is asked which group to delete.
    EXPECT_TRUE(host.groupLists.empty());

    TriangleSet leg = Range(12, 12);
    Mesh().AddGroup("leg", &leg);
    // Rename asks twice, first for the group and then for its new name.
    host.groupAnswers.push_back("arm");
    host.groupNameAnswers.push_back("leg");
    frame->OnCommand(ID_GROUP_RENAME);
    EXPECT_EQ(host.messages.back(), "The name 'leg' is in use by another group!");
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"arm", "leg"}));
    // Giving a group its own name is no clash: the message count stays at 2, one from the refused
    // delete and one from the refused rename.
    host.groupAnswers.push_back("leg");
    host.groupNameAnswers.push_back("leg");
    frame->OnCommand(ID_GROUP_RENAME);
    host.groupAnswers.push_back("leg");
    host.groupNameAnswers.push_back("calf");
    frame->OnCommand(ID_GROUP_RENAME);
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"arm", "calf"}));

    // Add and Subtract work on the selection; the choice lists the names sorted.
    frame->SetTempGroup(Range(0, 2));
    host.groupAnswers.push_back("calf");
    frame->OnCommand(ID_GROUP_ADD);
    EXPECT_EQ(host.groupLists.back(), (std::vector<std::string>{"arm", "calf"}));
    // Triangles 0 and 1 plus the 12 of "calf" make 14.
    EXPECT_EQ(Mesh().tempGroup.Count(), 14);
    host.groupAnswers.push_back("calf");
    frame->OnCommand(ID_GROUP_SUBTRACT);
    EXPECT_EQ(Members(Mesh().tempGroup), (std::vector<int>{0, 1}));

    host.groupAnswers.push_back("arm");
    frame->OnCommand(ID_GROUP_DELETE);
    EXPECT_EQ(GroupNames(), std::vector<std::string>{"calf"});
    // The triangles stay with their group through the rename and the move from index 1 to index 0.
    EXPECT_EQ(Members(*Mesh().groups[0]), Members(leg));
}

TEST_F(MainFrameGroups, SplitSortsTheSelectionByTheDividingPlane)
{
    // A box above the plane at y = 1, one below it, two triangles across it.
    std::unique_ptr<ModelMesh> mesh = Boxes({BoxAt(0, 4, 0), BoxAt(0, 0, 0, 0.5f)});
    // These become triangles 24 and 25. Their corners have y values of 0, 2, 2 and 0.5, 1.5, 0.5,
    // so both have corners on each side of y = 1.
    AddLooseTriangle(*mesh, {5, 0, 0}, {6, 2, 0}, {5, 2, 1});
    AddLooseTriangle(*mesh, {7, 0.5f, 0}, {8, 1.5f, 0}, {7, 0.5f, 1});
    ShowMesh(*mesh);
    frame->SetTempGroup(Range(0, 26));
    frame->OnCommand(ID_GROUP_SPLIT);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Please position the dividing plane before trying to split a group."});

    // The plane is selected first to show that switching its view clears the selection.
    frame->Select(frame->model.dividingPlane.Shape());
    frame->OnCommand(ID_VIEW_DIVIDING_PLANE);
    EXPECT_TRUE(frame->UpdateCommand(ID_VIEW_DIVIDING_PLANE).checked);
    EXPECT_EQ(frame->selectedElement, nullptr);
    frame->model.dividingPlane.Shape()->SetPosition(frame->scene.get(), {0, 1, 0});
    // The below part is skipped by cancelling its name.
    host.groupNameAnswers = {"top", std::nullopt, "middle"};
    // Names are asked for in the order above, below, across. The cancelled second name drops that
    // part, and the third is still stored.
    frame->OnCommand(ID_GROUP_SPLIT);
    EXPECT_EQ(host.groupNameRequests, 3);
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"top", "middle"}));
    EXPECT_EQ(Members(*Mesh().groups[0]), Members(Range(0, 12)));
    EXPECT_EQ(Members(*Mesh().groups[1]), (std::vector<int>{24, 25}));
    EXPECT_EQ(Mesh().tempGroup.Count(), 0);

    // The plane is still on here, so the missing model is what stops the split.
    frame->DetachModel();
    frame->OnCommand(ID_GROUP_SPLIT);
    EXPECT_EQ(host.messages.back(), "No imported mesh to divide.");
    frame->OnCommand(ID_VIEW_DIVIDING_PLANE);
    EXPECT_FALSE(frame->UpdateCommand(ID_VIEW_DIVIDING_PLANE).checked);
}

TEST_F(MainFrameGroups, FloodTakesTheWholePieceAroundThePickedTriangle)
{
    // Two boxes touching at a corner, and one apart.
    std::unique_ptr<ModelMesh> mesh = MakeCornerTouchingBoxes();
    AddBox(*mesh, BoxAt(9, 0, 0));
    ShowMesh(*mesh);
    frame->OnCommand(ID_GROUP_FLOOD_ADD);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Please select a face first."});

    // Triangle 30 belongs to the box that stands apart (24 to 35). It must survive both floods,
    // which shows that they change the selection rather than replace it.
    frame->SetTempGroup(Range(30, 1));
    // A face of the first box; the flood crosses the shared corner and takes in triangles 0 to 23.
    frame->selectedTriangle = 2;
    frame->OnCommand(ID_GROUP_FLOOD_ADD);
    std::vector<int> expected = Members(Range(0, 24));
    expected.push_back(30);
    EXPECT_EQ(Members(Mesh().tempGroup), expected);
    // Starting from the second box removes the same 24 triangles, so either box leads to the whole
    // piece.
    frame->selectedTriangle = 20;
    frame->OnCommand(ID_GROUP_FLOOD_SUBTRACT);
    EXPECT_EQ(Members(Mesh().tempGroup), std::vector<int>{30});

    // A face index left by a pick on another shape is not a triangle of the model.
    frame->Select(frame->model.joints[3].Shape());
    frame->OnCommand(ID_GROUP_FLOOD_ADD);
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(Members(Mesh().tempGroup), std::vector<int>{30});

    frame->OnCommand(ID_GROUP_NEW);
    EXPECT_EQ(Mesh().tempGroup.Count(), 0);
}

TEST_F(MainFrameGroups, OpeningAModelOffersGroupsForItsSeparatePieces)
{
    WriteObj("two.obj", *Boxes({BoxAt(0, 0, 0), BoxAt(5, 0, 0)}), "body");
    host.yesNoAnswers.push_back(true);
    ASSERT_TRUE(frame->OpenModel(PathOf("two.obj")));
    EXPECT_EQ(host.questions, std::vector<std::string>{
        "Some closed sub-meshes in this model don't have their own group. Create groups for them?"});
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"body", "bodyAA", "bodyAB"}));
    // Index 0 is still "body", so index 2 is the group made for the second box.
    EXPECT_EQ(Members(*Mesh().groups[2]), Members(Range(12, 12)));
    EXPECT_NE(std::find(host.statusLines.begin(), host.statusLines.end(), "Added group 'bodyAB' - part of 'body'."),
              host.statusLines.end());
    // The offer comes before the model is put into the scene.
    auto added = std::find(host.statusLines.begin(), host.statusLines.end(), "Added group 'bodyAA' - part of 'body'.");
    auto opened = std::find(host.statusLines.begin(), host.statusLines.end(), "Opened: " + PathOf("two.obj"));
    EXPECT_LT(added, opened);
    // Needed beside the order check: if the "Opened" line were absent, its iterator would be end()
    // and the comparison would still hold.
    EXPECT_NE(opened, host.statusLines.end());

    // One closed piece: no question.
    WriteObj("one.obj", *Boxes({BoxAt(0, 0, 0)}), "body");
    ASSERT_TRUE(frame->OpenModel(PathOf("one.obj")));
    // The count is still the one question from the first model.
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(GroupNames(), std::vector<std::string>{"body"});
}
