/*
 * Checks the pass that finds connected pieces lacking a group of their own and adds one for each.
 * Its question and status callbacks are replaced by recorders, so a test can compare what was
 * asked and reported along with the groups that result. One test runs a table of group layouts
 * over four separate boxes; the other overfills the group slots with loose triangles to check the
 * limit and the name suffixes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "groups/SubMeshGroups.h"

using namespace meshfixtures;

namespace {

TriangleSet Range(int first, int count)
{
    TriangleSet set;
    set.SetRange(first, count);
    return set;
}

std::vector<std::string> GroupNames(const ModelMesh& mesh)
{
    // Copies only the first groupCount entries, the slots in use.
    return std::vector<std::string>(mesh.groupNames, mesh.groupNames + mesh.groupCount);
}

// Runs the pass with a fixed answer, recording the questions and status lines.
struct Pass {
    // The reply given to each question; set it before Run.
    bool answer = true;
    std::vector<std::string> questions;
    std::vector<std::string> status;

    int Run(ModelMesh& mesh)
    {
        // Both callbacks write into this Pass, so its lists keep growing if Run is called again.
        return CreateSubMeshGroups(
            mesh,
            [this](const std::string& question) {
                questions.push_back(question);
                return answer;
            },
            [this](const std::string& line) { status.push_back(line); });
    }
};

const char kQuestion[] = "Some closed sub-meshes in this model don't have their own group. Create groups for them?";

// Four separate boxes: triangles 0..11, 12..23, 24..35, 36..47.
std::unique_ptr<ModelMesh> FourBoxes()
{
    auto mesh = std::make_unique<ModelMesh>();
    for (int i = 0; i < 4; ++i) {
        BoxOptions options;
        options.centre = {5.0f * i, 0.0f, 0.0f};
        AddBox(*mesh, options);
    }
    return mesh;
}

}  // namespace

TEST(SubMeshGroups, EachPieceWithoutAGroupOfItsOwnGetsOne)
{
    struct Group {
        std::string name;
        TriangleSet set;
    };
    struct Case {
        const char* name;
        std::vector<Group> groups;
        bool answer;
        std::vector<std::string> expectedNames;
        int expectedQuestions;
        std::vector<std::string> expectedStatus;
    };
    // Triangles 0 to 11 and the stray 100, while the mesh ends at 47. The group is then not equal
    // to its piece, so the piece still gets a group of its own.
    TriangleSet withStray = Range(0, 12);
    withStray.SetRange(100, 1);  // no triangle of the mesh
    // Only pieces lying in some group are handled: with "body" over 0 to 23, the boxes at 24 to 47
    // get nothing. In the "pair" row, boxes 0 and 1 take their names from "all" and boxes 2 and 3
    // from the smaller "pair", yet the suffix runs on from AB to AC across the two names.
    const Case cases[] = {
        {"two boxes in one group", {{"body", Range(0, 24)}}, true, {"body", "bodyAA", "bodyAB"}, 1,
         {"Added group 'bodyAA' - part of 'body'.", "Added group 'bodyAB' - part of 'body'."}},
        {"the answer No ends the pass", {{"body", Range(0, 24)}}, false, {"body"}, 1, {}},
        {"one piece asks nothing", {{"body", Range(0, 12)}}, true, {"body"}, 0, {}},
        {"a piece with a smaller group of its own is left alone",
         {{"body", Range(0, 24)}, {"left", Range(0, 12)}}, true, {"body", "left", "bodyAA"}, 1,
         {"Added group 'bodyAA' - part of 'body'."}},
        {"the smallest containing group names the piece",
         {{"all", Range(0, 48)}, {"pair", Range(24, 24)}}, true, {"all", "pair", "allAA", "allAB", "pairAC",
         "pairAD"}, 1, {"Added group 'allAA' - part of 'all'.", "Added group 'allAB' - part of 'all'.",
         "Added group 'pairAC' - part of 'pair'.", "Added group 'pairAD' - part of 'pair'."}},
        {"a member that is no triangle is passed over", {{"body", withStray}}, true, {"body", "bodyAA"}, 1,
         {"Added group 'bodyAA' - part of 'body'."}},
    };
    for (const Case& c : cases) {
        auto mesh = FourBoxes();
        for (const Group& group : c.groups)
            mesh->AddGroup(group.name, &group.set);
        Pass pass;
        pass.answer = c.answer;
        pass.Run(*mesh);
        EXPECT_EQ(GroupNames(*mesh), c.expectedNames) << c.name;
        // One question covers the whole pass, however many pieces need a group: the "pair" row
        // adds four groups after asking once.
        EXPECT_EQ(pass.questions.size(), size_t(c.expectedQuestions)) << c.name;
        for (const std::string& question : pass.questions)
            EXPECT_EQ(question, kQuestion) << c.name;
        EXPECT_EQ(pass.status, c.expectedStatus) << c.name;
    }
}

TEST(SubMeshGroups, NewGroupsHoldTheirPieceAndTheSuffixRunsAToYThenTheNextLetter)
{
    // 60 loose triangles in one group: more pieces than free slots.
    auto mesh = std::make_unique<ModelMesh>();
    // Each triangle has its own three vertices, so each is a piece by itself.
    for (int t = 0; t < 60; ++t) {
        float x = 3.0f * t;
        AddLooseTriangle(*mesh, {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0});
    }
    mesh->AddGroup("g", nullptr);
    mesh->groups[0]->SetRange(0, 60);
    Pass pass;
    // The group "g" takes one slot, so only MaxGroups - 1 pieces can be given a group; the rest go
    // without and the pass still ends normally.
    EXPECT_EQ(pass.Run(*mesh), MaxGroups - 1);
    EXPECT_EQ(pass.questions.size(), 1u);
    ASSERT_EQ(mesh->groupCount, MaxGroups);
    EXPECT_EQ(mesh->groupNames[1], "gAA");
    EXPECT_EQ(mesh->groupNames[25], "gAY");
    EXPECT_EQ(mesh->groupNames[26], "gBA");
    // The second letter has 25 values, A to Y. Group 53 is the 53rd new one, index 52 = 2 * 25 +
    // 2, which gives C and C.
    EXPECT_EQ(mesh->groupNames[53], "gCC");
    // Pieces are taken in triangle order, so group g holds just triangle g - 1.
    for (int g = 1; g < MaxGroups; ++g)
        EXPECT_EQ(Members(*mesh->groups[g]), std::vector<int>{g - 1}) << g;
}
