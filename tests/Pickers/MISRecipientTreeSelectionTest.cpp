/*
 * Builds recipient trees from school data, checks, expands and collapses their nodes, and compares
 * the visible rows with the JSON, names and count that result. Nodes are looked up by title, and a
 * recorder acting as the delegate logs each request to the page, so the tests can also check the
 * order of those requests. A check passes the kind rule first, then marks nodes above and below,
 * then renews the result and reports it. The kind in memberType ties the checks together: 1 while
 * teachers are chosen, 2 while parents are, 0 when nothing is.
 */
#include "Pickers/MISRecipientTreeSelection.h"

#include "Pickers/RecipientTreeSources.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace recipienttree;
using Selection = MISRecipientTreeSelection;

namespace {

// Records what the selection asks of its page, one line per request.
struct SelectionRecorder : MISRecipientTreeSelectionDelegate {
    // Grows through the whole test; a test clears it after its setup so that only the step under
    // test is left to compare.
    std::vector<std::string> calls;
    // The "(chosen/all)" of every group node at the moment all rows are redrawn.
    std::vector<std::string> countsAtRedraw;

    // Joins the indexes with commas, so {5, 6, 7} becomes "5,6,7".
    static std::string rows(const std::vector<int64_t>& r) {
        std::string text;
        for (size_t i = 0; i < r.size(); ++i) text += (i ? "," : "") + std::to_string(r[i]);
        return text;
    }
    void insertRowsAtIndexes(Selection&, const std::vector<int64_t>& r) override { calls.push_back("insert " + rows(r)); }
    void deleteRowsAtIndexes(Selection&, const std::vector<int64_t>& r) override { calls.push_back("delete " + rows(r)); }
    void reloadRowAtIndex(Selection&, int64_t row) override { calls.push_back("redraw " + std::to_string(row)); }
    // Takes the counts inside the callback, which shows whether the groups were already up to date
    // when the page was told to redraw. They are cleared each time, so only the last redraw is
    // kept.
    void reloadAllRows(Selection& s) override {
        calls.push_back("redraw all");
        countsAtRedraw.clear();
        for (const auto& top : s.topItems())
            for (const auto& g : top->subItems)
                countsAtRedraw.push_back(g->title + " " + std::to_string(g->selectedSubItems.size()) + "/" +
                                         std::to_string(g->subItems.size()));
    }
    void showErrorMessage(Selection&, const std::string& text) override { calls.push_back("error " + text); }
    // With nothing chosen the name part is empty, which leaves two spaces in the log line: "strip
    // | 0".
    void updateContactsFooterView(Selection& s) override {
        calls.push_back("strip " + s.selectedNamesString + " | " + std::to_string(s.selectedUsersCount));
    }
};

// Compared as text, so the order of the keys and the lack of spaces count too.
const std::string kNoReceiversJSON = R"({"classIds":[],"members":[],"childrens":[],"groupIds":[]})";

} // namespace

class RecipientTreeSelectionTest : public ::testing::Test {
protected:
    // The delegate is set only after the tree is built, so the log starts with the test's own
    // steps. The default kind 1 offers teacher groups and classes, while kind 2 offers classes
    // only.
    std::shared_ptr<Selection> make(std::vector<std::shared_ptr<MISMasterSchoolGroup>> schools, int64_t kind = 1) {
        auto s = built(std::move(schools), kind);
        s->delegate = recorder;
        return s;
    }
    // Works as a toggle, as checkItem does: a second call on the same title unchecks it. The nth
    // argument counts from 0 among nodes with the same title. A failed assertion here leaves only
    // this helper, and the test runs on.
    void check(Selection& s, const std::string& title, size_t nth = 0) {
        auto n = node(s, title, nth);
        ASSERT_TRUE(n) << title;
        s.checkItem(n);
    }
    // One recorder serves each tree a test makes through make, so two trees in one test write to
    // the same log.
    std::shared_ptr<SelectionRecorder> recorder = std::make_shared<SelectionRecorder>();
};

// ---- Building -----------------------------------------------------------------------------------

struct BuildCase {
    const char* name;
    // A function rather than a ready list, so that each case makes its school objects when the
    // test runs and shares none with another case.
    std::function<std::vector<std::shared_ptr<MISMasterSchoolGroup>>()> schools;
    int64_t kind;
    std::vector<std::string> rows;
};

// Sets no delegate, so building and computing the result must also work with no page attached.
class RecipientTreeBuildTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(RecipientTreeBuildTest, OffersTheListsOfTheKindFromTheFirstSchool) {
    const auto& c = GetParam();
    auto s = built(c.schools(), c.kind);
    EXPECT_EQ(rowTitles(*s), c.rows);
    for (const auto& item : s->items) {
        EXPECT_FALSE(item->isChecked) << item->title;
        // Only top rows start open. That is why the expected rows show groups and classes but no
        // members.
        EXPECT_EQ(item->isExpand, item->type == Selection::kLevelTop) << item->title;
    }
    // The result is computed on request here, as no check has been made. An empty tree must still
    // yield the four empty arrays, not an empty string.
    s->calcCheckedResult();
    if (c.rows.empty()) {
        EXPECT_EQ(s->selectedUsersCount, 0);
        EXPECT_EQ(s->selectedIdsJSONString, kNoReceiversJSON);
    }
}

// A top row appears only if its list has entries, and teachers stand before classes. Kinds 2 and 4
// leave the teacher groups out, so a school that has nothing else gives no rows at all.
INSTANTIATE_TEST_SUITE_P(
    Trees, RecipientTreeBuildTest,
    ::testing::Values(
        BuildCase{"NoticeOffersTeacherGroupsThenClasses", [] { return std::vector{sunnySchool()}; }, 1,
                  {"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "二班"}},
        BuildCase{"HomeworkOffersClassesOnly", [] { return std::vector{sunnySchool()}; }, 2,
                  {"班级(全选)", "一班", "二班"}},
        BuildCase{"EvaluationOffersClassesOnly", [] { return std::vector{sunnySchool()}; }, 4,
                  {"班级(全选)", "一班", "二班"}},
        BuildCase{"NoticeWithoutTeacherGroupsOffersClasses",
                  [] { return std::vector{school(1, {}, {group(501, "一班", true, {{1, 2, "甲"}})})}; }, 1,
                  {"班级(全选)", "一班"}},
        BuildCase{"NoticeWithoutClassesOffersTeacherGroups",
                  [] { return std::vector{school(1, {group(401, "语文组", false, {{1, 0, "甲"}})}, {})}; }, 1,
                  {"教师组(全选)", "语文组"}},
        BuildCase{"HomeworkWithoutClassesOffersNothing",
                  [] { return std::vector{school(1, {group(401, "语文组", false, {{1, 0, "甲"}})}, {})}; }, 2, {}},
        BuildCase{"OnlyTheFirstOfTwoSchools",
                  [] {
                      // The second school has a class of its own that would show up as "别校班" if
                      // more than the first school were read.
                      return std::vector{school(1, {}, {group(501, "一班", true, {{1, 2, "甲"}})}),
                                         school(2, {}, {group(601, "别校班", true, {{3, 4, "乙"}})})};
                  },
                  1, {"班级(全选)", "一班"}},
        BuildCase{"AClassWithoutMembersIsKept",
                  [] { return std::vector{school(1, {}, {group(501, "空班", true, {})})}; }, 2, {"班级(全选)", "空班"}},
        BuildCase{"NoSchool", [] { return std::vector<std::shared_ptr<MISMasterSchoolGroup>>{}; }, 1, {}},
        BuildCase{"ASchoolNotSortedIntoItsListsOffersNothing",
                  [] {
                      // The class is put into the general group list only, not into the separate
                      // lists the tree is built from, so no row comes of it.
                      auto s = MISMasterSchoolGroup::create();
                      s->groups = MISMasterClassGroupList{group(501, "一班", true, {{1, 2, "甲"}})};
                      return std::vector{s};
                  },
                  1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecipientTreeSelectionTest, NodesCarryTheSourceFieldsAndTheirKind) {
    auto s = make({sunnySchool()});
    ASSERT_EQ(s->topItems().size(), 2u);
    const auto& teachers = s->topItems()[0];
    const auto& classes = s->topItems()[1];
    // Both top rows carry the same ID, so the ID alone can't tell them apart; itemType does.
    EXPECT_EQ(teachers->ID, 3301);
    EXPECT_EQ(teachers->itemType, Selection::kKindTeachers);
    EXPECT_EQ(classes->ID, 3301);
    EXPECT_EQ(classes->itemType, Selection::kKindParents);
    // The link upwards is weak and empty for a top row. Parents hold their children through
    // subItems, so a strong link back would form a cycle that is never freed.
    EXPECT_TRUE(teachers->superItem.expired());

    auto one = node(*s, "一班");
    EXPECT_EQ(one->type, Selection::kLevelGroup);
    EXPECT_EQ(one->ID, 501);
    EXPECT_EQ(one->itemType, Selection::kKindParents);
    EXPECT_EQ(one->superItem.lock(), classes);
    auto liu = node(*s, "刘强");
    EXPECT_EQ(liu->type, Selection::kLevelMember);
    // A member has two ids. ID goes into the "members" array of the result and childrenID into
    // "childrens".
    EXPECT_EQ(liu->ID, 20002);
    EXPECT_EQ(liu->childrenID, 3002);
    EXPECT_EQ(liu->itemType, Selection::kKindParents);
    EXPECT_EQ(liu->superItem.lock(), one);
    EXPECT_EQ(node(*s, "李明")->itemType, Selection::kKindTeachers);

    auto withAvatar = make({school(1, {}, {group(501, "一班", true, {{7, 8, "甲", "http://pics.example/a.png"}})})});
    EXPECT_EQ(node(*withAvatar, "甲")->avatarURLString, "http://pics.example/a.png");
}

TEST_F(RecipientTreeSelectionTest, NoSchoolLeavesTheSchoolsAsTheyWere) {
    auto s = Selection::create();
    s->prepareData();
    EXPECT_TRUE(std::holds_alternative<Selection::SchoolGroupList>(s->schools));
    // A tree already built is not built again.
    auto tree = make({sunnySchool()});
    // This is a copy of the list of pointers, so the comparison below fails if the tree is
    // rebuilt, even with equal content.
    auto tops = tree->topItems();
    tree->prepareData();
    EXPECT_EQ(tree->topItems(), tops);
}

// ---- Checks and the result ------------------------------------------------------------------------

TEST_F(RecipientTreeSelectionTest, CheckingEveryMemberOfTheOnlyClassChecksItAndTheTopRow) {
    // Trace of the result: with 甲 alone it lists member 1 and child 11. Once 乙 is checked too the
    // class is complete, so 501 goes into classIds and both members leave their arrays.
    auto s = make({school(1, {}, {group(501, "一班", true, {{1, 11, "甲"}, {2, 12, "乙"}})})}, 2);
    check(*s, "甲");
    EXPECT_FALSE(node(*s, "一班")->isChecked);
    EXPECT_EQ(s->selectedIdsJSONString, R"({"classIds":[],"members":[1],"childrens":[11],"groupIds":[]})");
    check(*s, "乙");
    EXPECT_TRUE(node(*s, "一班")->isChecked);
    EXPECT_TRUE(node(*s, "班级(全选)")->isChecked);
    EXPECT_EQ(s->selectedIdsJSONString, R"({"classIds":[501],"members":[],"childrens":[],"groupIds":[]})");
    EXPECT_EQ(s->selectedNamesString, "一班");
    EXPECT_EQ(s->selectedUsersCount, 2);
    EXPECT_EQ(s->memberType, 2u);

    // Unchecking one member unchecks its class and the top row.
    check(*s, "乙");
    // An uncheck travels upwards only: the class and the top row lose their marks, while 甲 keeps
    // its own.
    EXPECT_FALSE(node(*s, "一班")->isChecked);
    EXPECT_FALSE(node(*s, "班级(全选)")->isChecked);
    EXPECT_TRUE(node(*s, "甲")->isChecked);
}

TEST_F(RecipientTreeSelectionTest, TheTopRowChecksEveryClassAndMemberBelowIt) {
    auto s = make({sunnySchool()});
    check(*s, "班级(全选)");
    for (const char* title : {"一班", "二班", "张丽", "刘强", "陈静", "王磊"}) EXPECT_TRUE(node(*s, title)->isChecked) << title;
    // The second 张丽 is a separate node in 二班. Five member nodes are checked in all, but they stand
    // for four people.
    EXPECT_TRUE(node(*s, "张丽", 1)->isChecked);
    EXPECT_FALSE(node(*s, "教师组(全选)")->isChecked);
    EXPECT_EQ(s->selectedIdsJSONString, R"({"classIds":[501,502],"members":[],"childrens":[],"groupIds":[]})");
    EXPECT_EQ(s->selectedNamesString, "一班,二班");
    // 张丽 is in both classes and counts once.
    EXPECT_EQ(s->selectedUsersCount, 4);
    // The chosen list must hold the same nodes in the same order as the full one, since vectors of
    // pointers compare by identity.
    EXPECT_EQ(node(*s, "一班")->selectedSubItems, node(*s, "一班")->subItems);
}

TEST_F(RecipientTreeSelectionTest, CheckingEveryClassChecksTheTopRow) {
    auto s = make({sunnySchool()});
    // A mark climbs only when all siblings have it: one class of two leaves the top row unchecked,
    // the second completes it.
    check(*s, "一班");
    EXPECT_FALSE(node(*s, "班级(全选)")->isChecked);
    check(*s, "二班");
    EXPECT_TRUE(node(*s, "班级(全选)")->isChecked);
}

TEST_F(RecipientTreeSelectionTest, TeacherGroupsGoToGroupIdsWithTheirMembersChildrenIds) {
    auto s = make({school(1, {group(401, "语文组", false, {{10001, 77, "王芳"}, {10002, 0, "李明"}})}, {})});
    check(*s, "王芳");
    EXPECT_EQ(s->selectedIdsJSONString, R"({"classIds":[],"members":[10001],"childrens":[77],"groupIds":[]})");
    // The group is only half chosen at this point, so checking it fills it up and does not clear
    // 王芳. Her ids then leave the arrays and 401 stands for the whole group.
    check(*s, "语文组");
    EXPECT_EQ(s->selectedIdsJSONString, R"({"classIds":[],"members":[],"childrens":[],"groupIds":[401]})");
    EXPECT_EQ(s->memberType, 1u);
}

struct ResultCase {
    const char* name;
    std::function<std::shared_ptr<MISMasterSchoolGroup>()> school;
    std::vector<std::pair<std::string, size_t>> checks; // title and which of its namesakes
    std::string json;
    int64_t count;
    std::string names;
};

// Joins the fixture, for make and check, with the parameter interface, as the fixture itself is
// not parameterized.
class RecipientTreeResultTest : public RecipientTreeSelectionTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(RecipientTreeResultTest, WritesTheJSONCountAndNames) {
    const auto& c = GetParam();
    auto s = make({c.school()}, 2);
    // The checks run in the listed order and each one renews the result, so the comparisons below
    // see the state after the last.
    for (const auto& [title, nth] : c.checks) check(*s, title, nth);
    EXPECT_EQ(s->selectedIdsJSONString, c.json);
    EXPECT_EQ(s->selectedUsersCount, c.count);
    EXPECT_EQ(s->selectedNamesString, c.names);
    // Always the four integer arrays.
    auto parsed = nlohmann::json::parse(s->selectedIdsJSONString);
    EXPECT_EQ(parsed.size(), 4u);
    // Parsing again guards the types: an id written as a string or a fraction would fail here,
    // whatever the expected text says.
    for (const char* key : {"classIds", "members", "childrens", "groupIds"}) {
        ASSERT_TRUE(parsed[key].is_array()) << key;
        for (const auto& id : parsed[key]) EXPECT_TRUE(id.is_number_integer()) << key;
    }
}

// The arrays "members" and "childrens" run in parallel, one entry for each checked member outside
// a fully checked class. The count is of distinct people, except that a checked class without
// members adds one. A nameless member keeps its place among the names, giving "甲,".
INSTANTIATE_TEST_SUITE_P(
    Results, RecipientTreeResultTest,
    ::testing::Values(
        ResultCase{"AParentInTwoClassesIsListedTwiceAndCountedOnce",
                   [] {
                       // Parent 7 has a different child in each class, 71 and 72. Both pairs must
                       // be written, or one child would be lost, yet the person counts once.
                       return school(1, {},
                                     {group(501, "甲班", true, {{7, 71, "陈静"}, {8, 81, "刘强"}}),
                                      group(502, "乙班", true, {{7, 72, "陈静"}, {9, 91, "王磊"}})});
                   },
                   {{"陈静", 0}, {"陈静", 1}},
                   R"({"classIds":[],"members":[7,7],"childrens":[71,72],"groupIds":[]})", 1, "陈静,陈静"},
        ResultCase{"AWholeClassAndAMemberOfAnotherWhoIsInIt",
                   [] {
                       // The whole class brings 7, 8 and 9, and the extra check in 乙班 is 7 again,
                       // so the count stays 3. The pair 7 and 72 is still written, because 乙班 is
                       // not complete.
                       return school(1, {},
                                     {group(501, "甲班", true, {{7, 71, "陈静"}, {8, 81, "刘强"}, {9, 91, "王磊"}}),
                                      group(502, "乙班", true, {{7, 72, "陈静"}, {10, 101, "赵六"}})});
                   },
                   {{"甲班", 0}, {"陈静", 1}},
                   R"({"classIds":[501],"members":[7],"childrens":[72],"groupIds":[]})", 3, "甲班,陈静"},
        ResultCase{"ACheckedClassWithoutMembersCountsOne",
                   [] { return school(1, {}, {group(503, "空班", true, {}), group(504, "乙班", true, {{1, 2, "甲"}})}); },
                   {{"空班", 0}}, R"({"classIds":[503],"members":[],"childrens":[],"groupIds":[]})", 1, "空班"},
        ResultCase{"IdsBeyondThirtyTwoBitsAreWrittenAsIntegers",
                   [] {
                       // 1 << 40 is 1099511627776, so the ids end in 777 and 778 and would be cut
                       // in a 32-bit integer. 乙 stays unchecked so that the class is not complete
                       // and the member ids are written out.
                       return school(1, {},
                                     {group(int64_t(1) << 40, "大班", true,
                                            {{(int64_t(1) << 40) + 1, (int64_t(1) << 40) + 2, "甲"}, {3, 4, "乙"}})});
                   },
                   {{"甲", 0}},
                   R"({"classIds":[],"members":[1099511627777],"childrens":[1099511627778],"groupIds":[]})", 1, "甲"},
        ResultCase{"ANamelessMemberLeavesAnEmptyPlace",
                   [] { return school(1, {}, {group(501, "甲班", true, {{1, 2, "甲"}, {3, 4, ""}, {5, 6, "丙"}})}); },
                   {{"甲", 0}, {"", 0}},
                   R"({"classIds":[],"members":[1,3],"childrens":[2,4],"groupIds":[]})", 2, "甲,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecipientTreeSelectionTest, UncheckingTheLastChoiceClearsTheResultAndTheKind) {
    auto s = make({sunnySchool()});
    check(*s, "刘强");
    ASSERT_EQ(s->memberType, 2u);
    // Drops the lines of the first check, so the log below belongs to the uncheck alone.
    recorder->calls.clear();
    check(*s, "刘强");
    EXPECT_EQ(s->selectedUsersCount, 0);
    EXPECT_EQ(s->memberType, 0u);
    EXPECT_EQ(s->selectedIdsJSONString, kNoReceiversJSON);
    EXPECT_EQ(s->selectedNamesString, "");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"redraw all", "strip  | 0"}));
}

TEST_F(RecipientTreeSelectionTest, GroupsRecordTheirChosenMembersBeforeTheRowsAreRedrawn) {
    auto s = make({sunnySchool()});
    check(*s, "张丽");
    check(*s, "陈静");
    // Each entry reads chosen/all. Both checks fall in 一班, giving 2/3, and the other groups must
    // stay at 0.
    EXPECT_EQ(recorder->countsAtRedraw, (std::vector<std::string>{"语文组 0/2", "数学组 0/1", "一班 2/3", "二班 0/2"}));
    EXPECT_EQ(node(*s, "一班")->selectedSubItems, (Selection::ItemList{node(*s, "张丽"), node(*s, "陈静")}));
    // Checking a partly chosen class adds the missing member, going from 2/3 to 3/3.
    check(*s, "一班");
    EXPECT_EQ(recorder->countsAtRedraw, (std::vector<std::string>{"语文组 0/2", "数学组 0/1", "一班 3/3", "二班 0/2"}));
}

TEST_F(RecipientTreeSelectionTest, ACheckRebuildsTheRowsThenTellsThePage) {
    auto s = make({sunnySchool()});
    // Opened first so that the rebuild has something to preserve: the three members must still be
    // visible after the check.
    s->expandItemAtIndexPath(rowOf(*s, "一班"));
    recorder->calls.clear();
    check(*s, "刘强");
    // The order matters: the rows are redrawn first, then the strip gets the new names and count.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"redraw all", "strip 刘强 | 1"}));
    EXPECT_EQ(rowTitles(*s), (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "张丽",
                                                       "刘强", "陈静", "二班"}));
}

// ---- The kind rule ------------------------------------------------------------------------------------

TEST_F(RecipientTreeSelectionTest, TeachersAreRefusedWhileParentsAreChosen) {
    auto s = make({sunnySchool()});
    check(*s, "刘强");
    const std::string json = s->selectedIdsJSONString;
    // Tries a member, a group and a top row, since the rule has to hold at each level of the tree.
    for (const char* teacher : {"王芳", "语文组", "教师组(全选)"}) {
        SCOPED_TRACE(teacher);
        recorder->calls.clear();
        check(*s, teacher);
        // The error is the only request: a refused check neither redraws the rows nor updates the
        // strip.
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{"error 不能同时选择家长和教师"}));
        EXPECT_FALSE(node(*s, teacher)->isChecked);
        // For the group and the top row this shows that the refusal comes before any mark is
        // passed down to the members.
        EXPECT_FALSE(node(*s, "王芳")->isChecked);
        EXPECT_EQ(s->selectedIdsJSONString, json);
        EXPECT_EQ(s->memberType, 2u);
    }
    // After every parent is unchecked the teacher goes in.
    check(*s, "刘强");
    check(*s, "王芳");
    EXPECT_TRUE(node(*s, "王芳")->isChecked);
    EXPECT_EQ(s->memberType, 1u);
    // A childrenID of 0 is written like any other, which keeps "childrens" as long as "members".
    EXPECT_EQ(s->selectedIdsJSONString, R"({"classIds":[],"members":[10001],"childrens":[0],"groupIds":[]})");
    // And now parents are the other kind.
    recorder->calls.clear();
    check(*s, "一班");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"error 不能同时选择家长和教师"}));
}

TEST_F(RecipientTreeSelectionTest, UncheckingIsAlwaysAllowed) {
    auto s = make({sunnySchool()});
    check(*s, "王芳");
    // A node checked in a tree handed in with another kind still unchecks.
    s->memberType = 2;
    // The kind was just set by hand to clash with the checked teacher. The rule must let the node
    // through because it is already checked; otherwise it could never be cleared.
    EXPECT_TRUE(s->checkIsSuitableWithItem(node(*s, "王芳")));
    check(*s, "王芳");
    EXPECT_FALSE(node(*s, "王芳")->isChecked);
    // The kind is worked out again from what is still checked, so the value set by hand does not
    // survive.
    EXPECT_EQ(s->memberType, 0u);
}

// ---- Expanding and collapsing ---------------------------------------------------------------------------

TEST_F(RecipientTreeSelectionTest, ExpandingInsertsTheChildrenAndRedrawsTheRow) {
    auto s = make({sunnySchool()});
    // Counted from 0: the teachers' top row, its two groups and the classes' top row take 0 to 3,
    // which puts 一班 at 4.
    const int64_t r = rowOf(*s, "一班");
    ASSERT_EQ(r, 4);
    s->expandItemAtIndexPath(r);
    // The inserted indexes are the places the rows have afterwards, directly below the opened row.
    // That row is redrawn last, and its own index has not moved.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"insert 5,6,7", "redraw 4"}));
    EXPECT_EQ(rowTitles(*s), (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "张丽",
                                                       "刘强", "陈静", "二班"}));
    EXPECT_TRUE(node(*s, "一班")->isExpand);
    recorder->calls.clear();
    s->collapsItemAtIndexPath(r);
    // Deleted indexes refer to the rows before removal, so they are the same three as for the
    // insert.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"delete 5,6,7", "redraw 4"}));
    EXPECT_EQ(rowTitles(*s).size(), 6u);
}

TEST_F(RecipientTreeSelectionTest, ATopRowCollapsedWithAnExpandedClassComesBackWithItCollapsed) {
    auto s = make({sunnySchool()});
    s->expandItemAtIndexPath(rowOf(*s, "二班"));
    recorder->calls.clear();
    s->operateItemAtIndexPath(rowOf(*s, "班级(全选)"));
    // Rows 4 to 7 are 一班, 二班 and the two open members of 二班, so collapsing has to take out every
    // visible level below, not just the direct children.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"delete 4,5,6,7", "redraw 3"}));
    EXPECT_EQ(rowTitles(*s), (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)"}));
    // The flag of the hidden class must be cleared as well. If it stayed set, reopening would show
    // 二班 as open with no members beneath it.
    EXPECT_FALSE(node(*s, "二班")->isExpand);
    recorder->calls.clear();
    s->operateItemAtIndexPath(3);
    // Only the two classes come back, so two indexes are inserted where four were deleted.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"insert 4,5", "redraw 3"}));
    EXPECT_EQ(rowTitles(*s), (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "二班"}));
}

TEST_F(RecipientTreeSelectionTest, RowsThatCannotExpandOrCollapseChangeNothing) {
    auto s = make({school(1, {}, {group(501, "一班", true, {{1, 2, "甲"}}), group(502, "空班", true, {})})});
    s->expandItemAtIndexPath(rowOf(*s, "一班"));
    // Taken after 一班 is opened, so the later comparison also shows that opening it a second time
    // does not add its members twice.
    const auto rows = rowTitles(*s);
    recorder->calls.clear();
    s->expandItemAtIndexPath(rowOf(*s, "甲"));     // a member
    s->operateItemAtIndexPath(rowOf(*s, "甲"));
    s->operateItemAtIndexPath(rowOf(*s, "空班"));  // no members
    s->collapsItemAtIndexPath(rowOf(*s, "空班"));
    s->expandItemAtIndexPath(rowOf(*s, "一班"));   // already expanded
    s->collapsItemAtIndexPath(rowOf(*s, "甲"));
    // Covers an index below zero, the first one past the end and one far beyond it; each must be
    // ignored by all three calls.
    for (int64_t outside : {int64_t(-1), int64_t(rows.size()), int64_t(99)}) {
        s->operateItemAtIndexPath(outside);
        s->expandItemAtIndexPath(outside);
        s->collapsItemAtIndexPath(outside);
    }
    // Not even a redraw may be sent, as a page told to insert or delete rows that didn't change
    // would no longer match the model.
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(rowTitles(*s), rows);
    EXPECT_FALSE(node(*s, "甲")->isExpand);
    EXPECT_FALSE(node(*s, "空班")->isExpand);
}

TEST_F(RecipientTreeSelectionTest, TheResultStepReportsToTheStripOnlyWhenAsked) {
    auto s = make({sunnySchool()});
    // Computing the result is silent; telling the strip is a separate step. A caller that wants
    // both has to make both calls, in this order, so that the strip gets the new values.
    s->calcCheckedResult();
    EXPECT_TRUE(recorder->calls.empty());
    s->updateContactsFooterView();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"strip  | 0"}));
}
