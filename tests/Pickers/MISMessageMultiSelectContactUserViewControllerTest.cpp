// The person picker "选择接收人" in the message tab's flow: its sections and index,
// ticking and counting across class filters, the search inside the filter, leaving by
// the back item, and confirming into the chat screen or the text composer.
#include "Pickers/ReceiverPickerTestSupport.h"

#include "Contacts/MISContactHeaderView.h"
#include "Data/Chat/MISTopic.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Messaging/Chat/MISPostSMSViewController.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITextField.h"

using namespace platform::ui;
using namespace receiverpicker;

namespace {

// The members stay null until addFamilies() runs. Some tests skip it and add contacts of their
// own, or none at all.
class ReceiverPickerTest : public ReceiverPickerFixture {
protected:
    // Five parents in two classes: 1 and 2 in 一班, 2, 3 and 4 in 二班, 5 in none.
    void addFamilies() {
        // The last argument is the pinyin, which decides section and order, not the shown name. p4
        // shows "ZHAO老师" but is filed under "laoshi", so it lands in section L and lets tests tell
        // the two apart.
        p1 = addParent(1, "张三妈妈", "zhangsan");
        p2 = addParent(2, "李四爸爸", "lisi");
        p3 = addParent(3, "王五妈妈", "wangwu");
        p4 = addParent(4, "ZHAO老师", "laoshi");
        p5 = addParent(5, "周六", "zhouliu");
        // Person 2 is in both classes on purpose, to test that someone reached through two filters
        // is still one person.
        classOne = addClass(10, "一班", {1, 2});
        classTwo = addClass(11, "二班", {2, 3, 4});
    }
    std::shared_ptr<MISContactParent> p1, p2, p3, p4, p5;
    std::shared_ptr<MISContactGroupClass> classOne, classTwo;
};

// ---- The page ----------------------------------------------------------------------------------------

TEST_F(ReceiverPickerTest, ThePageOpensOnAllContactsWithNothingTicked) {
    addFamilies();
    open();
    EXPECT_EQ(page->title(), "选择接收人");
    EXPECT_EQ(page->groupName(), "全部联系人");
    EXPECT_EQ(page->selectedGroupLabel()->text(), "全部联系人");
    // The pinyin gives laoshi and lisi under L, wangwu under W, zhangsan and zhouliu under Z.
    // Letters without a contact get no section.
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"L", "W", "Z"}));
    EXPECT_EQ(shownNames(list(), 2), (std::vector<std::string>{"张三妈妈", "周六"}));
    EXPECT_EQ(confirmTitle(), "确定");
    EXPECT_FALSE(page->confirmButton()->isEnabled());
    EXPECT_EQ(page->confirmButton()->currentBackgroundImage()->name(), "ConfirmNoPressed.png");
    EXPECT_TRUE(page->selectedFooterArea()->isHidden());
    // As the table's header view the search bar scrolls away with the rows.
    EXPECT_EQ(list()->tableHeaderView(), page->searchBar());
}

// Looks for chosen fragments instead of comparing the whole snapshot, so lines outside them may
// change without failing the test.
TEST_F(ReceiverPickerTest, TheSnapshotShowsTheFilterTheRowsAndTheBottomBar) {
    // Each class label is shown from behind its hyphen, and the parts are joined by a line break:
    // "一年级-一班" and "二年级-二班" become "一班\n二班".
    addParent(1, "张三妈妈", "zhangsan", {"一年级-一班", "二年级-二班"});
    addTeacher(2, "王老师", "wang", "好好学习");
    open();
    // The teacher's pinyin is wang, so W is section 0 and the parent sits in section 1, where the
    // expected lines look for the header and the ticked cell.
    tick(contacts->contactCache.at(1));
    const std::string shot = driver.snapshot();
    for (const char* line : {"    navbar \"选择接收人\"\n",
                             "      button label=\"选择分组\" image=\"NavigationAndTabBar.bundle/NavigationButtonSelectContact\"\n",
                             "      label \"全部联系人\"\n",
                             "        header 1 (MISContactHeaderView)\n          image \"TableViewSectionTitleBg\"\n"
                             "          label \"Z\"\n",
                             "        cell 1.0 (MISContactTitleSignSelectCell)\n          image \"ContactSelected\"\n"
                             "          image \"Avatar_default_small\"\n          label \"张三妈妈\"\n"
                             "          view (MISSignView)\n            label \"一班\\n二班\"\n",
                             "        label \"查看已选接收人\"\n",
                             "        button \"确定(1人)\" image=\"ConfirmPressed.png\"\n"})
        EXPECT_NE(shot.find(line), std::string::npos) << line << shot;
}

// Adds enough rows to make the list taller than the screen, since jumping by the index can only be
// observed when there is something to scroll.
TEST_F(ReceiverPickerTest, SectionsAreHeadedByTheirNamesWhichTheIndexListsAndLeadsTo) {
    for (int i = 0; i < 8; ++i) addTeacher(100 + i, "A" + std::to_string(i), "a" + std::to_string(i));
    for (int i = 0; i < 8; ++i) addTeacher(200 + i, "B" + std::to_string(i), "b" + std::to_string(i));
    addTeacher(300, "#1", "#1");
    // The ids go on from 301, so they do not clash with the "#1" contact, which has 300.
    for (int i = 0; i < 10; ++i) addTeacher(300 + 1 + i, "Y" + std::to_string(i), "y" + std::to_string(i));
    open();
    EXPECT_EQ(list()->sectionIndexTitles(), (std::vector<std::string>{"#", "A", "B", "Y"}));
    auto header = std::dynamic_pointer_cast<MISContactHeaderView>(list()->headerViewForSection(1));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->text(), "A");
    EXPECT_EQ(list()->rectForHeaderInSection(2).height(), MISContactHeaderView::heightForHeader());
    driver.tapIndex(list(), "Y");
    // The last section may be too short to reach the top, so the expected offset is capped at
    // content height minus visible height. Section B below has enough rows after it to reach the
    // top exactly.
    EXPECT_DOUBLE_EQ(list()->contentOffset().y, std::min(list()->rectForSection(3).origin.y,
                                                         list()->contentSize().height - list()->bounds().height()));
    driver.tapIndex(list(), "B");
    EXPECT_DOUBLE_EQ(list()->contentOffset().y, list()->rectForSection(2).origin.y);
}

// No contacts must give zero sections rather than one empty section, so that neither a header nor
// an index appears.
TEST_F(ReceiverPickerTest, WithoutContactsThereIsNoSection) {
    open();
    EXPECT_TRUE(page->sections().empty());
    EXPECT_EQ(list()->numberOfSections(), 0);
    EXPECT_TRUE(list()->sectionIndexTitles().empty());
}

// ---- Ticking and counting -----------------------------------------------------------------------------------

TEST_F(ReceiverPickerTest, TickingShowsTheCheckAndCountsOnTheConfirmButton) {
    addFamilies();
    open();
    tick(p1);
    EXPECT_TRUE(p1->checked);
    EXPECT_TRUE(shownTicked(p1));
    EXPECT_EQ(confirmTitle(), "确定(1人)");
    EXPECT_TRUE(page->confirmButton()->isEnabled());
    EXPECT_EQ(page->confirmButton()->currentBackgroundImage()->name(), "ConfirmPressed.png");
    EXPECT_FALSE(page->selectedFooterArea()->isHidden());
    // The table's own selection is cleared after the tap, leaving the check image as the only mark
    // of a ticked person.
    EXPECT_FALSE(list()->indexPathForSelectedRow().has_value());
}

// The filter changes only which rows are shown. Ticks live on the person objects, so three people
// ticked under one class are still counted when the filter returns to all contacts.
TEST_F(ReceiverPickerTest, PersonsTickedUnderAClassStayTickedAndCountedUnderAllContacts) {
    addFamilies();
    open();
    // Filter row 0 stands for all contacts and the classes follow in the order they were added, so
    // row 2 is the second class.
    chooseFilterRow(2); // 二班
    EXPECT_EQ(page->groupName(), "二班");
    EXPECT_EQ(page->selectedGroupLabel()->text(), "二班");
    EXPECT_EQ(shownNames(list(), 0), (std::vector<std::string>{"ZHAO老师", "李四爸爸"}));
    tick(p2);
    tick(p3);
    tick(p4);
    EXPECT_EQ(confirmTitle(), "确定(3人)");
    chooseFilterRow(0);
    EXPECT_EQ(page->groupName(), "全部联系人");
    EXPECT_EQ(page->contacts().size(), 5u);
    EXPECT_TRUE(shownTicked(p2));
    EXPECT_TRUE(shownTicked(p3));
    EXPECT_TRUE(shownTicked(p4));
    EXPECT_FALSE(shownTicked(p1));
    EXPECT_EQ(confirmTitle(), "确定(3人)");
}

// Both classes refer to the same object for person 2, so a tick made under one class shows under
// the other without being copied.
TEST_F(ReceiverPickerTest, APersonInTwoClassesIsOneObjectCountedOnce) {
    addFamilies();
    open();
    chooseFilterRow(1); // 一班
    tick(p2);
    chooseFilterRow(2); // 二班
    EXPECT_TRUE(shownTicked(p2));
    EXPECT_EQ(confirmTitle(), "确定(1人)");
    // The selection holds the person once, although two classes contain them.
    EXPECT_EQ(*page->selectedContacts(), (ReceiverPage::ContactList{p2}));
}

TEST_F(ReceiverPickerTest, APersonTheHandlerListsTwiceIsSelectedOnce) {
    addFamilies();
    // Puts the same pointer into the handler's list a second time, so walking that list meets p3
    // twice.
    contacts->contacts.push_back(p3);
    open();
    tick(p3);
    EXPECT_EQ(*page->selectedContacts(), (ReceiverPage::ContactList{p3}));
    EXPECT_EQ(confirmTitle(), "确定(1人)");
}

// Each call toggles, so the second round undoes the first. With the count back at 0 the button and
// the selected area must look as they did on opening.
TEST_F(ReceiverPickerTest, UntickingEveryoneDisablesConfirmAndHidesTheSelectedArea) {
    addFamilies();
    open();
    tick(p1);
    tick(p5);
    tick(p1);
    tick(p5);
    EXPECT_EQ(confirmTitle(), "确定");
    EXPECT_FALSE(page->confirmButton()->isEnabled());
    EXPECT_EQ(page->confirmButton()->currentBackgroundImage()->name(), "ConfirmNoPressed.png");
    EXPECT_TRUE(page->selectedFooterArea()->isHidden());
}

// Setting the count it already has must leave the button alone.
TEST_F(ReceiverPickerTest, TheCountActsOnlyWhenItChanges) {
    addFamilies();
    open();
    tick(p1);
    // A foreign title is planted on the button. If it survives setSelectCount(1), the button was
    // not touched; the change to 2 then has to replace it.
    page->confirmButton()->setTitle("别的", UIControlStateNormal);
    page->setSelectCount(1);
    EXPECT_EQ(confirmTitle(), "别的");
    page->setSelectCount(2);
    EXPECT_EQ(confirmTitle(), "确定(2人)");
}

// ---- Search ------------------------------------------------------------------------------------------------

TEST_F(ReceiverPickerTest, ASearchFindsPinyinAndShownNamesInsideTheFilter) {
    addFamilies();
    // The pinyin is empty, so this person can be found by the shown name only, and only if case
    // and accents are ignored: "zoe" must match "Zoë".
    addParent(6, "Zoë", "");
    open();
    driver.type(page->searchBar()->textField(), "zh");
    // "zh" matches p1 and p5 through their pinyin, zhangsan and zhouliu. p4 has the pinyin laoshi
    // and is found through the shown name "ZHAO老师", whatever the case of the letters.
    EXPECT_EQ(page->searchedDisplayList(), (ReceiverPage::ContactList{p1, p4, p5}));
    EXPECT_EQ(shownNames(results()), (std::vector<std::string>{"张三妈妈", "ZHAO老师", "周六"}));
    // Results form one flat section without an index, unlike the list behind them.
    EXPECT_EQ(results()->numberOfSections(), 1);
    EXPECT_TRUE(results()->sectionIndexTitles().empty());
    driver.clear(page->searchBar()->textField());
    driver.type(page->searchBar()->textField(), "zoe");
    EXPECT_EQ(shownNames(results()), (std::vector<std::string>{"Zoë"}));
    driver.tap(page->searchBar()->cancelButton());

    chooseFilterRow(2); // 二班: 2, 3, 4
    driver.type(page->searchBar()->textField(), "zh");
    // p1 and p5 match as well but are not in this class, so the search must leave them out.
    EXPECT_EQ(shownNames(results()), (std::vector<std::string>{"ZHAO老师"}));
}

// List and results are two tables over the same persons. A tick made in one has to reach cells
// that the other has already drawn.
TEST_F(ReceiverPickerTest, ATickInTheResultsShowsInTheListOnceTheSearchCloses) {
    addFamilies();
    open();
    // The list has drawn its rows before the search.
    EXPECT_FALSE(shownTicked(p5));
    driver.type(page->searchBar()->textField(), "zhou");
    // "zhou" matches the pinyin zhouliu alone, so row 0 of the results is p5.
    driver.tapRow(results(), NSIndexPath::indexPathForRow(0, 0));
    EXPECT_TRUE(p5->checked);
    EXPECT_EQ(rowCell(results(), 0, 0)->checkImageView()->image()->name(), "ContactSelected");
    EXPECT_EQ(confirmTitle(), "确定(1人)");
    driver.tap(page->searchBar()->cancelButton());
    // Reads the cell the list shows now. Had the list kept its earlier drawing, the image would
    // still be the unticked one.
    const auto ip = pathOf(p5);
    auto shown = std::dynamic_pointer_cast<MISContactTitleSignSelectCell>(list()->cellForRowAtIndexPath(ip));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->checkImageView()->image()->name(), "ContactSelected");
}

// Calls the search callback directly. Returning true tells the search controller to reload its
// table, and by then the found persons must already be up to date.
TEST_F(ReceiverPickerTest, AScopeChangeFindsTheResultsAgain) {
    addFamilies();
    open();
    page->searchBar()->setText("wang");
    EXPECT_TRUE(page->shouldReloadTableForSearchScope(*page->searchController(), 1));
    EXPECT_EQ(page->searchedDisplayList(), (ReceiverPage::ContactList{p3}));
}

// ---- Leaving ------------------------------------------------------------------------------------------------

TEST_F(ReceiverPickerTest, BackWithNothingTickedReturnsAtOnce) {
    addFamilies();
    open();
    driver.back();
    EXPECT_EQ(driver.topController(), groupPicker);
    // With nothing ticked there is nothing to lose, so no question may be asked.
    EXPECT_EQ(driver.topAlert(), nullptr);
}

// Leaving would discard the ticks, so the page asks first. Cancelling must change neither the
// screen, the flags nor the count.
TEST_F(ReceiverPickerTest, BackWithPersonsTickedAsksAndCancelKeepsThem) {
    addFamilies();
    open();
    tick(p1);
    tick(p2);
    driver.back();
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "将清空已选择接收联系人，返回接收群组列表");
    driver.pickButton("取消");
    EXPECT_EQ(driver.topController(), page);
    EXPECT_TRUE(p1->checked);
    EXPECT_TRUE(p2->checked);
    EXPECT_EQ(confirmTitle(), "确定(2人)");
}

// The person objects outlive the page, so the ticks have to be cleared on leaving and do not
// vanish with the screen.
TEST_F(ReceiverPickerTest, BackConfirmedUntickesAndReturnsToTheGroupPicker) {
    addFamilies();
    open();
    tick(p1);
    tick(p2);
    driver.back();
    driver.pickButton("确定");
    EXPECT_EQ(driver.topController(), groupPicker);
    EXPECT_FALSE(p1->checked);
    EXPECT_FALSE(p2->checked);
}

// Flags left from an earlier use are simulated by setting them before the page opens. The page has
// to clear them as it comes into view, or people nobody picked here would be counted.
TEST_F(ReceiverPickerTest, ComingIntoViewUnticksEveryone) {
    addFamilies();
    p1->checked = true;
    p4->checked = true;
    open();
    for (const auto& person : contacts->contacts) EXPECT_FALSE(person->checked);
    EXPECT_TRUE(page->selectedContacts()->empty());
    EXPECT_FALSE(shownTicked(p1));
    EXPECT_EQ(confirmTitle(), "确定");
}

// ---- Confirming -----------------------------------------------------------------------------------------------

TEST_F(ReceiverPickerTest, ConfirmInAChatFlowPushesTheChatOnTheTabsStackWithoutPoppingIt) {
    addFamilies();
    // A further screen is put on the tab's stack first, to show that confirming adds to the stack
    // and does not unwind it.
    auto earlier = platform::ui::create<MessageTabStandIn>();
    tabStack->pushViewController(earlier, false);
    open(1);
    tick(p1);
    driver.tap(page->confirmButton());
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    const auto stack = tabStack->viewControllers();
    // The three are the tab's root, the earlier screen and the new chat. The check on index 1
    // proves that the earlier screen kept its place.
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[1], earlier);
    auto chatScreen = std::dynamic_pointer_cast<MISChatViewController>(stack[2]);
    ASSERT_TRUE(chatScreen);
    EXPECT_TRUE(chatScreen->hidesBottomBarWhenPushed());
    ASSERT_TRUE(chat->topic);
    // The topic's receiver is person 1, the only one ticked.
    EXPECT_EQ(chat->topic->mReceiverId, 1);
    EXPECT_TRUE(p1->checked); // left for the conversation to read
}

// One send flow: the pipe type the picker is opened with and the title the composer must then
// show. The name serves only to label the test.
struct ComposerCase {
    const char* name;
    int64_t pipeType;
    std::string title;
};
// GoogleTest finds this function by argument type and prints the case's name in messages instead
// of its raw bytes.
void PrintTo(const ComposerCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the picker fixture, so the cases can use the same families and helpers as
// the other tests.
class ReceiverPickerComposerTest : public ReceiverPickerTest, public ::testing::WithParamInterface<ComposerCase> {};

TEST_P(ReceiverPickerComposerTest, ConfirmInASendFlowPushesTheComposerOnTheTabsStack) {
    const auto& c = GetParam();
    addFamilies();
    open(c.pipeType);
    tick(p1);
    // Two people are ticked, so this path is also taken with more than one receiver.
    tick(p3);
    driver.tap(page->confirmButton());
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    auto composer = std::dynamic_pointer_cast<MISPostSMSViewController>(tabStack->topViewController());
    ASSERT_TRUE(composer);
    // The tab's root and the composer: the picker was presented over the tabs, so it is gone
    // without having been on this stack.
    EXPECT_EQ(tabStack->viewControllers().size(), 2u);
    EXPECT_EQ(composer->title(), c.title);
    EXPECT_EQ(composer->messageFrom, c.title);
    EXPECT_TRUE(composer->isPopView);
    EXPECT_TRUE(composer->hidesBottomBarWhenPushed());
}

// Types 2 to 5 each have a title of their own, while 9 stands for a type without one and gets
// "短信". Type 1 is absent because it opens the chat screen instead.
INSTANTIATE_TEST_SUITE_P(Kinds, ReceiverPickerComposerTest,
                         ::testing::Values(ComposerCase{"Notice", 2, "通知"}, ComposerCase{"Homework", 3, "作业"},
                                           ComposerCase{"Evaluation", 4, "评语"}, ComposerCase{"Chat", 5, "聊天"},
                                           ComposerCase{"Other", 9, "短信"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The button stays enabled because clearing the flag directly does not update the count.
// Confirming therefore reads the flags again, finds nobody, and closes the picker without pushing
// a screen.
TEST_F(ReceiverPickerTest, AConfirmThatFindsNobodyTickedOpensNothing) {
    addFamilies();
    open(5);
    tick(p1);
    p1->checked = false; // unticked elsewhere meanwhile
    driver.tap(page->confirmButton());
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(tabStack->viewControllers().size(), 1u);
}

} // namespace
