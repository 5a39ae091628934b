/*
 * Checks the command table and the tool bar layout against each other, then how a started main
 * frame enables, checks and carries out commands. The frame tests send ids through OnCommand and
 * read the result from UpdateCommand, the model or what the fixture's host has recorded.
 */
#include <set>

#include "MainFrameFixture.h"

TEST(CommandTable, IdsAreUniqueAndTheToolBarNamesKnownCommands)
{
    std::set<int> ids;
    // insert reports false in second for an id already in the set, so the failure names the
    // duplicate.
    for (const CommandInfo& command : CommandTable())
        EXPECT_TRUE(ids.insert(command.id).second) << command.id;
    for (int id : ToolBarLayout()) {
        // 0 is an entry without a command, so it is not looked up.
        if (id != 0) {
            EXPECT_NE(FindCommand(id), nullptr) << id;
        }
    }
    EXPECT_EQ(ToolBarLayout(), (std::vector<int>{57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57664}));
    EXPECT_EQ(FindCommand(ID_SKELETON_NEXT_BONE)->keys, std::vector<std::string>{"Tab"});
    EXPECT_EQ(FindCommand(ID_SKELETON_PREVIOUS_BONE)->keys, std::vector<std::string>{"Shift+Tab"});
    EXPECT_STREQ(FindCommand(ID_FILE_EXPORT_QUICK_FLEX)->submenu, "&Export...");
    EXPECT_STREQ(FindCommand(ID_MODEL_ROTATE_Y)->prompt, "Rotate model 90 degrees around Y axis\nRoate Y");
}

TEST_F(MainFrameTest, CommandsWithoutHandlersAreDisabled)
{
    Start();
    for (int id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_PRINT,
                   ID_VIEW_ROTATE, ID_VIEW_RESET, ID_SKELETON_ANGEL_WINGS, ID_SKELETON_DEMON_WINGS,
                   ID_SKELETON_INSECT_WINGS, ID_NEXT_PANE, ID_PREV_PANE})
        EXPECT_FALSE(frame->UpdateCommand(id).enabled) << id;
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_EDIT_CUT, ID_SKELETON_NEXT_BONE, ID_MODEL_FLIP_X, ID_APP_ABOUT,
                   ID_EDIT_CONTROL_DEVICE})
        EXPECT_TRUE(frame->UpdateCommand(id).enabled) << id;
    EXPECT_FALSE(frame->UpdateCommand(12345).enabled);
    frame->OnCommand(ID_APP_ABOUT);
    EXPECT_EQ(host.aboutShown, 1);
}

TEST_F(MainFrameTest, TogglesFlipTheirOptionAndTheCheckMarkFollows)
{
    Start();
    const int toggles[] = {ID_SKELETON_RIGID_BONES, ID_SKELETON_NORMALIZE_POSES, ID_MODEL_LIVE_UPDATE,
                           ID_VIEW_SELECTION_BOX,   ID_VIEW_HIT_POINT,           ID_MODEL_SOLID,
                           ID_MODEL_LOCK_POSITION};
    // The starting state is read, not assumed, and the second run puts it back, so no toggle
    // affects the next one.
    for (int id : toggles) {
        bool before = frame->UpdateCommand(id).checked;
        frame->OnCommand(id);
        EXPECT_EQ(frame->UpdateCommand(id).checked, !before) << id;
        frame->OnCommand(id);
        EXPECT_EQ(frame->UpdateCommand(id).checked, before) << id;
    }
    // A refused toggle would have left a message here, as the rigid bones test below shows.
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(MainFrameTest, RigidBonesNeedsAHierarchicalSkeleton)
{
    Start();
    frame->model.hierarchical = 0;
    int before = frame->model.rigidBones;
    frame->OnCommand(ID_SKELETON_RIGID_BONES);
    EXPECT_EQ(frame->model.rigidBones, before);
    // Stops the test when there is no message, because the next line indexes the list.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Can't make bones rigid unless skeleton is heirarchical.");
}
