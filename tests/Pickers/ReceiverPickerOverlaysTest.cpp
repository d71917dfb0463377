// The two overlays of the person picker: the class filter drop-down under the
// navigation bar, and the pop-up list of the ticked persons over the key window with
// its delete buttons.
#include "Pickers/ReceiverPickerTestSupport.h"

#include "Core/MISCommen.h"
#include "Pickers/MISContactTitleSignDeleteCell.h"
#include "Pickers/MISMessageSelectedContactsFooterPopViewController.h"
#include "support/Pictures.h"
#include "Pickers/MISSelectGroupPopViewController.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform::ui;
using namespace receiverpicker;

namespace {

// The expected frames are worked out from this height: the bottom bar takes 49 points, so the
// pop-up and its dimmed layer end at 667 - 49 = 618.
constexpr double kScreenHeight = 667;
constexpr double kScreenWidth = 375;

// The accessors read through `page`, which is null until open() has run, so a test adds its
// persons and classes, calls open(), and only then asks for the drop-down or the pop-up.
class ReceiverOverlaysTest : public ReceiverPickerFixture {
protected:
    // `count` teachers, ids 1…count, pinyin "t01"… so they list in id order.
    void addTeachers(int count) {
        // The leading zero keeps text order equal to id order. Without it "t10" would sort before
        // "t2", and the tests with twelve teachers would tick other rows than they expect.
        for (int i = 1; i <= count; ++i) {
            const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            persons.push_back(addTeacher(i, "老师" + n, "t" + n));
        }
    }
    std::shared_ptr<MISSelectGroupPopViewController> filter() { return page->selectPopViewController(); }
    std::shared_ptr<MISMessageSelectedContactsFooterPopViewController> popUp() { return page->footerPopViewController(); }
    CGRect popUpFrame() { return frameInWindow(popUp()->view()); }
    // Converting to a null view gives window coordinates, so frames from different parents can be
    // compared with the screen size.
    static CGRect frameInWindow(const std::shared_ptr<UIView>& v) { return v->convertRectToView(v->bounds(), nullptr); }
    std::vector<std::string> popUpNames() {
        std::vector<std::string> names;
        // A row without a cell, such as one scrolled out of sight, is recorded as "?". The names
        // keep their positions and the comparison fails at that row instead of crashing.
        for (int64_t r = 0; r < popUp()->table()->numberOfRowsInSection(0); ++r) {
            auto cell = deleteCell(r);
            names.push_back(cell ? cell->nameLabel()->text() : "?");
        }
        return names;
    }
    std::shared_ptr<MISContactTitleSignDeleteCell> deleteCell(int64_t row) {
        return std::dynamic_pointer_cast<MISContactTitleSignDeleteCell>(
            popUp()->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    // Ticks by tapping rows in the list, as a user would. `count` must not exceed persons.size(),
    // since the index is not range-checked.
    void tickFirst(int count) {
        for (int i = 0; i < count; ++i) tick(persons[static_cast<size_t>(i)]);
    }
    // The footer button is a toggle, so this opens the pop-up only when it is closed; tapping the
    // same button again closes it.
    void openPopUp() {
        driver.tap(page->selectedFooterButton());
        driver.settle();
    }
    // A layer that the page still holds but has taken out of the window counts as not showing.
    bool layerInWindow() { return page->modalBgView() && page->modalBgView()->superview() == window; }
    // `mark` is the size of the animation log just before the action under test. Entries from
    // there on belong to that action, so comparing with {0.3} checks both the duration and that
    // exactly one animation ran.
    std::vector<double> durationsSince(size_t mark) {
        std::vector<double> durations;
        const auto log = driver.animations();
        for (size_t i = mark; i < log.size(); ++i) durations.push_back(log[i].duration);
        return durations;
    }

    // Kept in the order of adding, so persons[i] has the contact id i + 1.
    std::vector<std::shared_ptr<MISContactTeacher>> persons;
};

// ---- Class filter ------------------------------------------------------------------------------------------

TEST_F(ReceiverOverlaysTest, ThreeClassesOpenAListOfFourRowsAsWideAsTheWidestName) {
    addTeachers(3);
    addClass(10, "一年级一班", {1});
    addClass(11, "二年级实验班级名称很长很长", {2});
    addClass(12, "三班", {3});
    open();
    EXPECT_TRUE(filter()->view()->isHidden());
    EXPECT_EQ(filter()->table()->frame().height(), 0);
    // Taken after open() has settled, so the animated push of the page is not counted.
    const size_t mark = driver.animations().size();
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonSelectContact"));
    EXPECT_FALSE(filter()->view()->isHidden());
    EXPECT_EQ(filter()->view()->alpha(), 1);
    const CGRect listFrame = frameInWindow(filter()->table());
    // Three classes plus the row for all contacts make four rows of 40 points each.
    EXPECT_EQ(listFrame.height(), 160);
    EXPECT_EQ(listFrame.width(), 150); // the long name passes the cap
    // The list stays flush with the right edge: at 150 wide it starts at x = 225.
    EXPECT_EQ(listFrame.maxX(), kScreenWidth);
    EXPECT_EQ(durationsSince(mark), (std::vector<double>{0.3}));
    EXPECT_EQ(filter()->table()->numberOfRowsInSection(0), 4);
    auto first = std::dynamic_pointer_cast<MISSelectGroupPopViewCell>(
        filter()->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel()->text(), "全部联系人");
    // Nothing has been chosen yet, so the mark sits on the row for all contacts.
    EXPECT_EQ(first->checkButton()->currentImage()->name(), "ContactSelected.png");
}

TEST_F(ReceiverOverlaysTest, ShortNamesGiveTheWidestNamePlus45) {
    addTeachers(1);
    addClass(10, "一班", {1});
    open();
    filter()->toggleHisView();
    // The fixed first row has five characters against two in the class name, so it is the one that
    // sets the width.
    const double widest = MISCommen::mis_sizeWithFont("全部联系人", UIFont::boldSystemFontOfSize(13)).width;
    EXPECT_EQ(filter()->table()->frame().width(), widest + 45);
    EXPECT_EQ(filter()->table()->frame().maxX(), kScreenWidth);
}

TEST_F(ReceiverOverlaysTest, WithoutClassesTheDropDownHasTheOneRow) {
    addTeachers(2);
    open();
    filter()->toggleHisView();
    driver.settle();
    EXPECT_EQ(filter()->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(filter()->table()->frame().height(), 40);
}

TEST_F(ReceiverOverlaysTest, RowZeroGivesAFreshGroupOfAllContactsAndTakesTheMarkBack) {
    addTeachers(3);
    addClass(10, "一班", {1});
    open();
    // Row 0 is all contacts, so row 1 is the first class. Its only member is id 1, which is
    // persons[0].
    chooseFilterRow(1);
    EXPECT_EQ(page->contacts(), (ReceiverPage::ContactList{persons[0]}));
    EXPECT_TRUE(filter()->view()->isHidden());
    chooseFilterRow(0);
    EXPECT_EQ(page->groupName(), "全部联系人");
    EXPECT_EQ(page->contacts(), contacts->contacts);
    EXPECT_EQ(filter()->selectedIndex, 0);
    // Choosing a row closed the drop-down, so it is opened again to read the marks from its cells.
    filter()->toggleHisView();
    driver.settle();
    for (int64_t row = 0; row < 2; ++row) {
        auto cell = std::dynamic_pointer_cast<MISSelectGroupPopViewCell>(
            filter()->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        // Both rows are checked, because the mark has to leave the class row as well as return to
        // row 0.
        EXPECT_EQ(cell->checkButton()->currentImage()->name(),
                  row == 0 ? "ContactSelected.png" : "ContactUnselected.png");
    }
}

TEST_F(ReceiverOverlaysTest, TheCheckButtonOfARowChoosesItToo) {
    addTeachers(3);
    addClass(10, "一班", {1, 2});
    open();
    filter()->toggleHisView();
    driver.settle();
    auto cell = std::dynamic_pointer_cast<MISSelectGroupPopViewCell>(
        filter()->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    // The tap lands on the button inside the cell and not on the row, so this covers the button's
    // own path to the choice.
    driver.tap(cell->checkButton());
    EXPECT_EQ(page->groupName(), "一班");
    EXPECT_EQ(page->contacts().size(), 2u);
}

TEST_F(ReceiverOverlaysTest, ATouchOutsideTheListClosesItAndKeepsTheFilter) {
    addTeachers(3);
    addClass(10, "一班", {1, 2});
    open();
    chooseFilterRow(1);
    filter()->toggleHisView();
    driver.settle();
    const size_t mark = driver.animations().size();
    // The list hugs the right edge and is at most 150 wide, so it never starts left of x = 225; x
    // = 20 is well outside it.
    driver.tapAt(filter()->view(), CGPoint{20, 300});
    EXPECT_TRUE(filter()->view()->isHidden());
    EXPECT_EQ(durationsSince(mark), (std::vector<double>{0.3}));
    EXPECT_EQ(page->groupName(), "一班");
    EXPECT_EQ(filter()->selectedIndex, 1);
}

TEST_F(ReceiverOverlaysTest, TheFilterButtonClosesAnOpenDropDown) {
    addTeachers(1);
    open();
    auto button = Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonSelectContact");
    driver.tap(button);
    driver.tap(button);
    // Hidden with a list height of 0 is the same closed state the drop-down has before it is first
    // opened.
    EXPECT_TRUE(filter()->view()->isHidden());
    EXPECT_EQ(filter()->table()->frame().height(), 0);
}

// ---- Pop-up of the ticked persons -----------------------------------------------------------------------------

TEST_F(ReceiverOverlaysTest, WithNobodyTickedTheButtonAlertsAndOpensNothing) {
    addTeachers(2);
    open();
    // The handler is called directly instead of through a tap, so the check for an empty selection
    // is reached whatever the footer shows.
    page->clickSelectedFooterButton();
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您还没有选择联系人");
    EXPECT_FALSE(layerInWindow());
    EXPECT_FALSE(popUp()->isShowing);
}

TEST_F(ReceiverOverlaysTest, ThreePersonsSlideUpToTheBottomBarOverADimmedLayer) {
    addTeachers(5);
    open();
    tickFirst(3);
    const size_t mark = driver.animations().size();
    openPopUp();
    EXPECT_TRUE(popUp()->isShowing);
    ASSERT_TRUE(layerInWindow());
    // The layer stops 49 points above the bottom of the screen, which leaves the bottom bar
    // uncovered and open to touches.
    EXPECT_EQ(frameInWindow(page->modalBgView()), CGRectMake(0, 0, kScreenWidth, kScreenHeight - 49));
    // Clipping keeps whatever slides inside the layer from drawing over the bottom bar.
    EXPECT_TRUE(page->modalBgView()->clipsToBounds());
    EXPECT_EQ(page->alphaView()->alpha(), 0.5);
    // Three rows of 55 make 165, so the pop-up's top is at 667 - 49 - 165 = 453.
    EXPECT_EQ(popUpFrame(), CGRectMake(0, kScreenHeight - 49 - 165, kScreenWidth, 165));
    EXPECT_EQ(popUp()->table()->frame().height(), 165);
    EXPECT_EQ(popUpNames(), (std::vector<std::string>{"老师01", "老师02", "老师03"}));
    EXPECT_EQ(page->footerDisplayLabel()->text(), "收起已选接收人");
    EXPECT_EQ(page->arrowImageView()->image()->name(), "FooterbuttonPop.png");
    EXPECT_EQ(durationsSince(mark), (std::vector<double>{0.3}));
    // The bottom bar stays usable: its button closes the pop-up again.
    driver.tap(page->selectedFooterButton());
    EXPECT_FALSE(popUp()->isShowing);
    EXPECT_FALSE(layerInWindow());
    EXPECT_EQ(page->footerDisplayLabel()->text(), "查看已选接收人");
    EXPECT_EQ(page->arrowImageView()->image()->name(), "FooterbuttonPush.png");
}

TEST_F(ReceiverOverlaysTest, ElevenOrTwelvePersonsStart64FromTheTopAndScroll) {
    addTeachers(12);
    open();
    // Eleven rows would start 13 points from the top, twelve above the screen.
    for (int count : {11, 12}) {
        tickFirst(count);
        openPopUp();
        // 113 is the 64 left free at the top plus the 49 of the bottom bar. The height is thus 554
        // and the lower edge is again 618.
        EXPECT_EQ(popUpFrame(), CGRectMake(0, 64, kScreenWidth, kScreenHeight - 113)) << count;
        EXPECT_EQ(popUp()->table()->frame().height(), kScreenHeight - 113) << count;
        // The content is 605 points for eleven rows and 660 for twelve, both more than the 554
        // shown, so the table has to scroll.
        EXPECT_EQ(popUp()->table()->contentSize().height, count * 55) << count;
        EXPECT_TRUE(popUp()->table()->isScrollEnabled());
        driver.tap(page->selectedFooterButton());
        // Closing the pop-up leaves the ticks in place, so they are cleared by hand before the
        // next round ticks from the first person again.
        for (const auto& person : persons) person->checked = false;
    }
}

TEST_F(ReceiverOverlaysTest, DeletingTheMiddleOfThreeKeepsTheOrderAndLowersThePopUpByARow) {
    addTeachers(4);
    open();
    tickFirst(3);
    openPopUp();
    const CGRect before = popUpFrame();
    driver.tap(deleteCell(1)->deleteButton());
    EXPECT_EQ(popUpNames(), (std::vector<std::string>{"老师01", "老师03"}));
    // Before the delete the pop-up is at y = 453 with height 165; afterwards it is at 508 with
    // height 110. The top moves down by one row and the bottom edge stays at 618.
    EXPECT_EQ(popUpFrame(), CGRectMake(0, before.origin.y + 55, kScreenWidth, before.height() - 55));
    EXPECT_EQ(popUp()->table()->frame().height(), 110);
    EXPECT_FALSE(persons[1]->checked);
    EXPECT_EQ(*page->selectedContacts(), (ReceiverPage::ContactList{persons[0], persons[2]}));
    EXPECT_EQ(confirmTitle(), "确定(2人)");
    // The person's row in the list behind the pop-up must lose its check picture too, not just the
    // flag in the data.
    EXPECT_FALSE(shownTicked(persons[1]));
    EXPECT_TRUE(popUp()->isShowing);
}

TEST_F(ReceiverOverlaysTest, DeletingEveryoneClosesThePopUpAndDisablesConfirm) {
    addTeachers(3);
    open();
    tickFirst(2);
    openPopUp();
    driver.tap(deleteCell(0)->deleteButton());
    // Row 0 again: after the first delete the second person has moved up into it, so the cell has
    // to be looked up afresh.
    driver.tap(deleteCell(0)->deleteButton());
    EXPECT_FALSE(popUp()->isShowing);
    EXPECT_FALSE(layerInWindow());
    EXPECT_TRUE(page->selectedFooterArea()->isHidden());
    EXPECT_EQ(confirmTitle(), "确定");
    EXPECT_FALSE(page->confirmButton()->isEnabled());
    EXPECT_FALSE(persons[0]->checked);
    EXPECT_FALSE(persons[1]->checked);
}

TEST_F(ReceiverOverlaysTest, TheSameRowTappedTwiceWhileItFadesIsDeletedOnce) {
    addTeachers(4);
    open();
    tickFirst(3);
    openPopUp();
    // The cell is kept in a variable because looking up row 0 after the first delete could return
    // the next person's cell.
    auto fading = deleteCell(0);
    fading->toggleDelete();
    fading->toggleDelete(); // the row is on its way out; its person is gone from the list
    driver.settle();
    EXPECT_EQ(popUpNames(), (std::vector<std::string>{"老师02", "老师03"}));
    EXPECT_EQ(confirmTitle(), "确定(2人)");
    // The person who moved up into row 0 must not be taken by the second call.
    EXPECT_TRUE(persons[1]->checked);
    EXPECT_TRUE(persons[2]->checked);
    EXPECT_EQ(popUp()->table()->frame().height(), 110);
}

TEST_F(ReceiverOverlaysTest, ATapOnTheDimHidesThePopUpWithoutSwallowingTheTouch) {
    addTeachers(3);
    open();
    tickFirst(2);
    openPopUp();
    const auto& recognizers = page->alphaView()->gestureRecognizers();
    ASSERT_EQ(recognizers.size(), 1u);
    // With this flag on, which is UIKit's default, the recognized tap would cancel the touch for
    // the view beneath the finger.
    EXPECT_FALSE(recognizers.front()->cancelsTouchesInView());
    const size_t mark = driver.animations().size();
    // With two rows the pop-up starts at 618 - 110 = 508, so a point 100 down falls on the dim and
    // not on the list.
    driver.tapAt(page->alphaView(), CGPoint{100, 100});
    EXPECT_FALSE(popUp()->isShowing);
    EXPECT_FALSE(layerInWindow());
    EXPECT_EQ(page->alphaView()->alpha(), 0);
    EXPECT_EQ(durationsSince(mark), (std::vector<double>{0.3}));
    EXPECT_TRUE(persons[0]->checked); // hiding deletes nobody
}

TEST_F(ReceiverOverlaysTest, ConfirmClosesAnOpenPopUp) {
    addTeachers(3);
    open(5);
    tickFirst(2);
    openPopUp();
    page->clickOK();
    driver.settle();
    EXPECT_FALSE(popUp()->isShowing);
    EXPECT_FALSE(layerInWindow());
}

TEST_F(ReceiverOverlaysTest, AnAvatarLoadOfAReusedPopUpRowIsCancelled) {
    addTeachers(3);
    // The address has no "#", so it is loaded whole, and completeLoad() below must name the same
    // string.
    persons[0]->avatarAdress = "http://a/1.jpg";
    open();
    tickFirst(2);
    openPopUp();
    auto first = deleteCell(0);
    ASSERT_TRUE(first);
    // Called by hand to fix the order: the row is emptied first and the picture arrives
    // afterwards. Without the cancel, the old person's avatar would land on a row that may already
    // show somebody else.
    first->prepareForReuse();
    ImageLoader::completeLoad("http://a/1.jpg", testsupport::redPNG(4, 4));
    driver.settle();
    EXPECT_EQ(first->avatarImageView()->image(), nullptr);
    EXPECT_EQ(first->nameLabel()->text(), "");
}

} // namespace
