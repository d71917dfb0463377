/*
 * Checks the shell's small controls and base classes on the UI fixture: the role selector, the
 * signature bubble, the page dots, the two table-cell bases and the model base. The control tests
 * put their control on a plain screen, act through the driver as a user would, and read back
 * state, frames or snapshots. The cell and model tests need no screen and call the classes
 * directly. Local subclasses fill in the hooks or record the callbacks. Frames are read after
 * driver.settle(), once pending layout has run.
 */
#include "support/UIFixture.h"

#include "Platform/ui/LayoutAnchor.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISModel.h"
#include "Shell/MISNoReuseTableViewCell.h"
#include "Shell/MISPageControlView.h"
#include "Shell/MISSegmentControl.h"
#include "Shell/MISSignView.h"
#include "Shell/MISTableViewCell.h"
#include "Shell/MISViewController.h"
#include "Shell/UIView+AutoLayout.h"

using namespace platform::ui;

namespace {
// Keeps the reported pages in order, so a test sees both the page and how often it was reported.
struct PageLog : MISPageControlViewDelegate {
    std::vector<int64_t> pages;
    void tapedDotImageViewWithPage(int64_t page) override { pages.push_back(page); }
};

// A row with one multi-line label 10 points inside its content view.
struct NoteCell : MISTableViewCell {
    using MISTableViewCell::MISTableViewCell;
    // The hooks in the order the base class called them while the cell was being created.
    std::vector<std::string> steps;
    std::shared_ptr<UILabel> note;
    // Has to run before placeSubViews, which constrains the label made and added here.
    void prepare() override {
        steps.push_back("prepare");
        note = AutoLayout::autoLayoutLabel();
        note->setNumberOfLines(0);
        note->setFont(UIFont::systemFontOfSize(15));
        // Fixes the wrapping width, so a measured height depends on the text and not on a table's
        // width.
        note->setPreferredMaxLayoutWidth(100);
        contentView()->addSubview(note);
    }
    void placeSubViews() override {
        steps.push_back("placeSubViews");
        // Tying all four edges makes the content height follow the label: text height plus 10
        // above and 10 below.
        makeConstraints(note, {edges(note) == edges(contentView()).inset(UIEdgeInsetsMake(10, 10, 10, 10))});
    }
    // any_cast needs the exact type: a string literal passed as the object would throw
    // std::bad_any_cast, hence the std::string(...) at the calls.
    void updateCellWithObj(const std::any& obj) override { note->setText(std::any_cast<std::string>(obj)); }
};

struct FixedCell : MISNoReuseTableViewCell {
    using MISNoReuseTableViewCell::MISNoReuseTableViewCell;
    // The returned number becomes the cell's height. The object must hold a double; an int would
    // throw.
    double layoutCellWithObj(const std::any& obj) override { return 20 + std::any_cast<double>(obj); }
};

struct FailureLog : MISModelDelegate {
    int failures = 0;
    void modelFailed(MISModel&) override { ++failures; }
};
} // namespace

class SmallControlsTest : public testsupport::UIFixture {
protected:
    // Gives a control a view inside the window, where it can be laid out and tapped.
    std::shared_ptr<MISViewController> showScreen() {
        auto screen = MISViewController::create();
        show(screen);
        return screen;
    }
};

TEST_F(SmallControlsTest, TheRoleControlStartsOnParentsAndAnswersOnlyTheUsersChanges) {
    auto screen = showScreen();
    auto roles = MISSegmentControl::create();
    EXPECT_EQ(roles->numberOfSegments(), 2u);
    EXPECT_EQ(roles->selectedSegmentIndex(), 0);
    EXPECT_EQ(roles->titleForSegmentAtIndex(roles->selectedSegmentIndex()), "家长登录");
    EXPECT_EQ(roles->tintColor(), UIColor::grayColor());
    roles->setFrame(CGRectMake(20, 100, 200, 29));
    screen->view()->addSubview(roles);
    // The snapshot marks the selected segment with square brackets.
    EXPECT_NE(driver.snapshot().find("segments (MISSegmentControl) \"[家长登录]|学生登录\""), std::string::npos);

    driver.selectSegment(roles, 1); // no block: the selection changes, nothing is called
    EXPECT_EQ(roles->selectedSegmentIndex(), 1);

    std::vector<int64_t> changes;
    roles->setSegmentBlock([&](int64_t index) { changes.push_back(index); });
    driver.selectSegment(roles, 0);
    EXPECT_EQ(changes, (std::vector<int64_t>{0}));
    roles->setSelectedSegmentIndex(1); // in code: never reported
    EXPECT_EQ(changes, (std::vector<int64_t>{0}));
    // The silent move to 1 makes this choice of 0 a real change again, so a second 0 is recorded.
    driver.selectSegment(roles, 0);
    EXPECT_EQ(changes, (std::vector<int64_t>{0, 0}));
}

TEST_F(SmallControlsTest, TheSignatureBubbleHidesWhileEmptyAndCutsAfterTwoLines) {
    auto screen = showScreen();
    auto bubble = MISSignView::autoLayoutSignView();
    EXPECT_FALSE(bubble->translatesAutoresizingMaskIntoConstraints());
    screen->view()->addSubview(bubble);
    // Only the left and top are pinned; the bubble's size has to come from its text.
    makeConstraints(bubble, {bubble->left() == screen->view()->left() + 15, bubble->top() == screen->view()->top() + 40});
    EXPECT_TRUE(bubble->isHidden());

    bubble->setText("家长会改到周五");
    driver.settle();
    // Seven characters of 12 points make the label 84 wide; 3 points on each side give the bubble
    // 90 x 21.
    EXPECT_EQ(driver.snapshot({.frames = true}),
              "window 375x667\n"
              "  screen (MISViewController) @0,0 375x667\n"
              "    view (MISSignView) @15,40 90x21\n"
              "      label \"家长会改到周五\" @18,43 84x15\n");
    bubble->setText("");
    EXPECT_TRUE(bubble->isHidden());
    EXPECT_EQ(bubble->label()->text(), "家长会改到周五"); // kept while hidden
    bubble->setText("本学期担任三年级二班班主任，负责语文和数学两门课程的教学工作");
    EXPECT_FALSE(bubble->isHidden());
    driver.settle();
    const auto lines = bubble->label()->displayedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "本学期担任三年级二班");
    // The ellipsis takes three bytes in UTF-8, so the last three bytes of the line are compared.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "…");
    // With the 3-point margins: 10 x 12 + 6 = 126 wide and 2 x 15 + 6 = 36 high.
    EXPECT_EQ(bubble->frame().size, (CGSize{126, 36})); // ten characters: a third of the screen; two lines of 15
}

TEST_F(SmallControlsTest, TheDotsAreCentredAndATapMakesItsDotThePage) {
    auto screen = showScreen();
    auto dots = MISPageControlView::initWithFrame(CGRectMake(0, 300, 100, 20));
    auto log = std::make_shared<PageLog>();
    dots->setDelegate(log);
    dots->setNumberOfPages(3);
    screen->view()->addSubview(dots);
    driver.settle();
    ASSERT_EQ(dots->pageViews().size(), 3u);
    // Three 8-point dots with 10-point gaps span 44 points, so in a width of 100 the first starts
    // at (100 - 44) / 2 = 28 and the next ones 18 further on.
    const double xs[] = {28, 46, 64};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dots->pageViews()[i]->frame(), CGRectMake(xs[i], 10, 8, 8)) << i;
        EXPECT_EQ(dots->pageViews()[i]->isHighlighted(), i == 0) << i;
        EXPECT_EQ(dots->pageViews()[i]->image()->name(), "TeacherInActiveImage");
        EXPECT_EQ(dots->pageViews()[i]->highlightedImage()->name(), "TeacherActiveImage");
    }

    driver.tap(dots->pageViews()[2]);
    EXPECT_EQ(log->pages, (std::vector<int64_t>{2}));
    EXPECT_EQ(dots->page(), 2);
    ASSERT_EQ(dots->pageViews().size(), 3u); // rebuilt at the layout that followed
    EXPECT_TRUE(dots->pageViews()[2]->isHighlighted());
    EXPECT_FALSE(dots->pageViews()[0]->isHighlighted());
    // The rebuild must take the old dots out of the view, or six would be left here.
    EXPECT_EQ(dots->subviews().size(), 3u);

    dots->setNumberOfPages(0);
    dots->setPage(0);
    driver.settle();
    EXPECT_TRUE(dots->pageViews().empty());
    EXPECT_TRUE(dots->subviews().empty());
}

TEST_F(SmallControlsTest, CellBasesPrepareThenPlaceAndMeasureWithOneLayoutCellPerClass) {
    auto cell = platform::ui::create<NoteCell>(UITableViewCellStyle::Default, std::string("x"));
    EXPECT_EQ(cell->steps, (std::vector<std::string>{"prepare", "placeSubViews"}));
    EXPECT_EQ(MISTableViewCell::reuseIdentifier<NoteCell>(), "NoteCellReuseIdentifier");
    auto layoutCell = MISTableViewCell::sharedLayoutCell<NoteCell>();
    // The same object comes back, so measuring many rows does not build a cell for each.
    EXPECT_EQ(MISTableViewCell::sharedLayoutCell<NoteCell>(), layoutCell);
    EXPECT_EQ(layoutCell->reuseIdentifier(), "");
    // 15-point text wraps at 100 points: 6 wide characters a line, 18 high, plus 10 + 10, plus 1.
    EXPECT_EQ(MISTableViewCell::heightForCellWithObj<NoteCell>(std::string("明天上午")), 18 + 20 + 1);
    // Eleven characters at six a line need two lines: 2 x 18 = 36.
    EXPECT_EQ(MISTableViewCell::heightForCellWithObj<NoteCell>(std::string("明天上午八点在操场集合")), 36 + 20 + 1);
    // The shared cell keeps the text it measured last, so its contents are leftovers between
    // calls.
    EXPECT_EQ(layoutCell->note->text(), "明天上午八点在操场集合");

    auto fixed = platform::ui::create<FixedCell>(UITableViewCellStyle::Default, std::string());
    EXPECT_EQ(fixed->height(), 0);
    // Passes the object to layoutCellWithObj and keeps the result: 20 + 3.5 = 23.5.
    fixed->updateCellWithObj(3.5);
    EXPECT_EQ(fixed->height(), 23.5);
    // Without an override the base measures nothing, so the height stays 0 after an update.
    auto plain = MISNoReuseTableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    plain->updateCellWithObj(1.0);
    EXPECT_EQ(plain->height(), 0);
}

TEST_F(SmallControlsTest, AModelTellsItsDelegateOfAFailureWhileTheDelegateLives) {
    MISModel model;
    model.notifyDelegateFaild(); // no delegate: nothing
    auto log = std::make_shared<FailureLog>();
    model.setDelegate(log);
    model.setErrorCode(-3);
    model.setErrorMsg("网络不可用");
    model.notifyDelegateFaild();
    EXPECT_EQ(log->failures, 1);
    EXPECT_EQ(model.errorCode(), -3);
    EXPECT_EQ(model.errorMsg(), "网络不可用");
    // Drops the last owning reference. The model does not keep its delegate alive, so delegate()
    // turns null and the notification below must do nothing.
    log.reset();
    EXPECT_EQ(model.delegate(), nullptr);
    model.notifyDelegateFaild();
}
