// The search display over a search bar, rows whose editing style decides their
// selection mark, a label's shadow, and the console's long press, row swipe, drag and
// search.
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UISearchDisplayController.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;
using testsupport::Pixel;

namespace {
// EditingRows of names; the first row cannot be edited; batch rows take delete | insert.
struct EditingRows : UITableViewDataSource, UITableViewCommitEditing, UITableViewDelegate {
    // The position is the row number that appears in the logged calls, so "select 2" means "李老师".
    std::vector<std::string> names{"提示", "王老师", "李老师", "三年级二班"};
    std::vector<std::string> results;
    std::vector<std::string> calls;
    // Tells the results table from the list, as one object serves both. It is null until
    // SearchListScreen sets it, and until then any table counts as the list.
    std::shared_ptr<UITableView> resultsTable;
    bool batch = false;
    // Compares addresses, so it holds for that one table object only.
    bool isResults(UITableView& t) const { return resultsTable && resultsTable.get() == &t; }
    int64_t numberOfRowsInSection(UITableView& t, int64_t) override {
        return int64_t(isResults(t) ? results.size() : names.size());
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& t, const NSIndexPath& ip) override {
        auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
        // The text is read when the cell is made. Changing names or results later shows only once
        // the table asks for its cells again.
        cell->textLabel()->setText(isResults(t) ? results[size_t(ip.row)] : names[size_t(ip.row)]);
        return cell;
    }
    std::optional<bool> canEditRowAtIndexPath(UITableView&, const NSIndexPath& ip) override { return ip.row != 0; }
    std::optional<UITableViewCellEditingStyle> editingStyleForRowAtIndexPath(UITableView& t, const NSIndexPath&) override {
        // The combined style is given only while the table is editing. Outside it the row keeps
        // the delete style, the one a swipe needs.
        if (batch && t.isEditing()) return UITableViewCellEditingStyle::Delete | UITableViewCellEditingStyle::Insert;
        return UITableViewCellEditingStyle::Delete;
    }
    // Only logs the request. The name stays in the list, so row numbers do not shift after a
    // commit.
    void commitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath& ip) override {
        calls.push_back("commit " + std::to_string(ip.row));
    }
    void didSelectRowAtIndexPath(UITableView& t, const NSIndexPath& ip) override {
        // The word in front tells which table was tapped, even when the row number is the same in
        // both.
        calls.push_back(std::string(isResults(t) ? "result " : "select ") + std::to_string(ip.row));
    }
    void didDeselectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        calls.push_back("deselect " + std::to_string(ip.row));
    }
};

// One list for two delegates, so the order between the bar's text changes and the search display's
// own calls can be checked.
struct SearchWatcher : UISearchBarDelegate, UISearchDisplayDelegate {
    std::vector<std::string> calls;
    void textDidChange(UISearchBar&, const std::string& text) override { calls.push_back("text " + text); }
    void searchDisplayControllerWillBeginSearch(UISearchDisplayController&) override { calls.push_back("willBegin"); }
    void searchDisplayControllerDidBeginSearch(UISearchDisplayController&) override { calls.push_back("didBegin"); }
    void searchDisplayControllerWillEndSearch(UISearchDisplayController&) override { calls.push_back("willEnd"); }
    void searchDisplayControllerDidEndSearch(UISearchDisplayController&) override { calls.push_back("didEnd"); }
};

// A list with a search bar above it and a search display on that bar. The same EditingRows object
// feeds the list and the results and receives the taps of both.
struct SearchListScreen {
    std::shared_ptr<UIViewController> vc = UIViewController::create();
    std::shared_ptr<UITableView> table = UITableView::initWithFrame(CGRectMake(0, 44, 375, 600), UITableViewStyle::Plain);
    std::shared_ptr<UISearchBar> bar = UISearchBar::initWithFrame(CGRectMake(0, 0, 375, 44));
    std::shared_ptr<EditingRows> rows = std::make_shared<EditingRows>();
    std::shared_ptr<SearchWatcher> searching = std::make_shared<SearchWatcher>();
    std::shared_ptr<UISearchDisplayController> display;
    SearchListScreen() {
        table->setDataSource(rows);
        table->setDelegate(rows);
        vc->view()->addSubview(table);
        // The list starts at y 44, right below the bar's 44 points, so neither covers the other.
        vc->view()->addSubview(bar);
        bar->setDelegate(searching);
        display = UISearchDisplayController::initWithSearchBar(bar, vc);
        display->setDelegate(searching);
        display->setSearchResultsDataSource(rows);
        display->setSearchResultsDelegate(rows);
        // This has to follow the creation of the display, which owns the table. Without it
        // isResults() would be false for the results table, and it would show the names instead of
        // the results.
        rows->resultsTable = display->searchResultsTableView();
    }
};
} // namespace

class SearchDisplayAndRowEditingTest : public testsupport::UIFixture {
protected:
    // Runs one console line and returns what it printed. A failed command is seen as text in the
    // result, such as "error: ..." or "usage: ...", so tests search the string for it.
    std::string run(const std::string& line) {
        std::string out;
        console.execute(line, out);
        return out;
    }
    DriverConsole console;
};

// ---- Editing styles -----------------------------------------------------------------------------

TEST_F(SearchDisplayAndRowEditingTest, RowsOfTheCombinedStyleShowAMarkAndTakeTicksOthersNeither) {
    SearchListScreen s;
    s.rows->batch = true;
    show(s.vc);
    s.table->setEditing(true, true);
    // Row 0 cannot be edited, so it gets no mark even though its style is the combined one.
    EXPECT_FALSE(s.table->cellForRowAtIndexPath({0, 0})->showsSelectionMarkInternal());
    for (int64_t r = 1; r < 4; ++r) EXPECT_TRUE(s.table->cellForRowAtIndexPath({0, r})->showsSelectionMarkInternal()) << r;

    // Row 0 takes no tick and leaves no entry. The second tap on row 2 takes its tick away again,
    // which leaves row 3 alone selected.
    driver.tapRow(s.table, {0, 0});
    driver.tapRow(s.table, {0, 2});
    driver.tapRow(s.table, {0, 3});
    driver.tapRow(s.table, {0, 2});
    EXPECT_EQ(s.rows->calls, (std::vector<std::string>{"select 2", "select 3", "deselect 2"}));
    EXPECT_EQ(s.table->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{{0, 3}}));

    // Leaving the mode takes the marks and the ticks away.
    s.table->setEditing(false, true);
    EXPECT_FALSE(s.table->cellForRowAtIndexPath({0, 3})->showsSelectionMarkInternal());
    EXPECT_TRUE(s.table->indexPathsForSelectedRows().empty());
}

TEST_F(SearchDisplayAndRowEditingTest, RowsOfTheDeleteStyleShowNoMarkInEditingAndSwipeOutsideIt) {
    SearchListScreen s;
    show(s.vc);
    s.table->setEditing(true, false);
    EXPECT_FALSE(s.table->cellForRowAtIndexPath({0, 1})->showsSelectionMarkInternal());
    driver.tapRow(s.table, {0, 1});
    // With the delete style alone, a tap during editing selects nothing and reaches no delegate
    // call.
    EXPECT_TRUE(s.rows->calls.empty());
    // Editing is switched off again because the swipes below are for a table outside that mode.
    s.table->setEditing(false, false);

    EXPECT_FALSE(s.table->userSwipeToDeleteInternal({0, 0})); // cannot be edited
    driver.swipeToDelete(s.table, {0, 2});
    EXPECT_EQ(s.rows->calls, (std::vector<std::string>{"commit 2"}));
}

TEST_F(SearchDisplayAndRowEditingTest, RowsScrolledInDuringEditingGetTheirMarksToo) {
    SearchListScreen s;
    s.rows->batch = true;
    // Added before the screen is shown, so the table loads with all 24 rows and the last index is
    // 23.
    for (int i = 0; i < 20; ++i) s.rows->names.push_back("家长" + std::to_string(i));
    show(s.vc);
    s.table->setEditing(true, false);
    // Editing is already on when the last rows come into view, so their cells are made after the
    // switch and must pick up the mark by themselves.
    driver.scrollToEnd(s.table);
    const int64_t last = int64_t(s.rows->names.size()) - 1;
    // The table can have no cell for a row that is not on screen, so this stops the test before
    // the pointer is used.
    ASSERT_TRUE(s.table->cellForRowAtIndexPath({0, last}));
    EXPECT_TRUE(s.table->cellForRowAtIndexPath({0, last})->showsSelectionMarkInternal());
}

// ---- Search display -------------------------------------------------------------------------------

TEST_F(SearchDisplayAndRowEditingTest, EditingTheBarStartsTheSearchAndTextBringsTheResultsTable) {
    SearchListScreen s;
    show(s.vc);
    // The results are ready before the typing, because the table reads them when the text brings
    // it up.
    s.rows->results = {"王老师"};
    driver.tap(s.bar->textField());
    EXPECT_TRUE(s.display->isActive());
    EXPECT_TRUE(s.bar->showsCancelButton());
    // Beginning to edit makes the search active, but the table waits for text.
    EXPECT_FALSE(s.display->isShowingResultsInternal()); // nothing typed yet
    driver.type(s.bar->textField(), "王");
    ASSERT_TRUE(s.display->isShowingResultsInternal());
    // The table starts below the 44-point bar and reaches the bottom of the 667-point screen.
    EXPECT_EQ(s.display->searchResultsTableView()->frame(), CGRectMake(0, 44, 375, 667 - 44));
    EXPECT_NE(driver.snapshot().find("label \"王老师\""), std::string::npos) << driver.snapshot();
    // The bar's own delegate still hears of the text while a search display works on the same bar,
    // and it does so after the search has begun.
    EXPECT_EQ(s.searching->calls, (std::vector<std::string>{"willBegin", "didBegin", "text 王"}));

    // A tap on a result goes to the results delegate.
    driver.tapRow(s.display->searchResultsTableView(), {0, 0});
    EXPECT_EQ(s.rows->calls, (std::vector<std::string>{"result 0"}));

    // Emptying the text takes the table away.
    driver.clear(s.bar->textField());
    EXPECT_FALSE(s.display->isShowingResultsInternal());
}

TEST_F(SearchDisplayAndRowEditingTest, TheCancelButtonEndsTheSearch) {
    SearchListScreen s;
    show(s.vc);
    driver.type(s.bar->textField(), "李");
    // Drops the entries from beginning and typing, so only what the cancel tap causes is compared.
    s.searching->calls.clear();
    driver.tap(s.bar->cancelButton());
    EXPECT_FALSE(s.display->isActive());
    EXPECT_FALSE(s.display->isShowingResultsInternal());
    EXPECT_FALSE(s.bar->showsCancelButton());
    // The search display empties the bar when the search ends. The list of calls below has no
    // "text" entry, so the bar's delegate is not told of this change.
    EXPECT_EQ(s.bar->text(), "");
    EXPECT_FALSE(s.bar->textField()->isFirstResponder());
    EXPECT_EQ(s.searching->calls, (std::vector<std::string>{"willEnd", "didEnd"}));
}

namespace {
// Finds its results when asked whether to reload, and answers as told.
struct ReloadAnswering : UISearchDisplayDelegate {
    // The same object that feeds the results table, so what is put into its results is what a
    // reload would show.
    std::shared_ptr<EditingRows> rows;
    bool answer = true;
    std::vector<std::string> asked;
    // The results are changed before the answer is given, so they are new even when the answer is
    // false. Only the reload depends on the answer.
    std::optional<bool> shouldReloadTableForSearchString(UISearchDisplayController&, const std::string& text) override {
        asked.push_back(text);
        rows->results = {text + "老师"};
        return answer;
    }
};
} // namespace

TEST_F(SearchDisplayAndRowEditingTest, EveryTextChangeAsksTheDelegateWhetherTheResultsReload) {
    SearchListScreen s;
    auto answering = std::make_shared<ReloadAnswering>();
    answering->rows = s.rows;
    // Replaces the display's delegate set by SearchListScreen. The bar keeps its own delegate.
    s.display->setDelegate(answering);
    show(s.vc);
    driver.type(s.bar->textField(), "王");
    EXPECT_EQ(answering->asked, (std::vector<std::string>{"王"}));
    EXPECT_NE(driver.snapshot().find("label \"王老师\""), std::string::npos) << driver.snapshot();
    // A refusal keeps the rows drawn before.
    answering->answer = false;
    // Typing adds to the text already there, so the delegate is asked about "王李", not "李".
    driver.type(s.bar->textField(), "李");
    EXPECT_EQ(answering->asked, (std::vector<std::string>{"王", "王李"}));
    EXPECT_NE(driver.snapshot().find("label \"王老师\""), std::string::npos) << driver.snapshot();
    // By now the delegate has stored "王李老师" in the results. Its absence from the snapshot shows
    // that the table did not read them again.
    EXPECT_EQ(driver.snapshot().find("label \"王李老师\""), std::string::npos) << driver.snapshot();
}

// ---- Label shadow -------------------------------------------------------------------------------------

TEST_F(SearchDisplayAndRowEditingTest, ALabelsShadowIsDrawnInItsColourAtItsOffset) {
    // Draws black text on black, so the only red in the picture can come from the shadow. Returns
    // how many red pixels there are and the smallest x and y among them; with no red, both stay at
    // 1000.
    auto ink = [](bool shadow) {
        auto screen = UIView::initWithFrame(CGRectMake(0, 0, 60, 30));
        screen->setBackgroundColor(UIColor::blackColor());
        auto label = UILabel::initWithFrame(CGRectMake(0, 0, 60, 30));
        label->setText("口口");
        label->setTextColor(UIColor::blackColor());
        if (shadow) {
            label->setShadowColor(UIColor::redColor());
            label->setShadowOffset(CGSize{2, 2});
        }
        screen->addSubview(label);
        auto picture = Renderer::view(*screen, 1);
        size_t red = 0;
        int minX = 1000, minY = 1000;
        for (int y = 0; y < picture->pixelHeight(); ++y)
            for (int x = 0; x < picture->pixelWidth(); ++x) {
                const Pixel p = testsupport::pixelAt(*picture, x, y);
                // Limits rather than exact values, because the smoothed edges of the letters mix
                // red with black.
                if (p[0] > 200 && p[1] < 60 && p[2] < 60) {
                    ++red;
                    minX = std::min(minX, x), minY = std::min(minY, y);
                }
            }
        return std::make_tuple(red, minX, minY);
    };
    // Without a shadow nothing red is drawn, which shows that the count below comes from the
    // shadow alone.
    EXPECT_EQ(std::get<0>(ink(false)), 0u);
    const auto [red, x, y] = ink(true);
    EXPECT_GT(red, 20u);
    // Black text over a red copy moved right and down: the red shows first at the right and the bottom.
    auto plain = UIView::initWithFrame(CGRectMake(0, 0, 60, 30));
    plain->setBackgroundColor(UIColor::blackColor());
    auto label = UILabel::initWithFrame(CGRectMake(0, 0, 60, 30));
    label->setText("口口");
    // The same text in the same frame, now red and without a shadow, gives the place from which
    // the shadow's offset is measured.
    label->setTextColor(UIColor::redColor());
    plain->addSubview(label);
    auto picture = Renderer::view(*plain, 1);
    int textX = 1000, textY = 1000;
    for (int yy = 0; yy < picture->pixelHeight(); ++yy)
        for (int xx = 0; xx < picture->pixelWidth(); ++xx) {
            const Pixel p = testsupport::pixelAt(*picture, xx, yy);
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) textX = std::min(textX, xx), textY = std::min(textY, yy);
        }
    // The first red column should lie 2 pixels right of the text's own. One pixel either way is
    // accepted, since the black text is drawn over parts of the shadow.
    EXPECT_NEAR(x, textX + 2, 1);
    EXPECT_NEAR(y, textY + 2, 1);
}

// ---- Console ------------------------------------------------------------------------------------------

TEST_F(SearchDisplayAndRowEditingTest, LongPressHoldsAFingerOnTheViewShowingTheText) {
    SearchListScreen s;
    int pressed = 0;
    auto label = UILabel::initWithFrame(CGRectMake(20, 300, 100, 30));
    label->setText("长按我");
    label->setUserInteractionEnabled(true);
    label->addGestureRecognizer(UILongPressGestureRecognizer::initWithTarget([&](UIGestureRecognizer& g) {
        // The handler can run for later states of the same press too, so only the beginning is
        // counted.
        if (g.state() == UIGestureRecognizerState::Began) ++pressed;
    }));
    s.vc->view()->addSubview(label);
    show(s.vc);
    run("longpress 长按我");
    EXPECT_EQ(pressed, 1);
    // A text that no view shows is reported in the output, not thrown at the test.
    EXPECT_NE(run("longpress 没有的").find("error: nothing on screen shows"), std::string::npos);
}

TEST_F(SearchDisplayAndRowEditingTest, SwipeRowOpensTheDeleteButtonOfTheRowShowingTheText) {
    SearchListScreen s;
    show(s.vc);
    const std::string out = run("swipe row 李老师");
    // "李老师" is row 2 of the names, so the console found the row by the text it shows.
    EXPECT_EQ(s.table->swipedRowInternal(), (std::optional<NSIndexPath>{NSIndexPath{0, 2}}));
    EXPECT_TRUE(s.rows->calls.empty()); // open, not confirmed
    // The command's own output lists the screen after the swipe, including the open button.
    EXPECT_NE(out.find("button \"删除\""), std::string::npos) << out;
    // "0.0" is section and row. The row is found by its text but refused because
    // canEditRowAtIndexPath says no to row 0.
    EXPECT_NE(run("swipe row 提示").find("error: the row 0.0 cannot be swiped open to a delete button"), std::string::npos);
    EXPECT_NE(run("swipe row").find("usage: swipe row <text>"), std::string::npos);
    // "swipe left" keeps its meaning.
    EXPECT_NE(run("swipe left").find("nothing on screen scrolls sideways"), std::string::npos);
}

namespace {
// One row "王老师"; whether it can be edited is answered as set (nullopt: not answered).
struct OneNameRow : UITableViewDataSource {
    // Handed straight to the table as its answer, so nullopt stands for a data source that leaves
    // the question open.
    std::optional<bool> editable;
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 1; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
        cell->textLabel()->setText("王老师");
        return cell;
    }
    std::optional<bool> canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return editable; }
};
// The same row from a data source that commits what is deleted.
struct OneDeletableNameRow : OneNameRow, UITableViewCommitEditing {
    int commits = 0;
    void commitEditingStyle(UITableView&, UITableViewCellEditingStyle style, const NSIndexPath&) override {
        if (style == UITableViewCellEditingStyle::Delete) ++commits;
    }
};
} // namespace

// A phone offers a row's swipe to delete only on a table whose data source commits
// deletions, and there only where the row can be edited (every row, unless it answers).
// Elsewhere `swipe row` opens nothing and says so.
TEST_F(SearchDisplayAndRowEditingTest, ARowSwipesOpenOnlyWhereItsDataSourceCommitsDeletionsAndItCanBeEdited) {
    struct Case {
        const char* name;
        bool commits;
        std::optional<bool> editable;
        bool opens;
    };
    // The rows opens where commits is true and editable is not false. An unanswered question
    // counts as yes, but a yes does not help a source that cannot commit.
    const Case cases[] = {
        {"commits, not answered", true, std::nullopt, true},
        {"commits, editable", true, true, true},
        {"commits, not editable", true, false, false},
        {"deletes nothing, not answered", false, std::nullopt, false},
        {"deletes nothing, editable", false, true, false},
        {"deletes nothing, not editable", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vc = UIViewController::create();
        auto table = UITableView::initWithFrame(CGRectMake(0, 64, 375, 300), UITableViewStyle::Plain);
        // Both sources are made for each case though only one is attached, so deleting->commits
        // can be read at the end either way and must stay 0 where nothing opens.
        auto deleting = std::make_shared<OneDeletableNameRow>();
        auto plain = std::make_shared<OneNameRow>();
        // The field editable belongs to the shared base, so one reference sets it on whichever
        // source the case uses.
        OneNameRow& rows = c.commits ? static_cast<OneNameRow&>(*deleting) : *plain;
        rows.editable = c.editable;
        if (c.commits) table->setDataSource(deleting);
        else table->setDataSource(plain);
        vc->view()->addSubview(table);
        show(vc);
        const std::string out = run("swipe row 王老师");
        if (c.opens) {
            EXPECT_EQ(out.find("error: "), std::string::npos) << out;
            EXPECT_EQ(table->swipedRowInternal(), (std::optional<NSIndexPath>{NSIndexPath{0, 0}}));
            EXPECT_NE(driver.snapshot().find("button \"删除\""), std::string::npos) << driver.snapshot();
            // The swipe only uncovers the button; the data source is asked to delete when the
            // button is tapped.
            run("tap 删除");
            EXPECT_EQ(deleting->commits, 1);
        } else {
            EXPECT_FALSE(table->swipedRowInternal().has_value());
            EXPECT_EQ(driver.snapshot().find("删除"), std::string::npos) << driver.snapshot();
            // The message tells the two reasons apart. A list that commits nothing is named first,
            // so the last case gets that message although its row is not editable either.
            EXPECT_NE(out.find(c.commits ? "error: the row 0.0 cannot be swiped open to a delete button"
                                         : "error: the row 0.0 cannot be swiped open: its list deletes no rows"),
                      std::string::npos)
                << out;
            EXPECT_EQ(deleting->commits, 0);
        }
    }
}

TEST_F(SearchDisplayAndRowEditingTest, DragMovesAFingerFromTheScreensCentre) {
    auto vc = UIViewController::create();
    std::vector<CGPoint> seen;
    auto pan = UIPanGestureRecognizer::initWithTarget([&](UIGestureRecognizer& g) {
        // Without a view the location is in the coordinates of the whole screen, as the values
        // below show.
        seen.push_back(g.locationInView(nullptr));
    });
    vc->view()->addGestureRecognizer(pan);
    show(vc);
    run("drag 0 60");
    ASSERT_FALSE(seen.empty());
    // The middle of a 375 by 667 screen; a drag of 0 and 60 then ends at 333.5 + 60 = 393.5.
    EXPECT_EQ(seen.front(), (CGPoint{187.5, 333.5}));
    EXPECT_EQ(seen.back(), (CGPoint{187.5, 393.5}));
    EXPECT_NE(run("drag 0").find("usage: drag <dx> <dy>"), std::string::npos);
    EXPECT_NE(run("drag x 1").find("usage: drag <dx> <dy>"), std::string::npos);
}

// Given a text, the finger starts on the view showing it: a text view away from the
// screen's centre scrolls its own text, found by words it holds.
TEST_F(SearchDisplayAndRowEditingTest, DragFromAViewShowingATextScrollsThatView) {
    auto vc = UIViewController::create();
    auto body = UITextView::initWithFrame(CGRectMake(10, 80, 300, 60));
    body->setEditable(false);
    // The first line is the text the console looks for. The 20 lines after it make the content
    // taller than the 60-point view, so it has something to scroll.
    std::string text = "周五春游";
    for (int i = 0; i < 20; ++i) text += "\n第" + std::to_string(i) + "行";
    body->setText(text);
    vc->view()->addSubview(body);
    show(vc);
    run("drag 0 -100");
    // The view covers y 80 to 140, while the drag starts at 333.5.
    EXPECT_EQ(body->contentOffset().y, 0); // the centre is not on it
    // The finger moves 100 points, more than the view's height of 60, and so leaves the view, yet
    // the view keeps following it.
    run("drag 0 -100 周五春游");
    EXPECT_EQ(body->contentOffset().y, 100);
    run("drag 0 -1000 周五春游");
    // Far more than the text is long, so the offset stops where the last line meets the bottom:
    // the content's height less the view's 60.
    EXPECT_EQ(body->contentOffset().y, body->contentSize().height - 60);
    EXPECT_NE(run("drag 0 -10 秋游").find("error: nothing on screen shows \"秋游\""), std::string::npos);
}

TEST_F(SearchDisplayAndRowEditingTest, SearchTypesIntoTheSearchBarOnScreenReplacingItsText) {
    SearchListScreen s;
    show(s.vc);
    s.rows->results = {"王老师"};
    run("search 王老");
    EXPECT_EQ(s.bar->text(), "王老");
    EXPECT_TRUE(s.display->isActive());
    run("search 李");
    // The command puts its text in place of the old one, whereas the driver's type() would have
    // added to it and given "王老李".
    EXPECT_EQ(s.bar->text(), "李");
    // Only the last entry is compared, so the test does not depend on what is reported while the
    // old text is being replaced.
    EXPECT_EQ(s.searching->calls.back(), "text 李");
    // A hidden bar does not count as being on screen, so the command has nothing to type into.
    s.bar->setHidden(true);
    EXPECT_NE(run("search 王").find("error: no search bar is on screen"), std::string::npos);
}

TEST_F(SearchDisplayAndRowEditingTest, TapGoesToTheResultShowingTheTextNotToTheRowItCovers) {
    SearchListScreen s;
    show(s.vc);
    s.rows->results = {"李老师", "王老师"};
    run("search 老师");
    ASSERT_TRUE(s.display->isShowingResultsInternal());
    // 王老师 is both a row of the list under the results and a result in front of it.
    const std::string out = run("tap 王老师");
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    // "王老师" is row 1 in the names and in the results alike, so the word "result" is what proves
    // that the front table took the tap.
    EXPECT_EQ(s.rows->calls, (std::vector<std::string>{"result 1"}));

    // Where no view showing the text can be reached, the error names the first one.
    s.rows->results = {"李老师"};
    run("search 李");
    EXPECT_NE(run("tap 三年级二班").find("error: can't tap label \"三年级二班\": it is covered by"), std::string::npos);
    // Unchanged from before: the refused tap reached neither table.
    EXPECT_EQ(s.rows->calls, (std::vector<std::string>{"result 1"}));
}
