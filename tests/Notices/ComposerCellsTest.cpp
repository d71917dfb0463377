// The composer's rows, made once and kept: their fixed texts, heights and bottom
// hairlines, the send-time row's date as a value, and the picture grid's tiles, add
// tile, prompt and height for each count, with the indices its taps report.
#include "support/UIFixture.h"

#include "Notices/MISSendNotificationAddVoiceCell.h"
#include "Notices/MISSendNotificationContentCell.h"
#include "Notices/MISSendNotificationGirdImageCell.h"
#include "Notices/MISSendNotificationSendToTimeDescCell.h"
#include "Notices/MISSendNotificationSenderCell.h"
#include "Notices/MISSendNotificationTitleCell.h"
#include "Notices/MISSendNotificationTitleSwitchCell.h"

#include "Core/Utils.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIViewController.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// The row's full-width line along its bottom edge, if it has one.
std::shared_ptr<UIView> bottomLine(const MISNoticeBaseCell& cell) {
    // Looks at direct subviews only and returns the first match. The height test tells the line
    // from a background view, which could also start at 0, span the row and end at its bottom
    // edge.
    for (const auto& v : cell.subviews())
        if (v->frame().minX() == 0 && v->frame().width() == cell.bounds().width() &&
            v->frame().maxY() == cell.bounds().height() && v->frame().height() < 1)
            return v;
    // The callers assert on the result before reading its frame, so a row without a line fails its
    // test instead of crashing it.
    return nullptr;
}

// One composer row with what it must look like straight after it is made, before any text or date
// is given to it.
struct RowCase {
    const char* name;
    // A factory and not a cell: the table below is built before main runs, while the row has to be
    // built inside the test, against the screen that the fixture or the test has set up.
    std::function<std::shared_ptr<MISNoticeBaseCell>()> make;
    double height;
    UITableViewCellSelectionStyle selection;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// The rows that hold a text field, a text view or a switch take no highlight; the other three use
// the default one. The names become parts of test names, so they must be unique and contain only
// letters, digits or underscores.
const RowCase kRowCases[] = {
    {"Receiver", [] { return MISSendNotificationSenderCell::create(); }, 44, UITableViewCellSelectionStyle::Default},
    {"Title", [] { return MISSendNotificationTitleCell::create(); }, 44, UITableViewCellSelectionStyle::None},
    {"Body", [] { return MISSendNotificationContentCell::create(); }, 150, UITableViewCellSelectionStyle::None},
    {"Switch", [] { return MISSendNotificationTitleSwitchCell::create(); }, 44, UITableViewCellSelectionStyle::None},
    {"SendTime", [] { return MISSendNotificationSendToTimeDescCell::create(); }, 44,
     UITableViewCellSelectionStyle::Default},
    {"AddVoice", [] { return MISSendNotificationAddVoiceCell::create(); }, 44, UITableViewCellSelectionStyle::Default},
};

} // namespace

class ComposerRowTest : public testsupport::UIFixture, public ::testing::WithParamInterface<RowCase> {};

// Runs once per row of the table. Nothing is laid out or shown first, so height, bounds and
// hairline must all be in place when create() returns.
TEST_P(ComposerRowTest, TheRowHasItsHeightHighlightAndOneDevicePixelOfGreyAtItsFoot) {
    auto cell = GetParam().make();
    EXPECT_EQ(cell->height(), GetParam().height);
    EXPECT_EQ(cell->bounds().height(), GetParam().height);
    EXPECT_EQ(cell->selectionStyle(), GetParam().selection);
    auto line = bottomLine(*cell);
    ASSERT_TRUE(line);
    // One device pixel is 1 / scale points, here 1 / 2 = 0.5.
    EXPECT_EQ(line->frame().height(), 0.5);
    EXPECT_EQ(line->frame().width(), 375);
    EXPECT_EQ(line->backgroundColor(), UIColor::rgb(237, 237, 237));
    EXPECT_EQ(cell->reuseIdentifier(), "");
}

TEST_P(ComposerRowTest, OnAThreeTimesScreenTheHairlineIsAThirdOfAPoint) {
    // Set before the row is made, because the hairline may take its thickness from the scale while
    // the row is being built.
    UIScreen::mainScreen()->setScale(3);
    auto cell = GetParam().make();
    auto line = bottomLine(*cell);
    ASSERT_TRUE(line);
    // A third has no exact binary value, so this comparison allows a few units of rounding where
    // the half point above is compared exactly.
    EXPECT_DOUBLE_EQ(line->frame().height(), 1.0 / 3);
    // The half point expected in the other test holds only at a scale of 2, so the shared screen
    // gets that value back.
    UIScreen::mainScreen()->setScale(2);
}

INSTANTIATE_TEST_SUITE_P(Rows, ComposerRowTest, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ComposerCellsTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Held loads stay pending: the tiles keep their placeholder and the requested addresses
        // can be read from pendingURLs().
        ImageLoader::setHoldsLoads(true);
    }
    // Puts the cell on a screen so the driver can reach it.
    void showCell(const std::shared_ptr<MISNoticeBaseCell>& cell) {
        auto vc = UIViewController::create();
        // Only the origin is set. The size stays the one the cell gave itself, since the grid's
        // height depends on its pictures.
        cell->setFrame(CGRect{{0, 0}, cell->bounds().size});
        vc->view()->addSubview(cell);
        show(vc);
    }
};

TEST_F(ComposerCellsTest, TheRowsShowTheirFixedTexts) {
    auto sender = MISSendNotificationSenderCell::create();
    EXPECT_EQ(sender->senderMarkLabel()->text(), "发送给:");
    EXPECT_EQ(sender->senderLabel()->textColor(), UIColor::rgb(58, 193, 54));
    EXPECT_EQ(sender->senderLabel()->numberOfLines(), 1);
    EXPECT_EQ(sender->senderCountLabel()->textAlignment(), NSTextAlignment::Right);
    EXPECT_EQ(sender->senderCountLabel()->font().pointSize(), 12);
    EXPECT_EQ(sender->nextImageView()->image()->name(), "MISNotification.bundle/MISSendNotifiSelectNext");

    auto title = MISSendNotificationTitleCell::create();
    EXPECT_EQ(title->titleLabel()->text(), "标题:");
    EXPECT_EQ(title->titleTextField()->placeholder(), "标题不多于10个字(选填)");

    auto toggle = MISSendNotificationTitleSwitchCell::create();
    EXPECT_EQ(toggle->titleLabel()->text(), "");
    EXPECT_EQ(toggle->rightSwitch()->onTintColor(), UIColor::rgb(58, 193, 54));
    // The switch ends 15 points in from the right edge of the 375-point row, at 360.
    EXPECT_EQ(toggle->rightSwitch()->frame().maxX(), 375 - 15);

    auto voice = MISSendNotificationAddVoiceCell::create();
    EXPECT_EQ(voice->addVoiceLabel()->text(), "添加语音");
    EXPECT_EQ(voice->addVoiceImageView()->image()->name(), "MISNotificationVoice.bundle/MISNoticeAddVoiceIcon");

    auto time = MISSendNotificationSendToTimeDescCell::create();
    EXPECT_EQ(time->titleLabel()->text(), "发送时间:");
    EXPECT_EQ(time->timeLabel()->text(), "");
    EXPECT_EQ(time->timeLabel()->textColor(), UIColor::grayColor());
}

// Hint and counter have to be filled in by create() itself, as no edit takes place that could
// trigger an update.
TEST_F(ComposerCellsTest, ABodyRowMadeEmptyShowsTheHintAndAZeroCount) {
    auto body = MISSendNotificationContentCell::create();
    EXPECT_EQ(body->contentTextView()->text(), "");
    EXPECT_EQ(body->remarkLabel()->text(), "还可以输入200字");
    EXPECT_EQ(body->coutLabel()->text(), "0/200");
    EXPECT_EQ(body->contentTextView()->font().pointSize(), 14);
    EXPECT_EQ(body->contentTextView()->backgroundColor(), UIColor::clearColor());
    EXPECT_TRUE(body->contentTextView()->showsVerticalScrollIndicator());
    // The hint lies over the text view's top left, six tenths of its width.
    const CGRect text = body->contentTextView()->frame(), hint = body->remarkLabel()->frame();
    EXPECT_EQ(hint.minX(), text.minX() + 5);
    EXPECT_EQ(hint.minY(), text.minY() + 5);
    EXPECT_DOUBLE_EQ(hint.width(), text.width() * 0.6);
    // The counter ends 5 points above the foot of the 150-point row.
    EXPECT_EQ(body->coutLabel()->frame().maxY(), 145);
}

TEST_F(ComposerCellsTest, TheSendTimeRowShowsItsDateAndAnEqualDateChangesNothing) {
    auto row = MISSendNotificationSendToTimeDescCell::create();
    const platform::Date when{1700000000.0};
    row->setDate(when);
    EXPECT_EQ(row->date(), when);
    // 1700000000 seconds after the epoch is 22:13:20 UTC on 14 November, so the expected text is
    // that moment at UTC+8. It depends on the time zone the row formats with.
    EXPECT_EQ(row->timeLabel()->text(), "2023/11/15 06:13:20");
    // The label is left alone for a date equal to the one held.
    row->timeLabel()->setText("untouched");
    // A separate object with the same value, so the comparison must be by value. Had the row
    // formatted it again, the marker text would be gone.
    row->setDate(platform::Date{1700000000.0});
    EXPECT_EQ(row->timeLabel()->text(), "untouched");
    // 3600 seconds more moves the text on by one hour and shows that the skipped update did not
    // stop later ones.
    row->setDate(platform::Date{1700003600.0});
    EXPECT_EQ(row->timeLabel()->text(), "2023/11/15 07:13:20");
}

namespace {

// The same count gives the same addresses in the same order, so the tests call this again for the
// expected list instead of keeping a copy.
std::vector<std::string> pictureURLs(size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back("http://pics.example/t" + std::to_string(i) + ".png");
    return out;
}

// One state of the grid: how many pictures it is given, whether it belongs to a forward, and the
// layout that must follow.
struct GridCase {
    const char* name;
    size_t pictures;
    bool forward;
    // A double, so that the height formula in the test needs no conversion.
    double rows;
    // Where the add tile stands (its slot), or none.
    std::optional<size_t> addSlot;
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

// The row counts follow pictures / 4 + 1 in whole numbers, held at 3: 3 gives 1, 4 gives 2, 8
// gives 3, and 12 would give 4 but stays at 3. Where there is an add tile it takes the slot after
// the last picture. The forward of four has none, yet keeps its second row.
const GridCase kGridCases[] = {
    {"Empty", 0, false, 1, 0},      {"Three", 3, false, 1, 3},    {"Four", 4, false, 2, 4},
    {"Eight", 8, false, 3, 8},      {"Nine", 9, false, 3, std::nullopt},
    {"Twelve", 12, false, 3, std::nullopt},
    {"ForwardFour", 4, true, 2, std::nullopt},
};

} // namespace

class PictureGridTest : public ComposerCellsTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(PictureGridTest, TheGridHoldsItsTilesAddTileAndHeight) {
    const GridCase& c = GetParam();
    // Four tiles and five gaps of 5 points fill the 375-point width: (375 - 25) / 4 = 87.5.
    const double side = 87.5;
    auto grid = MISSendNotificationGirdImageCell::create();
    EXPECT_EQ(MISSendNotificationGirdImageCell::tileSide(), side);
    // The flag must come before the list, because the tiles are built when the thumbnails are set
    // and a later change of the flag does not rebuild them.
    grid->setIsForword(c.forward);
    grid->setThumbImageURLs(pictureURLs(c.pictures));
    // A gap lies above, between and below the rows: one row is 97.5 high, two are 190 and three
    // are 282.5.
    EXPECT_EQ(grid->height(), c.rows * side + (c.rows + 1) * 5);
    EXPECT_EQ(grid->heightForGirdImageView(), grid->height());

    std::vector<std::shared_ptr<UIImageView>> tiles;
    std::vector<std::shared_ptr<UIButton>> deletes;
    std::shared_ptr<UIButton> add;
    // Sorts the children by type. Only the add button carries a background image; a delete button
    // has a plain one. Subview order is kept, so entry i of both lists should belong to picture i.
    for (const auto& v : grid->contentView()->subviews()) {
        if (auto tile = std::dynamic_pointer_cast<UIImageView>(v)) tiles.push_back(tile);
        if (auto b = std::dynamic_pointer_cast<UIButton>(v)) {
            if (b->currentBackgroundImage()) add = b;
            else deletes.push_back(b);
        }
    }
    // Stops the test on a wrong count, since the loop below indexes both lists up to the number of
    // pictures.
    ASSERT_EQ(tiles.size(), c.pictures);
    ASSERT_EQ(deletes.size(), c.pictures);
    for (size_t i = 0; i < c.pictures; ++i) {
        // Column is i % 4 and row is i / 4, each step being 92.5 points. Picture 5 is in column 1
        // of row 1, at (97.5, 97.5).
        const CGRect tile{{5 + double(i % 4) * (side + 5), 5 + double(i / 4) * (side + 5)}, {side, side}};
        EXPECT_EQ(tiles[i]->frame(), tile) << i;
        EXPECT_EQ(tiles[i]->image()->name(), "MISNotification.bundle/Thumb_Placeholder");
        EXPECT_EQ(tiles[i]->contentMode(), UIViewContentMode::ScaleAspectFill);
        EXPECT_TRUE(tiles[i]->clipsToBounds());
        // The 30-point button sticks out 10 points beyond the tile's top and right edges. For the
        // first tile, at (5, 5), it starts at (72.5, -5).
        EXPECT_EQ(deletes[i]->frame(), (CGRect{{tile.minX() + side - 20, tile.minY() - 10}, {30, 30}})) << i;
        // A forward still gets its delete buttons, only hidden, which is why their count above
        // does not depend on the flag.
        EXPECT_EQ(deletes[i]->isHidden(), c.forward);
        EXPECT_EQ(deletes[i]->currentImage()->name(), "MISNotification.bundle/MISNoticeImageDelBtn");
    }
    // Each thumbnail is requested once, in list order.
    EXPECT_EQ(ImageLoader::pendingURLs(), pictureURLs(c.pictures));
    if (!c.addSlot) {
        EXPECT_FALSE(add);
        // The prompt label exists even without an add tile, but is in no view.
        EXPECT_EQ(grid->promptLabel()->superview(), nullptr);
        return;
    }
    ASSERT_TRUE(add);
    const size_t slot = *c.addSlot;
    const CGRect addFrame{{5 + double(slot % 4) * (side + 5), 5 + double(slot / 4) * (side + 5)}, {side, side}};
    EXPECT_EQ(add->frame(), addFrame);
    EXPECT_EQ(add->currentBackgroundImage()->name(), "MISNotification.bundle/MISNoticeImageAddBtn");
    auto prompt = grid->promptLabel();
    EXPECT_EQ(prompt->superview(), grid->contentView());
    EXPECT_EQ(prompt->text(), "添加照片");
    // The prompt fills the slot to the right of the add tile. With three pictures that would begin
    // at 375, past the row's edge, but it shows only in the empty grid.
    EXPECT_EQ(prompt->frame(), (CGRect{{addFrame.maxX() + 5, addFrame.minY()}, {side, side}}));
    EXPECT_EQ(prompt->isHidden(), c.pictures > 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, PictureGridTest, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposerCellsTest, TheGridReportsTapsByIndexAndChangesNothingItself) {
    auto grid = MISSendNotificationGirdImageCell::create();
    std::vector<std::string> events;
    grid->deleteImageBlock = [&](int64_t i) { events.push_back("delete " + std::to_string(i)); };
    grid->viewImageBlock = [&](int64_t i) { events.push_back("view " + std::to_string(i)); };
    grid->addImageBlock = [&] { events.push_back("add"); };
    // These are only stored for the owner; the tiles come from the thumbnails set next.
    grid->setImageURLs({"http://full/0", "http://full/1", "http://full/2"});
    grid->setThumbImageURLs(pictureURLs(3));
    showCell(grid);
    const auto before = driver.snapshot();

    driver.tap(driver.all(Driver::byImage("MISNotification.bundle/MISNoticeImageDelBtn")).at(2));
    // Removing a picture is left to whoever set the block, who answers by setting a new list.
    EXPECT_EQ(driver.snapshot(), before);
    EXPECT_EQ(grid->thumbImageURLs(), pictureURLs(3));
    EXPECT_EQ(grid->imageURLs().size(), 3u);
    driver.tap(driver.all(Driver::byImage("MISNotification.bundle/Thumb_Placeholder")).at(1));
    driver.tap(Driver::byImage("MISNotification.bundle/MISNoticeImageAddBtn"));
    // Indices count from 0, so the third delete button reports 2 and the second tile reports 1.
    EXPECT_EQ(events, (std::vector<std::string>{"delete 2", "view 1", "add"}));
}

TEST_F(ComposerCellsTest, AGridWithoutBlocksTakesTapsQuietlyAndSettingTheListAgainRebuildsIt) {
    auto grid = MISSendNotificationGirdImageCell::create();
    EXPECT_TRUE(grid->thumbImageURLs().empty());
    EXPECT_TRUE(grid->imageURLs().empty());
    EXPECT_FALSE(grid->isForword());
    grid->setThumbImageURLs(pictureURLs(2));
    // The second call must replace the tiles of the first. If it appended, four placeholders would
    // be found below.
    grid->setThumbImageURLs(pictureURLs(2));
    showCell(grid);
    EXPECT_EQ(driver.all(Driver::byImage("MISNotification.bundle/Thumb_Placeholder")).size(), 2u);
    // No block is set, so these taps pass only if the grid checks for one before calling it.
    driver.tap(driver.all(Driver::byImage("MISNotification.bundle/MISNoticeImageDelBtn")).at(0));
    driver.tap(Driver::byImage("MISNotification.bundle/MISNoticeImageAddBtn"));
    // The forward flag takes effect at the next list.
    grid->setIsForword(true);
    // Setting the flag alone leaves the old tiles standing, add button included.
    EXPECT_TRUE(driver.query(Driver::byImage("MISNotification.bundle/MISNoticeImageAddBtn")));
    grid->setThumbImageURLs(pictureURLs(2));
    driver.settle();
    EXPECT_FALSE(driver.query(Driver::byImage("MISNotification.bundle/MISNoticeImageAddBtn")));
}
