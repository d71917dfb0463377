// The row of the sent records: what it shows of a sent or scheduled item, that a reused
// row shows everything of its new item, and its margins on small and tall screens.
#include "support/UIFixture.h"

#include "Core/Utils.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Notices/MISSendNotificationRecordCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {

using Cell = MISSendNotificationRecordCell;

// Only the time and the scheduled flag vary between tests; the flag is stored as a number, 1 or 0.
std::shared_ptr<MISNoticeSendedMessage> sentItem(const std::string& createtime, bool scheduled = false) {
    auto m = MISNoticeSendedMessage::create();
    m->sendMessageID = 5;
    m->receiverName = "三年级二班";
    m->content = "明天春游";
    m->createtime = createtime;
    m->isSchedule = scheduled ? 1 : 0;
    return m;
}

// Builds rows by hand, without a table, and reads back their labels, images and frames. A test
// makes a row, fills it from an item and compares; filling the same row twice stands for reuse
// while scrolling.
class SentRecordCellTest : public testsupport::UIFixture {
protected:
    // A row as the records table makes it, laid out at the screen's width.
    std::shared_ptr<Cell> row() {
        auto cell = platform::ui::create<Cell>(UITableViewCellStyle::Default, "NoticeMessageListCellIdentifier");
        // The width is read from the screen at this moment, so a test that changes the screen has
        // to do it before calling row(). Without a table to lay the row out, the layout is forced
        // here so that frames can be read.
        cell->setFrame(CGRect{{0, 0}, {UIScreen::mainScreen()->bounds().width(), Cell::heightForCell()}});
        cell->layoutIfNeeded();
        return cell;
    }
    // Gives an empty string for a view without an image, so a missing icon fails the comparison
    // instead of dereferencing null.
    static std::string imageOf(const std::shared_ptr<UIImageView>& view) {
        return view->image() ? view->image()->name() : "";
    }
};

TEST_F(SentRecordCellTest, ASentItemShowsItsShortTimeTheSentIconAndAGreenWord) {
    auto cell = row();
    cell->updateCellWithMasterMessage(*sentItem("2016-03-05 14:07:09"));
    EXPECT_EQ(cell->titleLabel()->text(), "三年级二班");
    EXPECT_EQ(cell->subTitleLabel()->text(), "明天春游");
    // The short time drops the year and its dash, leaving month, day and the full time of day.
    EXPECT_EQ(cell->timeLabel()->text(), "03-05 14:07:09");
    EXPECT_FALSE(cell->timeLabel()->isHidden());
    EXPECT_EQ(imageOf(cell->stateImageView()), "MISNotification.bundle/MISNoticeListIconSent");
    EXPECT_EQ(cell->receiptLabel()->text(), "已发送");
    EXPECT_EQ(cell->receiptLabel()->textColor(), UIColor::rgb(58, 193, 54));
    EXPECT_EQ(imageOf(cell->detailImageView()), "MISNotification.bundle/MISSendNotifiSelectNext");
    EXPECT_EQ(Cell::heightForCell(), 60);
}

TEST_F(SentRecordCellTest, ALongReceiversLineShowsItsStart) {
    // A name of 64 KB, as the server may send one: the row lays out its start.
    std::string name = "A";
    // 65536 / 3 gives 21845 characters of three bytes each, and with the one-byte A the name is
    // exactly 65536 bytes. The A also moves the characters to offsets 1, 4, 7 and so on, so a cut
    // at a multiple of three bytes would split one.
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "张";
    auto item = sentItem("2016-03-05 14:07:09");
    item->receiverName = name;
    auto cell = row();
    cell->updateCellWithMasterMessage(*item);
    // The expected text comes from the shared helper and its limit, so the test keeps up when the
    // limit changes.
    EXPECT_EQ(cell->titleLabel()->text(), Utils::shownText(name, Utils::kShownLineLength));
}

TEST_F(SentRecordCellTest, AScheduledItemWaitsInOrangeWithoutATimeAndAReusedRowShowsTheTimeAgain) {
    auto cell = row();
    cell->updateCellWithMasterMessage(*sentItem("2016-03-05 14:07:09", true));
    EXPECT_EQ(imageOf(cell->stateImageView()), "MISNotification.bundle/MISNoticeListIconWait");
    EXPECT_EQ(cell->receiptLabel()->text(), "待发送");
    EXPECT_EQ(cell->receiptLabel()->textColor(), UIColor::rgb(254, 125, 58));
    EXPECT_TRUE(cell->timeLabel()->isHidden());

    // The same row now gets a sent item. The scheduled one hid the time and changed icon, word and
    // colour, so each of these must be set again and not only in the scheduled case.
    cell->updateCellWithMasterMessage(*sentItem("2016-04-01 09:00:00"));
    EXPECT_FALSE(cell->timeLabel()->isHidden());
    EXPECT_EQ(cell->timeLabel()->text(), "04-01 09:00:00");
    EXPECT_EQ(imageOf(cell->stateImageView()), "MISNotification.bundle/MISNoticeListIconSent");
    EXPECT_EQ(cell->receiptLabel()->textColor(), UIColor::rgb(58, 193, 54));
}

TEST_F(SentRecordCellTest, ATimeThatDoesNotReadShowsNothing) {
    auto cell = row();
    // Fills the label with a readable time first, so the empty text that follows proves the old
    // time was cleared and not merely never set.
    cell->updateCellWithMasterMessage(*sentItem("2016-03-05 14:07:09"));
    for (const char* text : {"", "2016/03/05 14:07", "昨天"}) {
        cell->updateCellWithMasterMessage(*sentItem(text));
        EXPECT_EQ(cell->timeLabel()->text(), "") << text;
    }
}

// One screen size with the margin expected on it; the name becomes the suffix of the test's name.
struct MarginCase {
    const char* name;
    double width, height, margin;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MarginCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const MarginCase& c, std::ostream* os) { *os << c.name; }

class SentRecordCellMarginTest : public SentRecordCellTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(SentRecordCellMarginTest, TheMarginFollowsTheScreensHeight) {
    const auto& c = GetParam();
    // Must come before row(), which takes the row's width from the screen.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {c.width, c.height}});
    auto cell = row();
    const double m = c.margin;
    // Both images are centred in the 60-point row: (60 - 18) / 2 = 21 and (60 - 15) / 2 = 22.5.
    EXPECT_EQ(cell->stateImageView()->frame(), (CGRect{{m, 21}, {18, 18}}));
    EXPECT_EQ(cell->detailImageView()->frame(), (CGRect{{c.width - m - 7, 22.5}, {7, 15}}));
    // The right edge shared by the time and the state word, one margin left of the arrow: 320 - 8
    // - 7 - 8 = 297 on the small screen and 375 - 16 - 7 - 16 = 336 on the tall one.
    const double columnRight = c.width - m - 7 - m;
    EXPECT_EQ(cell->timeLabel()->frame().maxX(), columnRight);
    EXPECT_EQ(cell->timeLabel()->frame().width(), 100);
    EXPECT_EQ(cell->timeLabel()->frame().minY(), 17);
    EXPECT_EQ(cell->receiptLabel()->frame().maxX(), columnRight);
    EXPECT_EQ(cell->receiptLabel()->frame().width(), 50);
    // The state word starts 3 points above the bottom of the time, so the two frames overlap
    // slightly.
    EXPECT_EQ(cell->receiptLabel()->frame().minY(), cell->timeLabel()->frame().maxY() - 3);
    EXPECT_EQ(cell->titleLabel()->frame().minX(), m + 18 + m);
    EXPECT_EQ(cell->titleLabel()->frame().minY(), 12);
    // The title ends one margin before the 100-point time, at 297 - 100 - 8 = 189 or 336 - 100 -
    // 16 = 220.
    EXPECT_EQ(cell->titleLabel()->frame().maxX(), columnRight - 100 - m);
    EXPECT_EQ(cell->subTitleLabel()->frame().minY(), cell->titleLabel()->frame().maxY() + 2);
    // The half-point line ends exactly at the row's bottom, 59.5 + 0.5 = 60, and spans the full
    // width without margins.
    EXPECT_EQ(cell->lineView()->frame(), (CGRect{{0, 59.5}, {c.width, 0.5}}));
    EXPECT_EQ(cell->lineView()->backgroundColor(), UIColor::rgb(236, 237, 241));
}

// The case names serve as test name suffixes, so they may hold only letters, digits and
// underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Screens, SentRecordCellMarginTest,
                         ::testing::Values(MarginCase{"Small320x480", 320, 480, 8}, MarginCase{"Tall375x667", 375, 667, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
