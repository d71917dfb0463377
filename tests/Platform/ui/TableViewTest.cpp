/*
 * Drives a table view as a person would, through the fixture's driver, and checks the result in
 * three ways: the calls its data source and delegate receive, the geometry it reports and the text
 * of the snapshot. Most of the tests build a ListScreen, whose Names object serves as both data
 * source and delegate and writes the callbacks into one list in order. Loading waits until the
 * screen is shown, so rows and settings are prepared before show(), and `calls` is cleared after
 * it to leave out the first load. Changes to the rows go into the data source first and are then
 * announced to the table.
 */
#include "support/UIFixture.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

namespace {
// Two sections of names; records what the table asks.
struct Names : UITableViewDataSource, UITableViewCommitEditing, UITableViewDelegate {
    std::vector<std::vector<std::string>> sections{{"王老师", "李老师"}, {"三年级一班"}};
    // One list for data source and delegate calls alike, so a test can check the order between
    // them and also that nothing else was called.
    std::vector<std::string> calls;
    // Counts cells that had to be created because none could be reused; a count that stands still
    // proves recycling.
    int made = 0;
    std::optional<int64_t> numberOfSectionsInTableView(UITableView&) override { return int64_t(sections.size()); }
    int64_t numberOfRowsInSection(UITableView&, int64_t s) override { return int64_t(sections[size_t(s)].size()); }
    std::optional<std::string> titleForHeaderInSection(UITableView&, int64_t s) override {
        return s == 0 ? "老师" : "班级";
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& t, const NSIndexPath& ip) override {
        calls.push_back("cell " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        // Yields nothing when no cell is free for reuse, as in the first load, and then a new one
        // is made under the same identifier so that it can be found here later.
        auto cell = t.dequeueReusableCellWithIdentifier("name");
        if (!cell) {
            cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "name");
            ++made;
        }
        cell->textLabel()->setText(sections[size_t(ip.section)][size_t(ip.row)]);
        // The accessory is set in both cases because a recycled cell may come from the other
        // section; without the None branch a teacher's row could keep the disclosure indicator.
        cell->setAccessoryType(ip.section == 1 ? UITableViewCellAccessoryType::DisclosureIndicator
                                               : UITableViewCellAccessoryType::None);
        return cell;
    }
    void commitEditingStyle(UITableView& t, UITableViewCellEditingStyle, const NSIndexPath& ip) override {
        calls.push_back("commit " + std::to_string(ip.row));
        // The row leaves the data before the table is told. The table compares its old count and
        // the announced changes with the data source's new count: 2 rows less 1 deleted must match
        // the 1 now returned.
        sections[size_t(ip.section)].erase(sections[size_t(ip.section)].begin() + ip.row);
        t.deleteRowsAtIndexPaths({ip}, UITableViewRowAnimation::Automatic);
    }
    // Returning the same path lets the selection go ahead. The record holds the row without its
    // section, so a tap on 1.0 reads "willSelect 0".
    std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        calls.push_back("willSelect " + std::to_string(ip.row));
        return ip;
    }
    void didSelectRowAtIndexPath(UITableView& t, const NSIndexPath& ip) override {
        calls.push_back("didSelect " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        // Deselecting at once means that a tap leaves no selected row behind; the batch editing
        // test needs a delegate that does not do this.
        t.deselectRowAtIndexPath(ip, true);
    }
    // The offset is cut to a whole number, which keeps the recorded text short and exact to
    // compare.
    void scrollViewDidScroll(UIScrollView& s) override { calls.push_back("scroll " + std::to_string(int(s.contentOffset().y))); }
    void scrollViewWillBeginDragging(UIScrollView&) override { calls.push_back("beginDrag"); }
    void scrollViewDidEndDragging(UIScrollView&, bool d) override { calls.push_back(d ? "endDrag decelerate" : "endDrag"); }
};

// A controller with a grouped table that starts at y = 64 and reaches the window's foot, 64 + 603
// = 667. The screen holds the Names object itself, so a test can change the rows and read the
// calls while the table uses it.
struct ListScreen {
    std::shared_ptr<UIViewController> vc = UIViewController::create();
    std::shared_ptr<UITableView> table = UITableView::initWithFrame(CGRectMake(0, 64, 375, 603), UITableViewStyle::Grouped);
    std::shared_ptr<Names> names = std::make_shared<Names>();
    ListScreen() {
        table->setDataSource(names);
        table->setDelegate(names);
        vc->view()->addSubview(table);
    }
};
} // namespace

class TableViewTest : public testsupport::UIFixture {};

TEST_F(TableViewTest, ATableShowsItsSectionsAndRowsInTheSnapshot) {
    ListScreen s;
    show(s.vc); // the first layout in a window loads it
    EXPECT_EQ(driver.snapshot(),
              "window 375x667\n"
              "  screen (UIViewController)\n"
              "    table\n"
              "      header 0\n"
              "        label \"老师\"\n"
              "      cell 0.0\n"
              "        label \"王老师\"\n"
              "      cell 0.1\n"
              "        label \"李老师\"\n"
              "      header 1\n"
              "        label \"班级\"\n"
              "      cell 1.0 disclosure\n"
              "        label \"三年级一班\"\n");
    // A section here is a 35-point header, 44 for a row and a 10-point footer: 133 for the first
    // and 89 for the second. Row 1.0 therefore begins at 133 + 35 = 168.
    EXPECT_EQ(s.table->contentSize().height, (35 + 88 + 10) + (35 + 44 + 10));
    EXPECT_EQ(s.table->rectForRowAtIndexPath({1, 0}), CGRectMake(0, 168, 375, 44));
}

TEST_F(TableViewTest, ReloadRecyclesCellsAndTapsSelectThroughTheDelegate) {
    ListScreen s;
    show(s.vc);
    EXPECT_EQ(s.names->made, 3);
    // Both reloads ask for the three cells again, and the count of made cells stays at 3 because
    // the old ones are handed back through the reuse queue.
    s.table->reloadData();
    s.table->reloadData();
    EXPECT_EQ(s.names->made, 3);
    s.names->calls.clear();
    driver.tapRow(s.table, {1, 0});
    EXPECT_EQ(s.names->calls, (std::vector<std::string>{"willSelect 0", "didSelect 1.0"}));
    // Empty because the delegate deselects the row inside didSelect, not because the tap failed to
    // select it.
    EXPECT_FALSE(s.table->indexPathForSelectedRow().has_value());
    // Selection from code calls nobody.
    s.names->calls.clear();
    s.table->selectRowAtIndexPath({0, 1}, false, UITableViewScrollPosition::None);
    EXPECT_TRUE(s.names->calls.empty());
    EXPECT_NE(driver.snapshot().find("cell 0.1 selected"), std::string::npos);
}

TEST_F(TableViewTest, ATouchCancellingTapRecogniserOverTheTableStopsRowSelection) {
    ListScreen s;
    int taps = 0;
    // The recogniser sits on the table's superview, so a touch on a row belongs to both. When the
    // tap is recognised the row's touch is cancelled, and not even willSelect is called.
    s.vc->view()->addGestureRecognizer(UITapGestureRecognizer::initWithTarget([&](UIGestureRecognizer&) { ++taps; }));
    show(s.vc);
    s.names->calls.clear();
    driver.tapRow(s.table, {0, 0});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(s.names->calls.empty());
}

TEST_F(TableViewTest, SwipeToDeleteCommitsAndTheUpdateKeepsTheOtherCells) {
    ListScreen s;
    show(s.vc);
    // Kept to compare by identity after the deletion: the very same cell must turn up at row 0.
    auto second = s.table->cellForRowAtIndexPath({0, 1});
    s.names->calls.clear();
    AnimationLog::clear();
    driver.swipeToDelete(s.table, {0, 0});
    // No "cell" entry follows the commit, so the update moved the remaining row without asking the
    // data source for it.
    EXPECT_EQ(s.names->calls, (std::vector<std::string>{"commit 0"}));
    EXPECT_EQ(s.table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 0}), second); // moved up, not asked again
    // The row's swiped state must end with the commit, or it would refer to a row that is gone.
    EXPECT_FALSE(s.table->swipedRowInternal().has_value());
    ASSERT_EQ(AnimationLog::entries().size(), 1u);
    EXPECT_EQ(AnimationLog::entries()[0].changes, (std::vector<std::string>{"UITableView.updates"}));
}

TEST_F(TableViewTest, AnUpdateRecordsTheRowAnimationOfEachCall) {
    ListScreen s;
    show(s.vc);
    AnimationLog::clear();
    // The data is changed before the updates are announced, so that the counts agree when
    // endUpdates compares them: 2 - 1 = 1 row in the first section.
    s.names->sections[0].erase(s.names->sections[0].begin());
    s.table->beginUpdates();
    s.table->deleteRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimation::Middle);
    s.table->reloadRowsAtIndexPaths({{1, 0}}, UITableViewRowAnimation::Fade);
    s.table->endUpdates();
    const auto entries = AnimationLog::entries();
    ASSERT_EQ(entries.size(), 1u);
    const auto& kinds = entries[0].values;
    // The two calls between begin and end make a single log entry, with one value per call in the
    // order of the calls.
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(std::any_cast<UITableViewRowAnimation>(kinds[0]), UITableViewRowAnimation::Middle);
    EXPECT_EQ(std::any_cast<UITableViewRowAnimation>(kinds[1]), UITableViewRowAnimation::Fade);
}

TEST_F(TableViewTest, AnUpdateWhoseCountsDoNotAddUpIsLoggedAndReloads) {
    ListScreen s;
    show(s.vc);
    s.names->sections[0].push_back("张老师"); // but two rows announced
    // The table had 2 rows and is told of 2 more, which makes 4, but the data source now returns
    // 3. The mismatch is logged as one error, and the reload takes the data source's count.
    s.table->insertRowsAtIndexPaths({{0, 2}, {0, 3}}, UITableViewRowAnimation::None);
    EXPECT_EQ(takeUIErrors(), 1u);
    EXPECT_EQ(s.table->numberOfRowsInSection(0), 3);
}

TEST_F(TableViewTest, PullToRefreshRunsTheDraggingCallbacksAndTheRefreshAction) {
    ListScreen s;
    auto refresh = UIRefreshControl::create();
    int pulls = 0;
    refresh->addTarget([&] { ++pulls; }, UIControlEventValueChanged);
    s.table->insertSubview(refresh, 0);
    show(s.vc);
    s.names->calls.clear();
    driver.pullToRefresh(s.table);
    EXPECT_EQ(pulls, 1);
    EXPECT_TRUE(refresh->isRefreshing());
    // The pull ends at -60 and the offset returns to 0 after the finger lifts. The three rows stay
    // in view throughout, so no cell is asked for in between.
    EXPECT_EQ(s.names->calls, (std::vector<std::string>{"beginDrag", "scroll -60", "endDrag", "scroll 0"}));
    EXPECT_NE(driver.snapshot().find("      refresh refreshing\n      header 0"), std::string::npos) << driver.snapshot();
    refresh->endRefreshing();
    // The control has a line in the snapshot while it is refreshing and drops out of it once the
    // refresh has ended.
    EXPECT_EQ(driver.snapshot().find("refresh"), std::string::npos);
}

TEST_F(TableViewTest, ScrollingRecyclesCellsAndAUserDragIsClampedToTheContent) {
    ListScreen s;
    s.names->sections = {std::vector<std::string>(40, "行")};
    s.table->setFrame(CGRectMake(0, 64, 375, 440));
    show(s.vc);
    const int first = s.names->made;
    // Below the 35-point header 405 points remain, room for 9.2 rows of 44, so about ten cells are
    // needed. The limit of 12 leaves a little slack and is still far from the 40 rows.
    EXPECT_LE(first, 12);
    s.names->calls.clear();
    driver.scrollToEnd(s.table);
    // The content is 35 + 40 × 44 + 10 = 1805 high, so the last offset is 1805 - 440 = 1365.
    EXPECT_EQ(s.table->contentOffset().y, s.table->contentSize().height - 440);
    EXPECT_EQ(s.names->made, first); // the rows that left were reused
    EXPECT_EQ(s.names->calls.front(), "beginDrag");
    EXPECT_EQ(s.names->calls.back(), "endDrag");
    // The point is the offset to reach, not a distance: 500 back from 1365 would stop at 865. A
    // target of -500 lies above the content and is held at 0.
    driver.scroll(s.table, CGPointMake(0, -500));
    EXPECT_EQ(s.table->contentOffset().y, 0);
}

TEST_F(TableViewTest, AnIndexTitleScrollsItsSectionToTheTop) {
    struct Indexed : Names {
        std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView&) override {
            return std::vector<std::string>{"L", "B"};
        }
    };
    ListScreen s;
    auto indexed = std::make_shared<Indexed>();
    // Ten rows make a section 485 high. The second can thus reach the top, since the largest
    // offset is 970 - 300 = 670, and its first row, at 520, is out of view before the jump.
    indexed->sections = {std::vector<std::string>(10, "老师"), std::vector<std::string>(10, "班级")};
    s.table->setDataSource(indexed);
    s.table->setDelegate(indexed);
    s.table->setFrame(CGRectMake(0, 64, 375, 300));
    show(s.vc);
    EXPECT_EQ(s.table->sectionIndexTitles(), (std::vector<std::string>{"L", "B"}));
    driver.tapIndex(s.table, "B");
    EXPECT_EQ(s.table->contentOffset().y, s.table->rectForSection(1).minY());
    // A cell here proves that the jump also loaded the rows it brought into view.
    EXPECT_TRUE(s.table->cellForRowAtIndexPath({1, 0}));
    EXPECT_THROW(driver.tapIndex(s.table, "Z"), DriverError);
}

// The section index stands over the rows' right end: while the table shows one, the rows'
// content and accessories keep out of its 15 points, the row itself (its background and
// separator) still runs the table's whole width.
TEST_F(TableViewTest, RowsLeaveRoomForTheSectionIndex) {
    struct Indexed : Names {
        // Switches the index off and on between reloads; returning no titles means that the table
        // shows no index.
        bool index = true;
        std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView&) override {
            if (!index) return std::nullopt;
            return std::vector<std::string>{"L", "B"};
        }
    };
    ListScreen s;
    auto indexed = std::make_shared<Indexed>();
    s.table->setDataSource(indexed);
    s.table->setDelegate(indexed);
    show(s.vc);
    auto plain = s.table->cellForRowAtIndexPath({0, 0});     // no accessory
    auto disclosed = s.table->cellForRowAtIndexPath({1, 0}); // a disclosure indicator
    ASSERT_TRUE(plain && disclosed);
    EXPECT_EQ(plain->frame().width(), 375);
    // The index takes 15 from the row's 375, leaving 360. The disclosure indicator takes another
    // 33, which gives the 327 below, and the text ends 15 before the content's edge, at 345.
    EXPECT_EQ(plain->contentView()->frame(), CGRectMake(0, 0, 360, 44));
    EXPECT_EQ(disclosed->contentView()->frame(), CGRectMake(0, 0, 327, 44));
    EXPECT_EQ(plain->textLabel()->frame().maxX(), 345);

    // Without an index the rows take the whole width again, the same cells reloaded.
    indexed->index = false;
    s.table->reloadData();
    // The new widths are read after the driver has settled, because reloadData alone need not have
    // laid the cells out yet.
    driver.settle();
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 0})->contentView()->frame(), CGRectMake(0, 0, 375, 44));
    EXPECT_EQ(s.table->cellForRowAtIndexPath({1, 0})->contentView()->frame(), CGRectMake(0, 0, 342, 44));
    // Back again, to show that a cell which has had the full width also gives the room up.
    indexed->index = true;
    s.table->reloadData();
    driver.settle();
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 0})->contentView()->frame(), CGRectMake(0, 0, 360, 44));
}

TEST_F(TableViewTest, APlainTableLaysOutItsHeaderViewFooterTitlesCustomHeadersAndCellStyles) {
    // A settings-like list: a table header, a footer note under the first section, a
    // header view of the screen's own over the second, value and subtitle rows.
    struct Settings : UITableViewDataSource, UITableViewDelegate {
        std::optional<int64_t> numberOfSectionsInTableView(UITableView&) override { return 2; }
        int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 2; }
        std::optional<std::string> titleForFooterInSection(UITableView&, int64_t s) override {
            return s == 0 ? std::optional<std::string>("开启后将收到提醒") : std::nullopt;
        }
        std::shared_ptr<UIView> viewForHeaderInSection(UITableView&, int64_t s) override {
            // No view and no title for the first section, so it gets no header and its rows begin
            // right below the table header.
            if (s != 1) return nullptr;
            auto l = UILabel::initWithFrame(CGRectMake(0, 0, 375, 30));
            l->setText("隐私");
            return l;
        }
        std::optional<double> heightForHeaderInSection(UITableView&, int64_t s) override {
            return s == 1 ? std::optional<double>(30) : std::nullopt;
        }
        std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
            auto c = UITableViewCell::initWithStyle(
                ip.row == 0 ? UITableViewCellStyle::Value1 : UITableViewCellStyle::Subtitle, "");
            c->textLabel()->setText(ip.row == 0 ? "字体" : "声音");
            c->detailTextLabel()->setText(ip.row == 0 ? "标准" : "默认");
            if (ip.row == 1) c->setAccessoryType(UITableViewCellAccessoryType::Checkmark);
            return c;
        }
    };
    auto vc = UIViewController::create();
    auto table = UITableView::initWithFrame(CGRectMake(0, 0, 375, 667), UITableViewStyle::Plain);
    auto rows = std::make_shared<Settings>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    auto top = UILabel::initWithFrame(CGRectMake(0, 0, 375, 50));
    top->setText("通知");
    table->setTableHeaderView(top);
    vc->view()->addSubview(table);
    show(vc);

    // Plain style: no header without a title, 22 for a footer title, the delegate's 30
    // for the custom header, 44 per row, the table header's own 50.
    EXPECT_EQ(table->contentSize().height, 50 + 88 + 22 + 30 + 88);
    // Frames are in window coordinates. In the value row the 21-point label is centred, 50 + (44 -
    // 21) / 2 = 61.5, and the detail text ends at 326 + 34 = 360, 15 before the edge. In the
    // subtitle row 21 + 15 = 36 points of text leave 4 above and below. The checkmark takes 33
    // points, so that text is 375 - 33 - 30 = 312 wide.
    EXPECT_EQ(driver.snapshot({.allViews = false, .frames = true}),
              "window 375x667\n"
              "  screen (UIViewController) @0,0 375x667\n"
              "    table @0,0 375x667\n"
              "      label \"通知\" @0,0 375x50\n"
              "      cell 0.0 @0,50 375x44\n"
              "        label \"字体\" @15,61.5 303x21\n"
              "        label \"标准\" @326,61.5 34x21\n"
              "      cell 0.1 checked @0,94 375x44\n"
              "        label \"声音\" @15,98 312x21\n"
              "        label \"默认\" @15,119 312x15\n"
              "      footer 0 @0,138 375x22\n"
              "        label \"开启后将收到提醒\" @15,139 345x17\n"
              "      header 1 \"隐私\" @0,160 375x30\n"
              "      cell 1.0 @0,190 375x44\n"
              "        label \"字体\" @15,201.5 303x21\n"
              "        label \"标准\" @326,201.5 34x21\n"
              "      cell 1.1 checked @0,234 375x44\n"
              "        label \"声音\" @15,238 312x21\n"
              "        label \"默认\" @15,259 312x15\n");
}

TEST_F(TableViewTest, AGroupedTablesFooterNoteWrapsAndItsFooterGrowsToHoldIt) {
    struct Notes : UITableViewDataSource {
        std::optional<int64_t> numberOfSectionsInTableView(UITableView&) override { return 3; }
        int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 1; }
        std::optional<std::string> titleForFooterInSection(UITableView&, int64_t s) override {
            if (s == 0) return "开启将不再对家长的确认信息进行声音提醒。例如：已收到、谢谢等类似的确认信息。";
            if (s == 1) return "若发现软件数据错误或莫名退出，请尝试“重置软件”。";
            return std::nullopt;
        }
        std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
            return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
        }
    };
    auto vc = UIViewController::create();
    auto table = UITableView::initWithFrame(CGRectMake(0, 0, 375, 667), UITableViewStyle::Grouped);
    auto notes = std::make_shared<Notes>();
    table->setDataSource(notes);
    vc->view()->addSubview(table);
    show(vc);

    // The note is set in the 13-point footnote font: 38 wide characters in 345 make two
    // lines of 16, with 14 above and 4 below.
    EXPECT_EQ(table->rectForFooterInSection(0).height(), 50);
    // One line needs 14 + 16 + 4 = 34, yet the footer is 35 high; the extra point goes above the
    // text, which is why the label below starts 15 down.
    EXPECT_EQ(table->rectForFooterInSection(1).height(), 35);
    // Without a note the footer is just the 10-point gap of the grouped style.
    EXPECT_EQ(table->rectForFooterInSection(2).height(), 10);
    auto label = driver.get<UILabel>(Driver::byText("开启将不再对家长的确认信息进行声音提醒。例如：已收到、谢谢等类似的确认信息。"));
    EXPECT_EQ(label->font().pointSize(), 13);
    // The footer begins below a 10-point header and one row, and the text 14 below that, at 68.
    // Its width is the table's 375 less 15 on either side.
    EXPECT_EQ(Snapshot::frameInWindow(*label), (CGRect{{15, 10 + 44 + 14}, {345, 32}}));
    EXPECT_EQ(label->displayedLines().size(), 2u);
    // 25 wide characters take 325 of the 345: one line, placed 4 above the footer's foot.
    auto reset = driver.get<UILabel>(Driver::byText("若发现软件数据错误或莫名退出，请尝试“重置软件”。"));
    EXPECT_EQ(Snapshot::frameInWindow(*reset), (CGRect{{15, 10 + 44 + 50 + 10 + 44 + 15}, {345, 16}}));
    EXPECT_EQ(reset->displayedLines().size(), 1u);
}

TEST_F(TableViewTest, MultiSelectEditingTogglesRowsThroughTheDelegate) {
    ListScreen s;
    s.table->setAllowsMultipleSelectionDuringEditing(true);
    show(s.vc);
    s.table->setEditing(true, false);
    EXPECT_NE(driver.snapshot().find("cell 0.0 editing"), std::string::npos) << driver.snapshot();

    // The delegate of the fixture deselects on select; a batch screen keeps the marks.
    struct Batch : Names {
        void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
            calls.push_back("didSelect " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        }
        void didDeselectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
            calls.push_back("didDeselect " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        }
    };
    auto batch = std::make_shared<Batch>();
    // Only the delegate is exchanged. The original Names stays the data source, so requests for
    // cells are recorded there and `batch->calls` holds just the selection callbacks.
    s.table->setDelegate(batch);
    driver.tapRow(s.table, {0, 0});
    driver.tapRow(s.table, {1, 0});
    // A second tap on a marked row takes the mark away: it calls didDeselect with no willSelect
    // before it, and row 1.0 stays selected.
    driver.tapRow(s.table, {0, 0});
    EXPECT_EQ(batch->calls,
              (std::vector<std::string>{"willSelect 0", "didSelect 0.0", "willSelect 0", "didSelect 1.0",
                                        "didDeselect 0.0"}));
    EXPECT_EQ(s.table->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{{1, 0}}));

    s.table->setEditing(false, false);
    EXPECT_EQ(driver.snapshot().find("editing"), std::string::npos) << driver.snapshot();
}
