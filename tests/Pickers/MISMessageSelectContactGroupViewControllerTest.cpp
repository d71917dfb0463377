// The group picker of the message tab: ticking classes and custom groups onto the strip,
// taking chips off it, going on to the person picker, coming back, cancelling and
// confirming into the chat screen or the text composer.
#include "Pickers/ReceiverPickerTestSupport.h"

#include "support/Pixels.h"

#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Notices/MISContactTreeItem.h"
#include "Data/Chat/MISTopic.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Messaging/Chat/MISPostSMSViewController.h"
#include "Pickers/MISContactGroupSelectCell.h"
#include "Pickers/MISContactTitleSignSelectCell.h"
#include "Pickers/MISContactUserCheckCell.h"
#include "Pickers/MISSelectGroupPopViewCell.h"
#include "Pickers/MISSelectGroupPopViewController.h"
#include "Pickers/MISSelectGroupsViewController.h"
#include "Pickers/MISSelectedUsersFooterView.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"

#include <ostream>
#include <typeinfo>

using namespace platform::ui;
using namespace receiverpicker;
using testsupport::Pixel;
using testsupport::pixelAt;

namespace {

using GroupPicker = MISMessageSelectContactGroupViewController;

// Each test builds contacts first and opens the picker after them, then drives it through taps and
// compares three views of one choice: the checked flag on the group object, the tick image in its
// row and the chip on the strip. The helpers below read these separately so that a test can notice
// when one of them falls behind the others. Groups are compared by pointer, so the objects
// returned by addClass and addGroup must be the ones the picker lists.
class GroupPickerTest : public ReceiverPickerFixture {
protected:
    // Three parents, two classes and a custom group.
    void addSchool() {
        // Memberships overlap on purpose: person 1 is in classA and groupC, 2 in both classes, 3
        // in classB and groupC. Every group has two members, which is where the "(2人)" in the row
        // labels comes from.
        addParent(1, "张三妈妈", "zhangsan");
        addParent(2, "李四爸爸", "lisi");
        addParent(3, "王五妈妈", "wangwu");
        classA = addClass(10, "一班", {1, 2});
        classB = addClass(11, "二班", {2, 3});
        groupC = addGroup(12, "家委会", {1, 3});
    }
    // The picker presented over the tabs as the message tab does.
    void openPicker(int64_t pipeType = 5) {
        // The kind is set before the page is presented, so it is in place when the page first
        // appears. The settle at the end lets the presentation finish before a test reads rows or
        // frames. Kind 5 leads to the composer on confirming, while kind 1 leads to the chat
        // screen.
        picker = GroupPicker::create();
        picker->setPipeType(pipeType);
        presented = UINavigationController::initWithRootViewController(picker);
        tabs->presentViewController(presented, false);
        driver.settle();
    }
    // Reached through the picker, so it may be called only after openPicker.
    std::shared_ptr<MISSelectGroupsViewController> strip() { return picker->selectGroupsViewController(); }
    // Taps the list's row of a group.
    void tick(const std::shared_ptr<MISContactGroup>& group) {
        // The group's place in groupArray is turned into a table row by adding the title rows
        // above it: with two of them, classB at index 1 is row 3. A tap toggles, so a second tick
        // of the same group unticks it. The ASSERT leaves only this helper when the group is not
        // listed; the calling test runs on with the failure recorded.
        const auto& groups = picker->groupArray();
        const auto at = std::find(groups.begin(), groups.end(), group);
        ASSERT_NE(at, groups.end());
        driver.tapRow(picker->table(), NSIndexPath::indexPathForRow(GroupPicker::kTitleRows + (at - groups.begin()), 0));
    }
    // Reads the strip's list of groups and not its drawn buttons, so the tests check row counts
    // and chip buttons separately.
    std::vector<std::string> chips() {
        std::vector<std::string> names;
        for (const auto& group : *strip()->groups()) names.push_back(group->groupName);
        return names;
    }
    // The chip buttons the strip shows, by their titles.
    std::shared_ptr<UIButton> chipNamed(const std::string& name) {
        // The search is confined to the strip's table, and the cast gives null if the view found
        // is not a button.
        return std::dynamic_pointer_cast<UIButton>(driver.get(Driver::byText(name).within(strip()->table())));
    }
    std::shared_ptr<MISContactGroupSelectCell> groupRow(int64_t index) {
        // The index counts groups, not rows: 0 is the first group below the title rows. The result
        // is null when the table has no cell there or the cell is of another type.
        return std::dynamic_pointer_cast<MISContactGroupSelectCell>(
            picker->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(GroupPicker::kTitleRows + index, 0)));
    }
    // Looks at the image the row shows and not at the group's checked flag, which lets a test
    // catch a row that was not redrawn. A missing cell or image answers false.
    bool shownTicked(int64_t index) {
        auto cell = groupRow(index);
        auto image = cell ? cell->checkImageView()->image() : nullptr;
        return image && image->name() == MISContactGroupSelectCell::kCheckedImage;
    }
    std::string confirmTitle() { return strip()->confirmButton()->currentTitle(); }
    // The top of the presented stack, not of the tab's own stack; pages pushed from the picker
    // turn up here.
    std::shared_ptr<UIViewController> presentedTop() {
        return presented->viewControllers().empty() ? nullptr : presented->viewControllers().back();
    }

    // Null until openPicker has run. The fixture's own references keep the page and its stack
    // readable after a dismissal.
    std::shared_ptr<GroupPicker> picker;
    std::shared_ptr<UINavigationController> presented;
    // Filled by addSchool; tests that build their own contacts leave them null.
    std::shared_ptr<MISContactGroupClass> classA, classB;
    std::shared_ptr<MISContactGroupCustom> groupC;
};

// ---- The page ----------------------------------------------------------------------------------------

TEST_F(GroupPickerTest, OpeningClearsEveryFlagAndListsClassesThenGroups) {
    addSchool();
    // Flags are set by hand before opening, as an earlier choice could have left them. Without
    // this the checks for false below would pass even if opening cleared nothing.
    for (const auto& person : contacts->contacts) person->checked = true;
    classA->checked = true;
    groupC->checked = true;
    openPicker();
    EXPECT_EQ(picker->title(), "发布通知");
    for (const auto& person : contacts->contacts) EXPECT_FALSE(person->checked);
    EXPECT_FALSE(classA->checked);
    EXPECT_FALSE(groupC->checked);
    ASSERT_EQ(picker->groupArray().size(), 3u);
    EXPECT_EQ(picker->groupArray()[0], classA);
    EXPECT_EQ(picker->groupArray()[2], groupC);
    // The searched lines end in a newline, so a label with anything after the expected text does
    // not match. On failure the missing line and the whole snapshot are printed.
    const std::string shot = driver.snapshot();
    for (const char* line : {"image \"MISSendToPerson\"\n", "label \"选择接收人\"\n", "image \"MISSendToMuti\"\n",
                             "label \"选择接收群组\"\n", "label \"一班(2人)\"\n", "label \"二班(2人)\"\n",
                             "label \"家委会(2人)\"\n", "button \"确定\" disabled image=\"ConfirmNoPressed.png\"\n"})
        EXPECT_NE(shot.find(line), std::string::npos) << line << shot;
    EXPECT_FALSE(strip()->confirmButton()->isEnabled());
    // Two title rows and three groups make 5. Row 3 is therefore the second group, and its height
    // stands for that of a group row.
    EXPECT_EQ(picker->table()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(picker->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0)).height(), 44);
}

TEST_F(GroupPickerTest, TheListEndsOverTheStripsBarAtTheBottom) {
    addSchool();
    openPicker();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // Table and bar share one edge: on a screen 568 high the list ends at 568 - 64 - 49 = 455, and
    // the bar covers 455 to 504. Changing one height without the other would open a gap or hide
    // the last row.
    EXPECT_EQ(picker->table()->frame(), CGRectMake(0, 0, screen.width(), screen.height() - 64 - 49));
    EXPECT_EQ(picker->footerBar()->frame(), CGRectMake(0, screen.height() - 64 - 49, screen.width(), 49));
    EXPECT_EQ(strip()->view()->superview(), picker->footerBar());
    // The button ends 10 before the right edge (75 - 65) and is centred in the bar: 7 above, 35
    // high, 7 below.
    EXPECT_EQ(strip()->confirmButton()->frame(), CGRectMake(screen.width() - 75, 7, 65, 35));
    EXPECT_EQ(strip()->confirmButton()->backgroundImageForState(UIControlStateHighlighted)->name(), "ConfirmPressed.png");
    EXPECT_EQ(strip()->confirmButton()->titleLabel()->font(), UIFont::boldSystemFontOfSize(12));
    const CGRect list = strip()->table()->frame();
    // The frame is the strip's place on screen, compared with a small tolerance for rounding. The
    // chips run along the table's own vertical axis, so scrolling is measured on its bounds
    // instead.
    EXPECT_NEAR(list.width(), screen.width() - 80, 1e-9);
    EXPECT_NEAR(list.height(), 49, 1e-9);
}

TEST_F(GroupPickerTest, TheTitleRowsAndAGroupRowAreLaidOutAsDrawn) {
    addSchool();
    openPicker();
    auto row = groupRow(0);
    ASSERT_TRUE(row);
    // The tick image is centred in the 44 high row (11 + 22 + 11), and the name starts 10 after
    // it: 30 + 22 + 10 = 62.
    EXPECT_EQ(row->checkImageView()->frame(), CGRectMake(30, 11, 22, 22));
    EXPECT_EQ(row->nameLabel()->frame().origin.x, 62);
    EXPECT_EQ(row->nameLabel()->frame().maxX(), row->contentView()->bounds().width() - 10);
    EXPECT_EQ(row->nameLabel()->frame().height(), 44);
    auto first = picker->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    auto icon = std::dynamic_pointer_cast<UIImageView>(driver.get(Driver::byImage("MISSendToPerson").within(first)));
    // The same spacing as in a group row, further left: 10 + 24 + 10 puts the text at 44.
    EXPECT_EQ(icon->frame(), CGRectMake(10, 10, 24, 24));
    EXPECT_EQ(driver.get(Driver::byText("选择接收人").within(first))->frame().origin.x, 44);
    EXPECT_EQ(first->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
    auto caption = picker->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(caption->accessoryType(), UITableViewCellAccessoryType::None);
    // The caption only introduces the groups below it, so it shows neither an arrow nor a
    // highlight when touched.
    EXPECT_EQ(caption->selectionStyle(), UITableViewCellSelectionStyle::None);
}

// ---- Ticking and the strip ---------------------------------------------------------------------------

TEST_F(GroupPickerTest, ChipsFollowTheOrderOfTickingAndAReTickedGroupGoesLast) {
    addSchool();
    openPicker();
    tick(classA);
    tick(classB);
    tick(groupC);
    tick(classB);
    // The fourth tap was the second one on classB, so it left the list and the others closed up
    // without changing their order.
    EXPECT_EQ(chips(), (std::vector<std::string>{"一班", "家委会"}));
    EXPECT_EQ(confirmTitle(), "确定(2组)");
    EXPECT_TRUE(strip()->confirmButton()->isEnabled());
    EXPECT_EQ(strip()->confirmButton()->currentBackgroundImage()->name(), "ConfirmPressed.png");
    EXPECT_TRUE(shownTicked(0));
    EXPECT_FALSE(shownTicked(1));
    EXPECT_FALSE(classB->checked);
    // The table's own selection is dropped after a tap; the tick image alone shows what is chosen.
    EXPECT_FALSE(picker->table()->indexPathForSelectedRow().has_value());
    tick(classB);
    // Ticked again, classB is appended at the end and does not return to its former place between
    // the other two.
    EXPECT_EQ(chips(), (std::vector<std::string>{"一班", "家委会", "二班"}));
    EXPECT_EQ(confirmTitle(), "确定(3组)");
    // The strip is the picker's very list.
    EXPECT_EQ(strip()->groups(), picker->selectedGroups());
}

TEST_F(GroupPickerTest, TheStripScrollsToShowTheLastChipAtItsEnd) {
    addParent(1, "张三妈妈", "zhangsan");
    std::vector<std::shared_ptr<MISContactGroupClass>> classes;
    // One member is enough here, since only the length of the names matters: five long chips have
    // to overflow the strip.
    for (int i = 0; i < 5; ++i) classes.push_back(addClass(20 + i, "三年级" + std::to_string(i) + "班兴趣小组", {1}));
    openPicker();
    for (const auto& cls : classes) tick(cls);
    driver.settle();
    auto list = strip()->table();
    const CGRect last = list->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(4, 0));
    // A precondition for the next check. The chips are rows along the table's vertical axis, so
    // its bounds height is the visible length of the strip; if all chips fitted, the test would
    // say nothing about scrolling.
    ASSERT_GT(last.maxY(), list->bounds().height()); // more chips than the strip holds
    // Offset plus visible length is the far edge of what can be seen, and it must meet the end of
    // the last chip exactly, with no blank space scrolled in after it.
    EXPECT_DOUBLE_EQ(list->contentOffset().y + list->bounds().height(), last.maxY());
    EXPECT_NE(chipNamed(classes[4]->groupName), nullptr);
}

TEST_F(GroupPickerTest, AChipTapUnticksItsRowAndTakesTheChipOff) {
    addSchool();
    openPicker();
    tick(classA);
    tick(classB);
    tick(groupC);
    // Drops the animations logged while ticking, so that a Middle found below can only come from
    // taking the chip off.
    AnimationLog::clear();
    driver.tap(chipNamed("二班"));
    EXPECT_EQ(chips(), (std::vector<std::string>{"一班", "家委会"}));
    // Compared by content with the expected groups, to show that the removal reached the picker's
    // list and not just the strip's display.
    EXPECT_EQ(*picker->selectedGroups(), (GroupPicker::GroupList{classA, groupC}));
    EXPECT_FALSE(classB->checked);
    EXPECT_FALSE(shownTicked(1));
    EXPECT_TRUE(shownTicked(0));
    EXPECT_EQ(confirmTitle(), "确定(2组)");
    EXPECT_EQ(strip()->table()->numberOfRowsInSection(0), 2);
    // Log entries hold values of mixed types. The type is tested before the cast because any_cast
    // to a wrong type by value throws and would end the test.
    bool middle = false;
    for (const auto& entry : AnimationLog::entries())
        for (const auto& kind : entry.values)
            if (kind.type() == typeid(UITableViewRowAnimation) &&
                std::any_cast<UITableViewRowAnimation>(kind) == UITableViewRowAnimation::Middle)
                middle = true;
    EXPECT_TRUE(middle);
    // Each remaining chip takes off its own group.
    driver.tap(chipNamed("家委会"));
    // Taking off 二班 moved 家委会 from position 2 to position 1. A chip still tied to its old position
    // would now point past the end of the list, so the chips must be renewed after each removal.
    EXPECT_EQ(chips(), (std::vector<std::string>{"一班"}));
    EXPECT_FALSE(groupC->checked);
    driver.tap(chipNamed("一班"));
    EXPECT_TRUE(chips().empty());
    EXPECT_FALSE(classA->checked);
    // With the last chip gone the title loses its count altogether instead of showing a zero, and
    // the button goes back to its disabled look.
    EXPECT_EQ(confirmTitle(), "确定");
    EXPECT_EQ(strip()->confirmButton()->currentBackgroundImage()->name(), "ConfirmNoPressed.png");
    EXPECT_FALSE(strip()->confirmButton()->isEnabled());
}

TEST_F(GroupPickerTest, RemovingAClassesChipKeepsTheCustomGroupOfTheSameId) {
    addParent(1, "张三妈妈", "zhangsan");
    // Class and custom group get the same id, 7, to show that an id alone does not identify an
    // entry. A removal matching on it could untick the custom group as well, or in place of the
    // class.
    auto cls = addClass(7, "一班", {1});
    auto group = addGroup(7, "家委会", {1});
    openPicker();
    tick(cls);
    tick(group);
    driver.tap(chipNamed("一班"));
    EXPECT_FALSE(cls->checked);
    EXPECT_TRUE(group->checked);
    // Index 1 is the custom group, since the single class is listed before it.
    EXPECT_TRUE(shownTicked(1));
    EXPECT_EQ(chips(), (std::vector<std::string>{"家委会"}));
}

TEST_F(GroupPickerTest, AChipWhoseTagIsOutsideTheListTakesNothingOff) {
    addSchool();
    openPicker();
    tick(classA);
    // A chip's group is found through the button's tag. With one group in the list, tag 3 has no
    // entry; the handler is called directly because no drawn chip carries such a tag.
    auto stray = UIButton::create();
    stray->setTag(3);
    strip()->clickButton(*stray);
    EXPECT_EQ(chips(), (std::vector<std::string>{"一班"}));
    EXPECT_TRUE(classA->checked);
}

TEST_F(GroupPickerTest, HandedNothingTheStripKeepsItsList) {
    addSchool();
    openPicker();
    tick(classA);
    // A null list is ignored, not taken as an empty one. Otherwise the strip would lose the list
    // it shares with the picker and later ticks would no longer reach it.
    strip()->setGroups(nullptr);
    EXPECT_EQ(strip()->groups(), picker->selectedGroups());
    EXPECT_EQ(chips(), (std::vector<std::string>{"一班"}));
    EXPECT_EQ(confirmTitle(), "确定(1组)");
}

TEST_F(GroupPickerTest, AGroupWithoutMembersCountsNoneAndCanBeTicked) {
    addSchool();
    auto empty = addGroup(30, "空小组", {});
    openPicker();
    // A group without members still gets a row and a count, and the ticking below shows that the
    // count does not decide whether it can be chosen.
    EXPECT_NE(driver.query(Driver::byText("空小组(0人)")), nullptr);
    tick(empty);
    EXPECT_TRUE(empty->checked);
    EXPECT_EQ(chips(), (std::vector<std::string>{"空小组"}));
}

TEST_F(GroupPickerTest, TheCaptionRowDoesNothing) {
    addSchool();
    openPicker();
    tick(classA);
    // Row 1 lies above the groups: handled as a group row it would give index 1 - 2 = -1, so the
    // tap has to be stopped before any lookup.
    driver.tapRow(picker->table(), NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(chips(), (std::vector<std::string>{"一班"}));
    EXPECT_TRUE(classA->checked);
    EXPECT_EQ(presented->viewControllers().size(), 1u);
    EXPECT_EQ(driver.topAlert(), nullptr);
}

// ---- To the person picker and back ------------------------------------------------------------------

TEST_F(GroupPickerTest, WithoutGroupsSelectReceiversPushesThePersonPickerAtOnce) {
    addSchool();
    openPicker(3);
    driver.tapRow(picker->table(), NSIndexPath::indexPathForRow(0, 0));
    driver.settle();
    EXPECT_EQ(driver.topAlert(), nullptr);
    auto persons = std::dynamic_pointer_cast<MISMessageMultiSelectContactUserViewController>(presentedTop());
    ASSERT_NE(persons, nullptr);
    // The kind chosen for the group picker is handed on, so that the person picker works for the
    // same kind of message.
    EXPECT_EQ(persons->pipeType(), 3);
    EXPECT_TRUE(persons->hidesBottomBarWhenPushed());
}

TEST_F(GroupPickerTest, WithGroupsSelectReceiversAsksAndCancelKeepsThem) {
    addSchool();
    openPicker();
    tick(classA);
    driver.tapRow(picker->table(), NSIndexPath::indexPathForRow(0, 0));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "将清空已选择接收群组，进入选择接收人列表");
    // The question comes before anything is cleared, so declining needs no restoring: flags and
    // chips were never touched.
    driver.pickButton("取消");
    driver.settle();
    EXPECT_EQ(presented->viewControllers().size(), 1u);
    EXPECT_TRUE(classA->checked);
    EXPECT_EQ(chips(), (std::vector<std::string>{"一班"}));
}

TEST_F(GroupPickerTest, WithGroupsSelectReceiversConfirmedUnticksAndPushesThePersonPicker) {
    addSchool();
    openPicker(2);
    tick(classA);
    tick(groupC);
    driver.tapRow(picker->table(), NSIndexPath::indexPathForRow(0, 0));
    driver.pickButton("确定");
    driver.settle();
    // Confirming clears all places that record the choice: the flags, the shared list, the strip's
    // rows and the button's title. One left out would show a choice that no longer exists.
    EXPECT_FALSE(classA->checked);
    EXPECT_FALSE(groupC->checked);
    EXPECT_TRUE(picker->selectedGroups()->empty());
    EXPECT_EQ(strip()->table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(confirmTitle(), "确定");
    auto persons = std::dynamic_pointer_cast<MISMessageMultiSelectContactUserViewController>(presentedTop());
    ASSERT_NE(persons, nullptr);
    EXPECT_EQ(persons->pipeType(), 2);
    // Back from the person picker: no group ticked, the strip empty.
    driver.back();
    driver.settle();
    EXPECT_EQ(presentedTop(), picker);
    // Indices 0 and 2 are classA and groupC, the two ticked before. Their rows must have been
    // redrawn, not just their flags cleared.
    EXPECT_FALSE(shownTicked(0));
    EXPECT_FALSE(shownTicked(2));
    EXPECT_EQ(strip()->table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(confirmTitle(), "确定");
}

TEST_F(GroupPickerTest, ComingBackToThePageDropsTheGroupChoice) {
    addSchool();
    openPicker();
    tick(classA);
    tick(classB);
    // The composer lies on the presented stack; its way back shows the picker again.
    presented->pushViewController(MISPostSMSViewController::create(), false);
    // The push has to finish before the pop, so that the picker really leaves the screen and
    // appears again; it is on this return that the choice is dropped.
    driver.settle();
    presented->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_FALSE(classA->checked);
    EXPECT_FALSE(classB->checked);
    EXPECT_TRUE(picker->selectedGroups()->empty());
    EXPECT_EQ(strip()->table()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(shownTicked(0));
    EXPECT_EQ(confirmTitle(), "确定");
}

TEST_F(GroupPickerTest, CancelDismissesTheStackAndTouchesNoFlag) {
    addSchool();
    openPicker();
    tick(classA);
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonCancel"));
    driver.settle();
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    // Dismissing leaves the flag as it was. No stale tick results from that, because the next
    // picker clears the flags when it opens.
    EXPECT_TRUE(classA->checked);
}

// ---- Confirming -------------------------------------------------------------------------------------------

struct GroupConfirmCase {
    // Used as the suffix of the generated test's name, so it must be unique within the list and
    // made of characters allowed in a test name.
    const char* name;
    int64_t pipeType;
    const char* composerTitle;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of the struct.
// Failures then print the case's name and not its raw bytes.
void PrintTo(const GroupConfirmCase& c, std::ostream* os) { *os << c.name; }

class GroupPickerComposerTest : public GroupPickerTest, public ::testing::WithParamInterface<GroupConfirmCase> {};

TEST_P(GroupPickerComposerTest, ConfirmPushesTheComposerOfTheKindInThePresentedStack) {
    const auto& c = GetParam();
    addSchool();
    openPicker(c.pipeType);
    tick(classB);
    driver.tap(strip()->confirmButton());
    driver.settle();
    // The picker's stack stays presented and the composer is pushed onto it, whereas the chat flow
    // dismisses the stack first.
    EXPECT_EQ(tabs->presentedViewController(), presented);
    auto composer = std::dynamic_pointer_cast<MISPostSMSViewController>(presentedTop());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->messageFrom, c.composerTitle);
    EXPECT_EQ(composer->title(), c.composerTitle);
    EXPECT_FALSE(composer->isPopView);
    ASSERT_NE(chat->topic, nullptr);
    // The receiver is the chosen group's id, 11 for classB. The conversation is thus already set
    // up when the composer appears.
    EXPECT_EQ(chat->topic->mReceiverId, 11);
    // Only the root is left on the tab's own stack, so nothing was pushed behind the presented
    // pages.
    EXPECT_EQ(tabStack->viewControllers().size(), 1u);
}

// Kind 9 has no title of its own and shows the fallback 短信. Kind 1 is absent because it opens the
// chat screen and is tested separately.
INSTANTIATE_TEST_SUITE_P(Kinds, GroupPickerComposerTest,
                         ::testing::Values(GroupConfirmCase{"Chat", 5, "聊天"}, GroupConfirmCase{"Notice", 2, "通知"},
                                           GroupConfirmCase{"Homework", 3, "作业"},
                                           GroupConfirmCase{"Evaluation", 4, "评语"},
                                           GroupConfirmCase{"Other", 9, "短信"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupPickerTest, ConfirmInAChatFlowDismissesAndPushesTheChatOnTheTabsRoot) {
    addSchool();
    // A second page is put on the tab's stack first. Afterwards two pages mean that this one was
    // removed and the chat put straight on the root; a plain push on top would leave three.
    tabStack->pushViewController(platform::ui::create<MessageTabStandIn>(), false);
    driver.settle();
    openPicker(1);
    tick(classA);
    tick(groupC);
    driver.tap(strip()->confirmButton());
    driver.settle();
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    const auto stack = tabStack->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    auto chatPage = std::dynamic_pointer_cast<MISChatViewController>(stack[1]);
    ASSERT_NE(chatPage, nullptr);
    EXPECT_TRUE(chatPage->hidesBottomBarWhenPushed());
    ASSERT_NE(chat->topic, nullptr);
    // The title joins the group names in ticking order.
    EXPECT_EQ(chat->topic->mTopicTilte, "一班、家委会");
}

TEST_F(GroupPickerTest, AConfirmTheConversationRefusesOpensNothing) {
    addSchool();
    openPicker(5);
    // The button is disabled while nothing is chosen; called anyway, it makes nothing.
    strip()->confirmButtonClicked();
    driver.settle();
    EXPECT_EQ(presented->viewControllers().size(), 1u);
    // With no group chosen no conversation is created, and without one there is no page to push,
    // so the picker stays alone on its stack.
    EXPECT_EQ(chat->topic, nullptr);
}

// ---- Pixels ---------------------------------------------------------------------------------------------

TEST_F(GroupPickerTest, TheStripDrawsItsChipsLeftToRightInTickingOrder) {
    addParent(1, "张三妈妈", "zhangsan");
    auto one = addClass(1, "一班", {1});
    auto long_ = addClass(2, "三年级二班", {1});
    auto group = addGroup(3, "家委会", {1});
    openPicker();
    // Ticked in another order than the rows are listed, so a strip drawn in list order would fail
    // the widths measured below.
    tick(long_);
    tick(group);
    tick(one);
    // Drawn at a scale of 1, so the layout coordinates below can be used directly as pixel
    // positions.
    auto picture = Renderer::view(*strip()->view(), 1);
    ASSERT_TRUE(picture);
    const Pixel white{255, 255, 255, 255};
    double start = 0;
    for (const auto& name : {"三年级二班", "家委会", "一班"}) {
        SCOPED_TRACE(name);
        const double textWidth = MISCommen::mis_sizeWithFont(name, UIFont::boldSystemFontOfSize(12)).width;
        // A chip starts 4 after the running position and is 8 wider than its text. For a text 60
        // wide and start 0 it covers 4 to 72. Both edges are cut to whole pixels.
        const int left = int(start + 4), right = int(start + 4 + textWidth + 8);
        const int middleX = (left + right) / 2;
        EXPECT_NE(pixelAt(*picture, left + 1, 24), white);
        // The samples lie a pixel or two to either side of an edge and not on it, because an edge
        // at a fraction of a pixel may be blended. For the chip from 4 to 72 they are 2 and 5 on
        // the left, 70 and 73 on the right.
        EXPECT_EQ(pixelAt(*picture, left - 2, 24), white);
        EXPECT_NE(pixelAt(*picture, right - 2, 24), white);
        EXPECT_EQ(pixelAt(*picture, right + 1, 24), white);
        // The chip covers 7 to 42 from top to bottom, so 8 and 40 are inside it while 5 and 43 are
        // outside.
        EXPECT_NE(pixelAt(*picture, middleX, 8), white);  // 35 high from y = 7
        EXPECT_EQ(pixelAt(*picture, middleX, 5), white);
        EXPECT_NE(pixelAt(*picture, middleX, 40), white);
        EXPECT_EQ(pixelAt(*picture, middleX, 43), white);
        // Advances by the whole row: 4 before the chip, the text with its 8, and 4 after. After a
        // text 60 wide the next row starts at 76 and its chip at 80.
        start += textWidth + 16;
    }
    // Nothing after the last chip.
    EXPECT_EQ(pixelAt(*picture, int(start + 4), 24), white);
}

// ---- Long names ----------------------------------------------------------------------------------------

// A name of 64 KB, as the server may send one: every label of the pickers lays out the start
// of it on a whole character with the mark of a cut, and keeps what it adds after it.
const std::string kLongName = std::string(1, 'A') + [] {
    // 65536 / 3 gives 21845 characters of three bytes each in UTF-8, 65535 bytes, and the leading
    // A makes it 65536. That single byte shifts every character off the multiples of three, so a
    // cut at such a byte offset would split one.
    std::string name;
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "班";
    return name;
}();
// The expected text comes from Utils itself, so the cases check that each label applies the cut,
// not where exactly it falls.
std::string oneLine(const std::string& name) { return Utils::shownText(name, Utils::kShownLineLength); }

// Each value has its own branch in shown(), and a new label needs a branch there as well as a case
// in the list at the end.
enum class PickerLabel { GroupRow, Chip, PersonRow, FilterRow, FilterName, TreeRow, Footer };

struct PickerLongNameCase {
    const char* name;
    PickerLabel label;
    std::string expected;
    // Counted in UTF-16 units and independent of the expected text. If Utils stopped cutting,
    // label and expectation could still agree at full length; this bound would then fail.
    size_t maxUnits; // what the label may hold at most, its additions included
};
void PrintTo(const PickerLongNameCase& c, std::ostream* os) { *os << c.name; }

class PickerLongNameTest : public GroupPickerTest, public ::testing::WithParamInterface<PickerLongNameCase> {
protected:
    // The text the label shows of a class (or person) named kLongName.
    std::string shown(PickerLabel label) {
        // Every branch builds its own contacts and views. That works because each parameter runs
        // in a fresh fixture, so the repeated ids do not meet.
        switch (label) {
        case PickerLabel::GroupRow: {
            // No members are given, hence the "(0人)" after the cut name in the expected text. The
            // count is added after the cut, so a long name cannot push it out.
            addClass(10, kLongName, {});
            openPicker();
            auto row = groupRow(0);
            return row ? row->nameLabel()->text() : "";
        }
        case PickerLabel::Chip: {
            addParent(1, "张三妈妈", "zhangsan");
            auto cls = addClass(10, kLongName, {1});
            openPicker();
            tick(cls);
            // Searched by the cut text, because the chip does not carry the full name. If it is
            // not found the result is an empty string, and the comparison in the test reports it.
            auto chip = std::dynamic_pointer_cast<UIButton>(driver.query(Driver::byText(oneLine(kLongName)).within(strip()->table())));
            return chip ? chip->currentTitle() : "";
        }
        case PickerLabel::PersonRow: {
            auto teacher = addTeacher(1, kLongName, "a");
            // The cell is created and filled directly, without a table or a page around it, since
            // only its label matters.
            auto cell = platform::ui::create<MISContactTitleSignSelectCell>();
            cell->showContact(*teacher);
            return cell->nameLabel()->text();
        }
        case PickerLabel::FilterRow: {
            addParent(1, "张三妈妈", "zhangsan");
            addClass(10, kLongName, {1});
            open();
            // The filter list is opened by a tap as a user would do it, and its row is then read
            // from the table of the popped-up view.
            driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonSelectContact"));
            auto row = std::dynamic_pointer_cast<MISSelectGroupPopViewCell>(
                page->selectPopViewController()->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
            return row ? row->titleLabel()->text() : "";
        }
        case PickerLabel::FilterName: {
            addParent(1, "张三妈妈", "zhangsan");
            auto cls = addClass(10, kLongName, {1});
            open();
            // The choice is handed to the page directly, skipping the filter list. The width check
            // after it shows that the label is sized from the cut text, as 64 KB of name would
            // need far more than 40.
            page->updateUIWithSelectedGroup(cls);
            EXPECT_LE(page->selectedGroupLabel()->frame().width(), 40) << "measured as shown";
            return page->selectedGroupLabel()->text();
        }
        case PickerLabel::TreeRow: {
            auto cell = platform::ui::create<MISContactUserCheckCell>(
                UITableViewCellStyle::Default, MISContactCheckCell::reuseIdentifier<MISContactUserCheckCell>());
            auto item = MISContactTreeItem::create();
            item->title = kLongName;
            cell->updateCellWithObj(item);
            return cell->titleLabel()->text();
        }
        case PickerLabel::Footer: {
            // The footer receives one joined string of names, so the cut applies to the whole
            // string and not to the single name in it.
            auto footer = MISSelectedUsersFooterView::autoLayoutFooterView();
            footer->updateSelectedLabel("王老师," + kLongName);
            const std::string text = footer->selectedUsersLabel()->text();
            // The scrolling width must be measured from the label's own text. Measured from the
            // full string, it would let the user scroll far into empty space.
            EXPECT_EQ(footer->selectedUsersScrollView()->contentSize().width,
                      MISCommen::mis_sizeWithFont(text, footer->selectedUsersLabel()->font()).width)
                << "the strip scrolls over what it shows";
            return text;
        }
        }
        // Every branch above returns, so this is reached only by a value outside the enumeration.
        return "";
    }
};

TEST_P(PickerLongNameTest, ALabelLaysOutTheStartOfALongName) {
    const std::string text = shown(GetParam().label);
    EXPECT_EQ(text, GetParam().expected);
    EXPECT_LE(Utils::utf16Length(text), GetParam().maxUnits);
}

// The bounds leave 3 units over the limit for the mark of a cut. GroupRow leaves 10, because its
// "(0人)" adds another 4 after the mark.
INSTANTIATE_TEST_SUITE_P(
    Labels, PickerLongNameTest,
    ::testing::Values(
        PickerLongNameCase{"GroupRow", PickerLabel::GroupRow, oneLine(kLongName) + "(0人)", Utils::kShownLineLength + 10},
        PickerLongNameCase{"Chip", PickerLabel::Chip, oneLine(kLongName), Utils::kShownLineLength + 3},
        PickerLongNameCase{"PersonRow", PickerLabel::PersonRow, oneLine(kLongName), Utils::kShownLineLength + 3},
        PickerLongNameCase{"FilterRow", PickerLabel::FilterRow, oneLine(kLongName), Utils::kShownLineLength + 3},
        PickerLongNameCase{"FilterName", PickerLabel::FilterName, oneLine(kLongName), Utils::kShownLineLength + 3},
        PickerLongNameCase{"TreeRow", PickerLabel::TreeRow, oneLine(kLongName), Utils::kShownLineLength + 3},
        // The footer scrolls over the whole list of names: it holds a text's bound, not a line's.
        PickerLongNameCase{"Footer", PickerLabel::Footer, Utils::shownText("王老师," + kLongName),
                           Utils::kShownTextLength + 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
