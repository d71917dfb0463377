// The settings rows: their margins at the screen's width, the title's share of the row,
// one-line and wrapping content, the height of multi-line rows, rows made in another
// style, reuse, and their accessories.
#include "support/UIFixture.h"

#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/Settings/MISSettingAvatarTitleSelectCell.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"
#include "Shell/Settings/MISSettingTitleAvatarSelectCell.h"
#include "Shell/Settings/MISSettingTitleContentCell.h"
#include "Shell/Settings/MISSettingTitleContentMultiCell.h"
#include "Shell/Settings/MISSettingTitleContentMultiSelectCell.h"
#include "Shell/Settings/MISSettingTitleContentSelectCell.h"
#include "Shell/Settings/MISSettingTitleOnlyCell.h"
#include "Shell/Settings/MISSettingTitleRedNotifySelectCell.h"
#include "Shell/Settings/MISSettingTitleSelectCell.h"
#include "Shell/Settings/MISSettingTitleSwitchCell.h"

#include <functional>
#include <string>

using namespace platform::ui;

// Makes single rows without a table, places them in the test window and measures their parts after
// layout. Expected positions are worked out from the screen's width, so a test that changes the
// width has to do so before it makes its rows.
class SettingsRowsTest : public testsupport::UIFixture {
protected:
    // Screen and window change together: placed() takes the row's width from the screen, while the
    // row is shown in the window.
    void useScreenWidth(double width) {
        UIScreen::mainScreen()->setBounds({{0, 0}, {width, 667}});
        window->setFrame({{0, 0}, {width, 667}});
    }

    // The row placed in the window at the screen's width and `height`, laid out.
    template <class Row> std::shared_ptr<Row> placed(std::shared_ptr<Row> row, double height = 44) {
        // Rows share this spot and may overlap, which does no harm because parts are measured
        // against their own row. Settling lays the row out, and frames read before that would be
        // stale.
        row->setFrame({{0, 100}, {UIScreen::mainScreen()->bounds().width(), height}});
        window->addSubview(row);
        driver.settle();
        return row;
    }

    // The part's frame in the row's own coordinates, whatever views lie between them. With the row
    // at y 100, a part at window y 107 comes out at 7.
    static CGRect frameIn(const UIView& view, const UITableViewCell& row) {
        const CGRect f = Snapshot::frameInWindow(view);
        const CGRect r = Snapshot::frameInWindow(row);
        return {{f.minX() - r.minX(), f.minY() - r.minY()}, f.size};
    }
};

TEST_F(SettingsRowsTest, TheSideMarginFollowsTheScreenWidth) {
    // The margin is 0.045 of the width: 375 × 0.045 = 16.875 and 320 × 0.045 = 14.4. Two widths
    // show that it scales rather than being fixed.
    for (const auto& [width, padding] : {std::pair{375.0, 16.875}, std::pair{320.0, 14.4}}) {
        SCOPED_TRACE(width);
        useScreenWidth(width);
        auto row = placed(MISSettingTitleOnlyCell::initWithStyle(UITableViewCellStyle::Default, ""));
        row->titleLabel()->setText("清除缓存");
        driver.settle();
        const CGRect title = frameIn(*row->titleLabel(), *row);
        EXPECT_NEAR(title.minX(), padding, 0.001);
        // With nothing beside it, the title runs from margin to margin and fills the row's height.
        EXPECT_NEAR(title.maxX(), width - padding, 0.001);
        EXPECT_NEAR(title.height(), 44, 0.001);

        auto switchRow = placed(MISSettingTitleSwitchCell::initWithStyle(UITableViewCellStyle::Default, ""));
        EXPECT_NEAR(frameIn(*switchRow->aSwitch(), *switchRow).maxX(), width - padding, 0.001);
        // Both rows leave the window, so the next width starts with an empty one.
        row->removeFromSuperview();
        switchRow->removeFromSuperview();
    }
}

TEST_F(SettingsRowsTest, TheTitleTakesAThirdOfTheRowAndLongContentEndsInAnEllipsis) {
    // Far longer than the content's share of the row, so both kinds of row have to cut it.
    const std::string longText = "这是一段很长很长的内容，一行放不下，所以在末尾被截断";
    auto plain = placed(MISSettingTitleContentCell::initWithStyle(UITableViewCellStyle::Value1, ""));
    auto select = placed(MISSettingTitleContentSelectCell::initWithStyle(UITableViewCellStyle::Value1, ""));
    plain->titleLabel()->setText("手机号");
    plain->contentLabel()->setText(longText);
    select->titleLabel()->setText("名字");
    select->contentLabel()->setText(longText);
    driver.settle();

    // The disclosure indicator takes 33 points of the select row's content view.
    EXPECT_NEAR(frameIn(*plain->titleLabel(), *plain).width(), 375 * 0.33, 0.001);
    // The share is taken of what the indicator leaves: 342 × 0.33 = 112.86, against 123.75 in the
    // plain row.
    EXPECT_NEAR(frameIn(*select->titleLabel(), *select).width(), (375 - 33) * 0.33, 0.001);
    EXPECT_NEAR(frameIn(*plain->contentLabel(), *plain).maxX(), 375 - 16.875, 0.001);
    // Content in the select row ends right at the indicator, at 342, with no margin added. In the
    // plain row it ends at 358.125, one margin from the edge.
    EXPECT_NEAR(frameIn(*select->contentLabel(), *select).maxX(), 375 - 33, 0.001);
    for (const auto& label : {plain->contentLabel(), select->contentLabel()}) {
        const auto lines = label->displayedLines();
        // An assertion rather than an expectation, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].ends_with("…")) << lines[0];
        EXPECT_EQ(label->textAlignment(), NSTextAlignment::Right);
    }
}

TEST_F(SettingsRowsTest, AMultiLineRowGrowsByOneLinePerWrappedLinePlusOne) {
    // A line is 18 high, the rows keep 14.5 above and below, and 1 more for the separator.
    // The plain row's content wraps at 0.6 of the screen (225 points: 15 ideographs of 15
    // points); the select row's at 0.6 of what the disclosure indicator leaves (205.2: 13).
    auto times = [](int n) {
        // Repeats one ideograph n times. It counts characters, not bytes, so n can be divided
        // directly by the 15 or 13 that fit on a line.
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "字";
        return s;
    };
    // The content's length with the height expected of the plain row and of the select row.
    struct Case {
        int characters;
        double plain, select;
    };
    // The height is 30 + 18 × lines, and empty content still counts as one line, giving 48. The
    // cases sit at the edges: 14 characters need two lines at 13 a line but one at 15, so 66
    // against 48. With 27 it is three lines against two, 84 and 66, and 46 needs four in both,
    // 102.
    for (const Case c : {Case{0, 48, 48}, Case{1, 48, 48}, Case{13, 48, 48}, Case{14, 48, 66}, Case{15, 48, 66},
                         Case{16, 66, 66}, Case{27, 66, 84}, Case{30, 66, 84}, Case{31, 84, 84}, Case{46, 102, 102}}) {
        SCOPED_TRACE(c.characters);
        // The titles are short enough for one line, so the content decides the height.
        EXPECT_NEAR(MISSettingTitleContentMultiCell::heightForCellWithTitle("班级", times(c.characters)), c.plain,
                    0.001);
        EXPECT_NEAR(MISSettingTitleContentMultiSelectCell::heightForCellWithTitle("个性签名", times(c.characters)),
                    c.select, 0.001);
    }
}

TEST_F(SettingsRowsTest, AMultiLineRowShowsAllItsLinesInTheHeightItAsked) {
    // Thirty-one characters: three lines at 15 a line, and three at 13 as well.
    const std::string content = "第一行的文字写到这里已经超过十五个字了所以换行，第三行也在这里";
    {
        // The height comes from the class and is then given to a real row, so the test shows that
        // the calculation and the layout agree.
        const double height = MISSettingTitleContentMultiCell::heightForCellWithTitle("班级", content);
        auto row = placed(MISSettingTitleContentMultiCell::initWithStyle(UITableViewCellStyle::Default, ""), height);
        row->titleLabel()->setText("班级");
        row->contentLabel()->setText(content);
        driver.settle();
        EXPECT_EQ(row->contentLabel()->displayedLines().size(), 3u);
        // 0.6 of the screen's width, 375 × 0.6 = 225, the same width the height was worked out
        // for.
        EXPECT_NEAR(frameIn(*row->contentLabel(), *row).width(), 225, 0.001);
        EXPECT_NEAR(frameIn(*row->contentLabel(), *row).minY(), 14.5, 0.001);
        // Three lines of 18 need at least 54 points, or the last one would be cut.
        EXPECT_GE(frameIn(*row->contentLabel(), *row).height(), 3 * 18);
    }
    {
        // The select row's content is as wide as it wraps: every line is in the row.
        const double height = MISSettingTitleContentMultiSelectCell::heightForCellWithTitle("个性签名", content);
        auto row =
            placed(MISSettingTitleContentMultiSelectCell::initWithStyle(UITableViewCellStyle::Default, ""), height);
        row->titleLabel()->setText("个性签名");
        row->contentLabel()->setText(content);
        driver.settle();
        EXPECT_NEAR(frameIn(*row->contentLabel(), *row).width(), (375 - 33) * 0.6, 0.001);
        const auto lines = row->contentLabel()->displayedLines();
        EXPECT_EQ(lines.size(), 3u);
        // The displayed lines are joined again. If one were dropped or shortened with an ellipsis,
        // the result would differ from the content.
        std::string shown;
        for (const auto& line : lines)
            shown += line;
        EXPECT_EQ(shown, content);
    }
}

TEST_F(SettingsRowsTest, TheMultiLineSelectRowKeepsItsTitleOnOneLineWhereThePlainRowWrapsIt) {
    // Thirteen ideographs: more than the title's room (about 7) on a 375-point screen.
    const std::string title = "一个放不进一行里的很长标题";
    // A height of 84 has room for three lines, so a title that stays on one line does so by its
    // own setting and not for lack of space.
    auto plain = placed(MISSettingTitleContentMultiCell::initWithStyle(UITableViewCellStyle::Default, ""), 84);
    plain->titleLabel()->setText(title);
    plain->contentLabel()->setText("字");
    auto select = placed(MISSettingTitleContentMultiSelectCell::initWithStyle(UITableViewCellStyle::Default, ""), 84);
    select->titleLabel()->setText(title);
    select->contentLabel()->setText("字");
    driver.settle();
    EXPECT_GE(plain->titleLabel()->displayedLines().size(), 2u);
    // The limit is set on the label itself, and the next check confirms that the long title is
    // then shown as one line.
    EXPECT_EQ(select->titleLabel()->numberOfLines(), 1);
    EXPECT_EQ(select->titleLabel()->displayedLines().size(), 1u);
}

// Both classes replace the style they are asked for with Default, while the reuse identifier is
// passed on unchanged. The second half checks the layout of rows made in this way.
TEST_F(SettingsRowsTest, SwitchAndTextFieldRowsAreDefaultRowsWhateverStyleIsAsked) {
    for (auto style : {UITableViewCellStyle::Value1, UITableViewCellStyle::Subtitle}) {
        auto switchRow = MISSettingTitleSwitchCell::initWithStyle(style, "switch");
        auto fieldRow = MISSettingTextFieldCell::initWithStyle(style, "field");
        EXPECT_EQ(switchRow->style(), UITableViewCellStyle::Default);
        EXPECT_EQ(fieldRow->style(), UITableViewCellStyle::Default);
        // A default row has no detail label, as on the platform.
        EXPECT_EQ(switchRow->detailTextLabel(), nullptr);
        EXPECT_EQ(fieldRow->detailTextLabel(), nullptr);
        EXPECT_EQ(switchRow->reuseIdentifier(), "switch");
    }
    // Laid out alike: the switch centred at the right margin, the field 10 in and 7 down.
    auto made1 = placed(MISSettingTitleSwitchCell::initWithStyle(UITableViewCellStyle::Value1, ""));
    // Half of the 44-point row.
    EXPECT_NEAR(frameIn(*made1->aSwitch(), *made1).midY(), 22, 0.001);
    auto field = placed(MISSettingTextFieldCell::initWithStyle(UITableViewCellStyle::Value1, ""));
    // The same inset on both sides: 375 - 2 × 10 = 355 wide and 44 - 2 × 7 = 30 high.
    EXPECT_EQ(frameIn(*field->textField(), *field), (CGRect{{10, 7}, {355, 30}}));
    EXPECT_EQ(field->textField()->font().pointSize(), 14);
    EXPECT_EQ(field->textField()->clearButtonMode(), UITextFieldViewMode::WhileEditing);
}

TEST_F(SettingsRowsTest, AReusedMultiLineRowIsEmptyUntilFilledAgain) {
    auto row = MISSettingTitleContentMultiCell::initWithStyle(UITableViewCellStyle::Default, "multi");
    row->titleLabel()->setText("班级");
    row->contentLabel()->setText("一年级\n一班");
    // Called directly, as a table does before handing a row out again. A row filled only in part
    // would otherwise show the previous row's text.
    row->prepareForReuse();
    EXPECT_EQ(row->titleLabel()->text(), "");
    EXPECT_EQ(row->contentLabel()->text(), "");
}

// The 65-point picture is centred in 80 points, with 7.5 above and below. The two rows mirror each
// other: one has the picture before the indicator, the other has it ahead of the title.
TEST_F(SettingsRowsTest, PictureRowsAre80HighWithARoundedPictureCentred) {
    EXPECT_EQ(MISSettingTitleAvatarSelectCell::heightForCell(), 80);
    EXPECT_EQ(MISSettingAvatarTitleSelectCell::heightForCell(), 80);
    auto right = placed(MISSettingTitleAvatarSelectCell::initWithStyle(UITableViewCellStyle::Value1, ""), 80);
    auto left = placed(MISSettingAvatarTitleSelectCell::initWithStyle(UITableViewCellStyle::Value1, ""), 80);
    // On the right against the disclosure indicator; on the left after the margin.
    EXPECT_EQ(frameIn(*right->avatarImageView(), *right), (CGRect{{375 - 33 - 65, 7.5}, {65, 65}}));
    EXPECT_EQ(frameIn(*left->avatarImageView(), *left), (CGRect{{16.875, 7.5}, {65, 65}}));
    // Margin, picture, margin: 16.875 + 65 + 16.875 = 98.75.
    EXPECT_NEAR(frameIn(*left->titleLabel(), *left).minX(), 16.875 * 2 + 65, 0.001);
    for (const auto& picture : {right->avatarImageView(), left->avatarImageView()}) {
        EXPECT_EQ(picture->contentMode(), UIViewContentMode::ScaleAspectFill);
        EXPECT_EQ(picture->layer().cornerRadius, 5);
        // The corner radius does not cut the picture unless the view clips its content.
        EXPECT_TRUE(picture->clipsToBounds());
    }
}

TEST_F(SettingsRowsTest, TheBadgeRowHasAnIndicatorARedDotAndABadge) {
    auto row = placed(MISSettingTitleRedNotifySelectCell::initWithStyle(UITableViewCellStyle::Default, ""));
    // Set after the row is placed, so it has to settle again before the badge is measured.
    row->badgeView()->setBadgeValue(3);
    driver.settle();
    const CGRect dot = frameIn(*row->notifyRedView(), *row);
    EXPECT_NEAR(dot.width(), 20, 0.001);
    // Dot and badge share one place, their right edges at 375 - 33 - 16.875 = 325.125 and both
    // centred on the row's height.
    EXPECT_NEAR(dot.maxX(), 375 - 33 - 16.875, 0.001);
    EXPECT_NEAR(dot.midY(), 22, 0.001);
    const CGRect badge = frameIn(*row->badgeView(), *row);
    EXPECT_NEAR(badge.maxX(), 375 - 33 - 16.875, 0.001);
    EXPECT_NEAR(badge.midY(), 22, 0.001);
    // The badge draws its value as a label, so the number can be found in the snapshot's text.
    EXPECT_NE(driver.snapshot().find("label \"3\""), std::string::npos) << driver.snapshot();
}

TEST_F(SettingsRowsTest, EachRowHasItsAccessoryAndSelectionAndWhiteBackground) {
    using A = UITableViewCellAccessoryType;
    using S = UITableViewCellSelectionStyle;
    // One style is asked of all the classes, so any difference found comes from the class and not
    // from the style.
    const auto v1 = UITableViewCellStyle::Value1;
    struct Case {
        const char* name;
        // A factory, because initWithStyle belongs to the concrete class. The row comes back as
        // the common cell type that the checks use.
        std::function<std::shared_ptr<UITableViewCell>()> make;
        A accessory;
        S selection;
    };
    // Accessory and selection go together: rows with a disclosure indicator highlight when tapped,
    // and rows without one do not.
    const Case cases[] = {
        {"title only", [&] { return MISSettingTitleOnlyCell::initWithStyle(v1, ""); }, A::None, S::None},
        {"title select", [&] { return MISSettingTitleSelectCell::initWithStyle(v1, ""); }, A::DisclosureIndicator,
         S::Default},
        {"switch", [&] { return MISSettingTitleSwitchCell::initWithStyle(v1, ""); }, A::None, S::None},
        {"content", [&] { return MISSettingTitleContentCell::initWithStyle(v1, ""); }, A::None, S::None},
        {"content select", [&] { return MISSettingTitleContentSelectCell::initWithStyle(v1, ""); },
         A::DisclosureIndicator, S::Default},
        {"multi", [&] { return MISSettingTitleContentMultiCell::initWithStyle(v1, ""); }, A::None, S::None},
        {"multi select", [&] { return MISSettingTitleContentMultiSelectCell::initWithStyle(v1, ""); },
         A::DisclosureIndicator, S::Default},
        {"title avatar", [&] { return MISSettingTitleAvatarSelectCell::initWithStyle(v1, ""); }, A::DisclosureIndicator,
         S::Default},
        {"avatar title", [&] { return MISSettingAvatarTitleSelectCell::initWithStyle(v1, ""); }, A::DisclosureIndicator,
         S::Default},
        {"badge", [&] { return MISSettingTitleRedNotifySelectCell::initWithStyle(v1, ""); }, A::DisclosureIndicator,
         S::Default},
        {"text field", [&] { return MISSettingTextFieldCell::initWithStyle(v1, ""); }, A::None, S::None},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since all cases share the same checks.
        SCOPED_TRACE(c.name);
        auto row = c.make();
        EXPECT_EQ(row->accessoryType(), c.accessory);
        EXPECT_EQ(row->selectionStyle(), c.selection);
        EXPECT_EQ(row->backgroundColor(), UIColor::whiteColor());
    }
}

// The row is never placed or laid out, so its fonts and colours have to be set when it is made. It
// has its content label although the Default style was asked for.
TEST_F(SettingsRowsTest, TitlesAreBoldBlackAndContentsGreyOnClear) {
    auto row = MISSettingTitleContentSelectCell::initWithStyle(UITableViewCellStyle::Default, "");
    EXPECT_TRUE(row->titleLabel()->font().isBold());
    EXPECT_EQ(row->titleLabel()->font().pointSize(), 15);
    EXPECT_EQ(row->titleLabel()->textColor(), UIColor::blackColor());
    EXPECT_EQ(row->titleLabel()->textAlignment(), NSTextAlignment::Left);
    EXPECT_EQ(row->titleLabel()->backgroundColor(), UIColor::clearColor());
    EXPECT_FALSE(row->contentLabel()->font().isBold());
    EXPECT_EQ(row->contentLabel()->textColor(), UIColor::grayColor());
    EXPECT_EQ(row->contentLabel()->backgroundColor(), UIColor::clearColor());
}
