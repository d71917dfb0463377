// The receipts page: the confirmed receivers first, a spacer only after one, then the
// others; the rows' heights, texts, colours, avatar and drawing.
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Core/Utils.h"
#include "Data/Notices/MISNoticeReceipt.h"
#include "Notices/MISSendNotificationReceiptCell.h"
#include "Notices/MISSendNotificationReceiptViewController.h"
#include "Shell/MISViewController.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableView.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace receiptspagetest {

using Page = MISSendNotificationReceiptViewController;

// Whether a receiver has confirmed is told by receiptTime alone: without confirmedAt the field is
// left as create() made it. The time is given in seconds since 1970, and an empty avatar means no
// address to load from.
std::shared_ptr<MISNoticeReceipt> receipt(const std::string& name, std::optional<double> confirmedAt = std::nullopt,
                                          const std::string& avatar = "") {
    auto r = MISNoticeReceipt::create();
    r->userName = name;
    r->authorURL = avatar;
    if (confirmedAt) r->receiptTime = platform::Date::dateWithTimeIntervalSince1970(*confirmedAt);
    return r;
}

// What a row shows: "-" for the spacer, else the name and "+" or "?" for the state.
std::string describe(const Page::Row& row) {
    // The blank flag is tested first, so the content of a spacer is not touched.
    if (row.isblank) return "-";
    return row.content->userName + (row.isreceipt ? "+" : "?");
}

// The page is opened the way the app does it, pushed on a navigation controller, and stays in
// `page` for the helpers. rows() reads the page's own list, while cellAt() and heightAt() ask the
// table, so a test can compare what the page decided with what is laid out. The three need open()
// to have been called first.
class ReceiptsPageTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // With loads held, an avatar request stays pending and the default picture stays in place,
        // so both can be checked without a network and without a race.
        ImageLoader::setHoldsLoads(true);
        auto root = MISViewController::create();
        nav = UINavigationController::initWithRootViewController(root);
        show(nav);
    }
    std::shared_ptr<Page> open(const std::vector<std::shared_ptr<MISNoticeReceipt>>& receipts) {
        page = Page::create();
        // The receipts must be set before the page is pushed: the list is made when the page
        // opens, and later changes are not taken in.
        page->setReceiptArr(receipts);
        nav->pushViewController(page, false);
        driver.settle();
        return page;
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const auto& row : page->listArr()) out.push_back(describe(row));
        return out;
    }
    std::shared_ptr<MISSendNotificationReceiptCell> cellAt(int64_t row) {
        auto cell = std::dynamic_pointer_cast<MISSendNotificationReceiptCell>(
            page->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        // The layout is forced so that the frames a test reads are final. A row without a cell, or
        // with one of another class, gives null, which the tests assert on first.
        if (cell) cell->layoutIfNeeded();
        return cell;
    }
    // The height is read from the table's layout, so it shows that the table really uses the
    // height the page gives.
    double heightAt(int64_t row) { return page->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)).height(); }

    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<Page> page;
};

struct OrderCase {
    const char* name;
    // The position stands for the receiver: the first entry becomes "a", the second "b", the third
    // "c". An empty entry is an unconfirmed receipt.
    std::vector<std::optional<double>> confirmed; // per receipt, in the server's order
    std::vector<std::string> rows;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
class ReceiptsOrderTest : public ReceiptsPageTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ReceiptsOrderTest, ConfirmedFirstThenASpacerThenTheOthers) {
    std::vector<std::shared_ptr<MISNoticeReceipt>> receipts;
    // Three names serve all the cases, so a case may hold at most three receipts; a longer one
    // would need more names here.
    const char* names[] = {"a", "b", "c"};
    for (size_t i = 0; i < GetParam().confirmed.size(); ++i) receipts.push_back(receipt(names[i], GetParam().confirmed[i]));
    open(receipts);
    EXPECT_EQ(rows(), GetParam().rows);
    // The table's count is compared as well as the page's list, because the two could drift apart
    // if the table were not reloaded.
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), static_cast<int64_t>(GetParam().rows.size()));
    // The height follows from the kind of row: 17 for the spacer and 44 for a receiver.
    for (size_t r = 0; r < GetParam().rows.size(); ++r)
        EXPECT_EQ(heightAt(static_cast<int64_t>(r)), GetParam().rows[r] == "-" ? 17 : 44) << r;
}

// Inside each group the server's order is kept. With only "b" confirmed the rows are b, spacer, a,
// c. With all confirmed the times rise from "a" to "c" and the order stays a, b, c, so the rows
// are not sorted by time. The spacer depends only on there being a confirmed row before it: it
// closes the list even when nobody follows, and is absent when nobody has confirmed.
INSTANTIATE_TEST_SUITE_P(
    Orders, ReceiptsOrderTest,
    ::testing::Values(OrderCase{"TheSecondConfirmed", {std::nullopt, 1e9, std::nullopt}, {"b+", "-", "a?", "c?"}},
                      OrderCase{"AllConfirmed", {1e9, 2e9, 3e9}, {"a+", "b+", "c+", "-"}},
                      OrderCase{"NoneConfirmed", {std::nullopt, std::nullopt}, {"a?", "b?"}},
                      OrderCase{"NoReceipts", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptsPageTest, ThePageIsTitledAndItsTableIsPlainAndClear) {
    open({});
    EXPECT_EQ(page->title(), "回执详情");
    auto table = page->table();
    EXPECT_EQ(table->style(), UITableViewStyle::Plain);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyle::None);
    EXPECT_EQ(table->backgroundColor(), UIColor::clearColor());
    EXPECT_EQ(table->frame(), (CGRect{{0, 0}, {375, 667 - 64}}));
}

TEST_F(ReceiptsPageTest, LaterChangesToTheReceiptsAreNotShown) {
    open({receipt("a", 1e9)});
    page->setReceiptArr({receipt("x"), receipt("y")});
    // Neither the new receipts nor a second initData() replaces the rows; the page goes on showing
    // what it was opened with.
    page->initData();
    EXPECT_EQ(rows(), (std::vector<std::string>{"a+", "-"}));
}

TEST_F(ReceiptsPageTest, ALongNameShowsItsStart) {
    // A name of 64 KB, as the server may send one: the row lays out its start.
    std::string name = "A";
    // Each of these characters takes three bytes in UTF-8: 65536 / 3 gives 21845 of them, 65535
    // bytes, and the leading "A" makes it 65536.
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "张";
    open({receipt(name)});
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    // The expected text comes from the same helper and limit that the app defines, so the check
    // still holds if the limit is changed.
    EXPECT_EQ(cell->nameLabel()->text(), Utils::shownText(name, Utils::kShownLineLength));
}

TEST_F(ReceiptsPageTest, AConfirmedRowShowsItsTimeAndGreenStateAtTheTop) {
    // The time is written as text and turned into seconds since 1970, the form that receipt()
    // takes; the row must turn it back into the same minute.
    const auto at = Utils::dateFromString("2016-03-05 08:09", "yyyy-MM-dd HH:mm");
    ASSERT_TRUE(at);
    open({receipt("张丽", at->timeIntervalSince1970(), "http://a/zhang.jpg")});
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyle::None);
    EXPECT_FALSE(cell->isBlank());
    EXPECT_TRUE(cell->isReceipt());
    EXPECT_EQ(cell->nameLabel()->text(), "张丽");
    EXPECT_EQ(cell->timeLabel()->text(), "2016年03月05日 08:09");
    EXPECT_EQ(cell->stateLabel()->text(), "已回执");
    EXPECT_EQ(cell->stateLabel()->textColor(), UIColor::rgb(58, 193, 54));
    // State and time share the row's height of 44: the state has the upper 22 and the time the
    // lower 22, both ending 10 before the right edge.
    EXPECT_EQ(cell->stateLabel()->frame(), (CGRect{{375 - 50, 0}, {40, 22}}));
    EXPECT_EQ(cell->timeLabel()->frame(), (CGRect{{375 - 120, 22}, {110, 22}}));
    // The superview matters because an unconfirmed row has this label too, but outside any view.
    EXPECT_EQ(cell->timeLabel()->superview(), cell->contentView());
    EXPECT_EQ(cell->headImageView()->frame(), (CGRect{{15, 7}, {29, 29}}));
    EXPECT_EQ(cell->headImageView()->layer().cornerRadius, 14);
    // The rounded corners of the layer show on the picture only when the view clips to its bounds.
    EXPECT_TRUE(cell->headImageView()->clipsToBounds());
    EXPECT_EQ(cell->nameLabel()->frame().minX(), 15 + 29 + 11);
    // The name ends at 245, which leaves 10 before the time label that starts at 375 - 120 = 255.
    // A long name wraps to a second line and does not run under the time.
    EXPECT_EQ(cell->nameLabel()->frame().maxX(), 375 - 130);
    EXPECT_EQ(cell->nameLabel()->numberOfLines(), 2);
    // The avatar loads from its address over the default head.
    EXPECT_EQ(cell->headImageView()->image()->name(), "MISSendNotifiSelectUserDefaultHead");
    const auto pending = ImageLoader::pendingURLs();
    EXPECT_NE(std::find(pending.begin(), pending.end(), "http://a/zhang.jpg"), pending.end());
}

TEST_F(ReceiptsPageTest, AnUnconfirmedRowShowsTheRedStateInTheMiddleAndNoTime) {
    open({receipt("刘强")});
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isReceipt());
    EXPECT_EQ(cell->stateLabel()->text(), "未回执");
    EXPECT_EQ(cell->stateLabel()->textColor(), UIColor::rgb(255, 88, 88));
    // With no time below it the state moves to the middle of the row: (44 - 22) / 2 = 11.
    EXPECT_EQ(cell->stateLabel()->frame(), (CGRect{{375 - 50, 11}, {40, 22}}));
    EXPECT_FALSE(cell->timeLabel()->superview());
    EXPECT_EQ(cell->timeLabel()->text(), "");
    EXPECT_EQ(cell->headImageView()->image()->name(), "MISSendNotifiSelectUserDefaultHead") << "an empty address";
    // An empty address starts no load at all, so the default head is final here and not a
    // placeholder.
    EXPECT_TRUE(ImageLoader::pendingURLs().empty());
    // The line is the last point of the row, from 43 to 44.
    EXPECT_EQ(cell->hLineView()->frame(), (CGRect{{0, 43}, {375, 1}}));
    EXPECT_EQ(cell->hLineView()->backgroundColor(), UIColor::rgb(236, 237, 241));
    // The red of the state is drawn.
    auto picture = Renderer::view(*cell, 1);
    ASSERT_TRUE(picture);
    bool red = false;
    // At scale 1 a pixel is a point, so the loops cover exactly the state label's frame: x from
    // 325 to 364 and y from 11 to 32. One pixel of the exact colour is enough, since the blended
    // edges of the glyphs do not match it.
    for (int y = 11; y < 33 && !red; ++y)
        for (int x = 375 - 50; x < 375 - 10 && !red; ++x)
            red = testsupport::pixelAt(*picture, x, y) == testsupport::Pixel{255, 88, 88, 255};
    EXPECT_TRUE(red);
}

TEST_F(ReceiptsPageTest, TheSpacerIsAGreyRowWithNothingInIt) {
    open({receipt("a", 1e9), receipt("b")});
    // Row 1 is the spacer because one receiver is confirmed: "a", spacer, "b".
    auto spacer = cellAt(1);
    ASSERT_TRUE(spacer);
    EXPECT_TRUE(spacer->isBlank());
    EXPECT_TRUE(spacer->contentView()->subviews().empty());
    auto picture = Renderer::view(*spacer, 1);
    ASSERT_TRUE(picture);
    // The spacer is 375 by 17, so these are its first pixel, its middle and its last pixel.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {187, 8}, {374, 16}})
        EXPECT_EQ(testsupport::pixelAt(*picture, x, y), (testsupport::Pixel{236, 237, 241, 255})) << x << "," << y;
    // The page is asked directly, past the table, and the cell it returns is compared with the one
    // already on screen.
    EXPECT_NE(page->cellForRowAtIndexPath(*page->table(), NSIndexPath::indexPathForRow(1, 0)), spacer)
        << "a new cell for every row";
}

TEST_F(ReceiptsPageTest, TheDatePatternIsYearMonthDayHourMinute) {
    const auto at = Utils::dateFromString("2016-03-05 08:09:59", "yyyy-MM-dd HH:mm:ss");
    // The 59 seconds are cut off and not rounded up to the next minute.
    EXPECT_EQ(Page::getDateWithDate(at), "2016年03月05日 08:09");
    EXPECT_EQ(Page::getDateWithDate(std::nullopt), "");
}

} // namespace receiptspagetest
