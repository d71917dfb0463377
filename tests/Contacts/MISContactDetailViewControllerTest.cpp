// The contact profile as a teacher uses it: the rows by kind of contact, the requests on
// load and the counts the replies bring, the buttons, the call, the more sheet with the
// alias editor and the deletion, and the avatar viewer.
#include "Contacts/ContactScreensTestSupport.h"
#include "Protocol/MISRequestWait.h"

#include "Contacts/MISContactAliasModifyController.h"
#include "Contacts/MISDeviceCall.h"
#include "Core/Utils.h"
#include "Forum/MISUserPageViewController.h"
#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Shell/Settings/MISFlowerInfoViewController.h"

#include "Platform/Bundle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableViewCell.h"

#include <functional>

namespace contactscreens {
namespace {

using platform::ui::Driver;
using platform::ui::Snapshot;

// Fixture for the profile tests. The using declarations make the base helpers public, because the
// row cases below are plain lambdas that get a ContactProfileTest& and are not members of it. The
// table helpers read through page, so a test has to assign page before it calls them.
class ContactProfileTest : public ContactScreensFixture {
public:
    using ContactScreensFixture::parent;
    using ContactScreensFixture::person;
    using ContactScreensFixture::reply;
    using ContactScreensFixture::teacher;

    // The whole table as text. Comparing this one string catches a missing, extra or reordered row
    // as well as a wrong label.
    std::string rows() const { return Snapshot::ofView(*page->table()); }
    std::shared_ptr<platform::ui::UITableViewCell> cell(int64_t section, int64_t row) const {
        return page->table()->cellForRowAtIndexPath({section, row});
    }
    // The height the table really gives the row. It can differ from the height stored in the
    // page's section items, as the short signature test shows.
    double rowHeight(int64_t section, int64_t row) const {
        return page->table()->rectForRowAtIndexPath({section, row}).height();
    }
    // The buttons of a button row, in the order laid out.
    std::vector<std::shared_ptr<platform::ui::UIButton>> buttonsOf(const std::shared_ptr<platform::ui::UITableViewCell>& c) {
        std::vector<std::shared_ptr<platform::ui::UIButton>> buttons;
        // Looks at direct subviews of the content view only. The cast drops the separator images,
        // but a hidden button is still counted, so a row without a call button gives three entries
        // here, the last one hidden.
        for (const auto& view : c->contentView()->subviews())
            if (auto b = std::dynamic_pointer_cast<platform::ui::UIButton>(view)) buttons.push_back(b);
        return buttons;
    }
    // Looks for the viewer among the children of main, not on the navigation stack. Null means
    // that none is open there.
    std::shared_ptr<MISPhotoBrowserController> browser() const {
        for (const auto& child : main->childViewControllers())
            if (auto b = std::dynamic_pointer_cast<MISPhotoBrowserController>(child)) return b;
        return nullptr;
    }
    // Titles in index order, the cancel button included. With no sheet open the list is empty, so
    // a comparison with expected titles fails instead of crashing.
    std::vector<std::string> sheetButtons() const {
        std::vector<std::string> titles;
        if (auto sheet = driver.topSheet())
            for (int64_t i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
        return titles;
    }
    // A school parent with a child, a declaration and a class.
    std::shared_ptr<MISContactParent> presetMother() {
        auto mum = parent(20001, "张丽", true, "13900000001");
        // The alias differs from the registered name 张丽, so a test can tell which of the two a
        // label or a title shows.
        mum->alias = "张小雨妈妈";
        mum->childName = "张小雨";
        mum->childBirthday = "2015-03-08";
        mum->signature = "快乐成长";
        mum->childClassInfo = {"三年级二班"};
        return mum;
    }

    // The page the helpers read. Opening a second profile pushes it above the first, so assigning
    // page again does not close the earlier one.
    std::shared_ptr<MISContactDetailViewController> page;
};

// ---- Rows by kind ---------------------------------------------------------------------------------------------------

struct RowsCase {
    // Becomes the suffix of the generated test name, so it has to be unique among the cases and
    // made of letters and digits.
    const char* name;
    // Builds the contact when the test runs. The parameter values exist before any fixture does,
    // so they can hold a recipe for the contact but not the contact itself.
    std::function<std::shared_ptr<MISContactUser>(ContactProfileTest&)> make;
    // The flower count the server answers; none when the page does not ask.
    std::optional<int32_t> flowers;
    // The complete expected snapshot, headers and footers included.
    std::string table;
};

// A name of 64 KB, as the server may send one.
const std::string kLongName = [] {
    // One byte of "A" and 21800 characters of three UTF-8 bytes give 1 + 65400 = 65401 bytes. The
    // leading single byte puts the character boundaries at 1, 4, 7 and so on, so cutting the name
    // at a multiple of three bytes would split a character.
    std::string name = "A";
    for (size_t i = 0; i < 21800; ++i) name += "张";
    return name;
}();

// A school mother's rows (presetMother) before any flower row.
const std::string kMotherRows = "table\n"
                                "  cell 0.0 (MISContactDetailCell)\n"
                                "    label \"张丽\"\n"
                                "    label \"备注名:张小雨妈妈\"\n"
                                "    button label=\"更多\" image=\"modifyAlias.png\"\n"
                                "  cell 0.1 (MISSettingTitleContentCell)\n"
                                "    label \"手机号\"\n"
                                "    label \"13900000001\"\n"
                                "  cell 0.2\n"
                                "    button \"聊天\" image=\"chat.png\"\n"
                                "    image \"ToolViewLine.png\"\n"
                                "    button \"主页\" image=\"userPage.png\"\n"
                                "    image \"ToolViewLine.png\"\n"
                                "    button \"致电\" image=\"call.png\"\n"
                                "  cell 1.0\n"
                                "    image \"Avatar_default_small\"\n"
                                "    button label=\"张小雨\"\n"
                                "    label \"张小雨\"\n"
                                "  cell 1.1 (MISSettingTitleContentCell)\n"
                                "    label \"孩子生日\"\n"
                                "    label \"2015-03-08\"\n"
                                "  cell 1.2 (MISSettingTitleContentMultiCell)\n"
                                "    label \"成长宣言\"\n"
                                "    label \"快乐成长\"\n"
                                "  cell 1.3 (MISSettingTitleContentMultiCell)\n"
                                "    label \"班级\"\n"
                                "    label \"三年级二班\"\n";

class ContactProfileRowsTest : public ContactProfileTest, public ::testing::WithParamInterface<RowsCase> {};

// Opens the contact the case builds, answers the flower request if the case expects one, then
// compares the table. A case without flowers does not check here that no request went out; the
// test of the requests on load does that.
TEST_P(ContactProfileRowsTest, ShowsTheRowsOfItsKind) {
    const auto& c = GetParam();
    page = openProfile(c.make(*this));
    // Tests whether a count is present, not whether it is above zero. The case with 0 flowers
    // still gets its reply, which must leave the table without a flower row.
    if (c.flowers) {
        // Waits until the page has asked. A count that comes with no request open is dropped, so
        // replying earlier would lose it.
        sent(0x210B, 1);
        reply(0x210C, 0, intBody(*c.flowers));
    }
    EXPECT_EQ(rows(), c.table);
}

// The cases differ by kind and by data. Preset teachers and parents with a number get a number
// row; friends with a number get just the call button. A preset parent's buttons stand in the
// first section above the child's rows, a student's buttons stand in a section of their own, and a
// public account has one button in the footer instead.
INSTANTIATE_TEST_SUITE_P(
    Contacts, ContactProfileRowsTest,
    ::testing::Values(
        RowsCase{"PresetTeacherWithNumberClassesAndSignature",
                 [](ContactProfileTest& t) {
                     // The classes are given out of grade order, third, first, fifth, so a page
                     // that sorted them would fail the comparison.
                     auto li = t.teacher(10002, "李明", true, "13800000002");
                     li->classInfo = {"三年级二班", "一年级一班", "五年级三班"};
                     li->signature = "教书育人";
                     return li;
                 },
                 std::nullopt,
                 "table\n"
                 "  cell 0.0 (MISSettingTitleContentCell)\n"
                 "    label \"手机号\"\n"
                 "    label \"13800000002\"\n"
                 "  cell 0.1 (MISSettingTitleContentMultiCell)\n"
                 "    label \"班级\"\n"
                 "    label \"三年级二班\\n一年级一班\\n五年级三班\"\n"
                 "  cell 0.2 (MISSettingTitleContentMultiCell)\n"
                 "    label \"个性签名\"\n"
                 "    label \"教书育人\"\n"
                 "  cell 0.3\n"
                 "    button \"聊天\" image=\"chat.png\"\n"
                 "    image \"ToolViewLine.png\"\n"
                 "    button \"主页\" image=\"userPage.png\"\n"
                 "    image \"ToolViewLine.png\"\n"
                 "    button \"致电\" image=\"call.png\"\n"
                 "  header 0\n"
                 "    image \"Avatar_default_medium\"\n"
                 "    button label=\"李明\"\n"
                 "    label \"李明\"\n"
                 "    label \"备注名:\"\n"
                 "    button label=\"更多\" image=\"modifyAlias.png\"\n"},
        RowsCase{"PresetTeacherWithoutNumber",
                 [](ContactProfileTest& t) { return t.teacher(10002, "李明", true); }, std::nullopt,
                 "table\n"
                 "  cell 0.0\n"
                 "    button \"聊天\" image=\"chat.png\"\n"
                 "    image \"ToolViewLine.png\"\n"
                 "    button \"主页\" image=\"userPage.png\"\n"
                 "  header 0\n"
                 "    image \"Avatar_default_medium\"\n"
                 "    button label=\"李明\"\n"
                 "    label \"李明\"\n"
                 "    label \"备注名:\"\n"
                 "    button label=\"更多\" image=\"modifyAlias.png\"\n"},
        // The header's alias line of 64 KB: one line of it.
        RowsCase{"PresetTeacherWithLongAlias",
                 [](ContactProfileTest& t) {
                     // There is no number here, so the button row is the only row and the long
                     // alias shows in the header alone.
                     auto li = t.teacher(10002, "李明", true);
                     li->alias = kLongName;
                     return li;
                 },
                 std::nullopt,
                 "table\n"
                 "  cell 0.0\n"
                 "    button \"聊天\" image=\"chat.png\"\n"
                 "    image \"ToolViewLine.png\"\n"
                 "    button \"主页\" image=\"userPage.png\"\n"
                 "  header 0\n"
                 "    image \"Avatar_default_medium\"\n"
                 "    button label=\"李明\"\n"
                 "    label \"李明\"\n"
                 "    label \"备注名:" + Utils::shownText(kLongName, Utils::kShownLineLength) + "\"\n"
                 "    button label=\"更多\" image=\"modifyAlias.png\"\n"},
        RowsCase{"FriendTeacherWithSignature",
                 [](ContactProfileTest& t) {
                     // A friend with a number: the call button appears, but the number itself is
                     // not shown in a row.
                     auto zhao = t.teacher(10003, "赵敏", false, "13900000007");
                     zhao->signature = "读书是最好的旅行";
                     return zhao;
                 },
                 std::nullopt,
                 "table\n"
                 "  cell 0.0 (MISSettingTitleContentMultiCell)\n"
                 "    label \"个性签名\"\n"
                 "    label \"读书是最好的旅行\"\n"
                 "  cell 0.1\n"
                 "    button \"聊天\" image=\"chat.png\"\n"
                 "    image \"ToolViewLine.png\"\n"
                 "    button \"主页\" image=\"userPage.png\"\n"
                 "    image \"ToolViewLine.png\"\n"
                 "    button \"致电\" image=\"call.png\"\n"
                 "  header 0\n"
                 "    image \"Avatar_default_medium\"\n"
                 "    button label=\"赵敏\"\n"
                 "    label \"赵敏\"\n"
                 "    label \"备注名:\"\n"
                 "    button label=\"更多\" image=\"modifyAlias.png\"\n"},
        RowsCase{"PresetParentWithFiveFlowers", [](ContactProfileTest& t) { return t.presetMother(); }, 5,
                 kMotherRows + "  cell 1.4 (MISSettingTitleContentMultiSelectCell) disclosure\n"
                               "    label \"表彰\"\n"
                               "    label \"5朵小红花\"\n"},
        RowsCase{"PresetParentWithNoFlowers", [](ContactProfileTest& t) { return t.presetMother(); }, 0, kMotherRows},
        // A name and an alias of 64 KB each, as the server may send them: one line of each.
        RowsCase{"PresetParentWithLongNameAndAlias",
                 [](ContactProfileTest& t) {
                     // Starts from the usual mother and swaps both names, so her remaining rows
                     // must come out unchanged.
                     auto mum = t.presetMother();
                     mum->contactName = kLongName;
                     mum->alias = kLongName;
                     return mum;
                 },
                 0,
                 [] {
                     // Builds the expected text from the mother's rows by two replacements. The
                     // first search includes the quotes and so hits the name label. The second
                     // looks for the full alias 张小雨妈妈, which occurs once; the child's own 张小雨
                     // further down lacks the last two characters and stays as it is.
                     std::string rows = kMotherRows;
                     const std::string shown = Utils::shownText(kLongName, Utils::kShownLineLength);
                     rows.replace(rows.find("\"张丽\""), std::string("\"张丽\"").size(), "\"" + shown + "\"");
                     rows.replace(rows.find("张小雨妈妈"), std::string("张小雨妈妈").size(), shown);
                     return rows;
                 }()},
        RowsCase{"FriendParentWithoutSignature",
                 [](ContactProfileTest& t) { return t.parent(20004, "张伟", false, "13900000004"); }, std::nullopt,
                 "table\n"
                 "  cell 0.0\n"
                 "    button \"聊天\" image=\"chat.png\"\n"
                 "    image \"ToolViewLine.png\"\n"
                 "    button \"主页\" image=\"userPage.png\"\n"
                 "    image \"ToolViewLine.png\"\n"
                 "    button \"致电\" image=\"call.png\"\n"
                 "  header 0\n"
                 "    image \"Avatar_default_medium\"\n"
                 "    button label=\"张伟\"\n"
                 "    label \"张伟\"\n"
                 "    label \"备注名:\"\n"
                 "    button label=\"更多\" image=\"modifyAlias.png\"\n"},
        RowsCase{"StudentWithSignature",
                 [](ContactProfileTest& t) {
                     // No number is given, so the call button and its separator are missing. The
                     // signature is titled 成长宣言 as for a parent's child, not 个性签名 as for a
                     // teacher.
                     auto yu = t.person<MISContactStudent>(30001, "张小雨", "zhangxiaoyu", false);
                     yu->contactType = 3;
                     yu->signature = "我爱画画";
                     return yu;
                 },
                 std::nullopt,
                 "table\n"
                 "  cell 0.0 (MISSettingTitleContentMultiCell)\n"
                 "    label \"成长宣言\"\n"
                 "    label \"我爱画画\"\n"
                 "  cell 1.0\n"
                 "    button \"聊天\" image=\"chat.png\"\n"
                 "    image \"ToolViewLine.png\"\n"
                 "    button \"主页\" image=\"userPage.png\"\n"
                 "  header 0\n"
                 "    image \"Avatar_default_medium\"\n"
                 "    button label=\"张小雨\"\n"
                 "    label \"张小雨\"\n"
                 "    label \"备注名:\"\n"
                 "    button label=\"更多\" image=\"modifyAlias.png\"\n"},
        RowsCase{"PublicAccount",
                 [](ContactProfileTest& t) {
                     // The header has no remark line and no more button, so a public account
                     // offers no way to the alias sheet from here.
                     auto news = t.person<MISContactPublic>(40001, "阳光校园资讯", "yangguang", true);
                     news->contactType = 4;
                     news->signature = "阳光实验小学的校园新闻";
                     return news;
                 },
                 std::nullopt,
                 "table\n"
                 "  cell 0.0 (MISSettingTitleContentMultiCell)\n"
                 "    label \"简介\"\n"
                 "    label \"阳光实验小学的校园新闻\"\n"
                 "  header 0\n"
                 "    image \"Public\"\n"
                 "    button label=\"阳光校园资讯\"\n"
                 "    label \"阳光校园资讯\"\n"
                 "  footer 0\n"
                 "    button \"发送消息\" image=\"Profile_msg.png\"\n"}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

// Checks the section items behind the table as well as the heights, which the snapshot does not
// show.
TEST_F(ContactProfileTest, APresetTeachersClassesAreOneRowOfLinesInStoredOrder) {
    auto li = teacher(10002, "李明", true, "13800000002");
    li->classInfo = {"三年级二班", "一年级一班", "五年级三班"};
    page = openProfile(li);
    ASSERT_EQ(page->sections().size(), 1u);
    // Item 0 is the phone number, so the classes are item 1. There is no signature, which makes
    // row 2 the button row with its height of 65.
    const auto& classes = page->sections()[0].items[1];
    EXPECT_EQ(classes.title, "班级");
    EXPECT_EQ(classes.content, "三年级二班\n一年级一班\n五年级三班");
    EXPECT_EQ(classes.type, MISContactDetailRowType::Classes);
    // Three lines need more than the least height.
    EXPECT_GT(rowHeight(0, 1), 55);
    EXPECT_EQ(rowHeight(0, 0), 55);
    EXPECT_EQ(rowHeight(0, 2), 65);
}

// Opens a contact without a number and then one with a number, and compares how the same three
// buttons share a width of 375.
TEST_F(ContactProfileTest, AButtonRowWithoutANumberHasTwoHalfWidthButtons) {
    page = openProfile(teacher(10002, "李明", true));
    auto buttons = buttonsOf(cell(0, 0));
    // The third button exists even though it is not shown, so a count of the visible buttons would
    // be 2.
    ASSERT_EQ(buttons.size(), 3u);
    // (375 - 2) / 2 each, the homepage after the first separator; the call is hidden.
    EXPECT_EQ(buttons[0]->frame(), (platform::ui::CGRect{{0, 0}, {186.5, 65}}));
    // The first button ends at 186.5 and the separator takes one point, so the second starts at
    // 187.5.
    EXPECT_EQ(buttons[1]->frame(), (platform::ui::CGRect{{187.5, 0}, {186.5, 65}}));
    EXPECT_TRUE(buttons[2]->isHidden());

    // With a number there is a number row on top, so the buttons move from row 0 to row 1.
    auto withNumber = openProfile(teacher(10005, "周红", true, "13800000005"));
    page = withNumber;
    buttons = buttonsOf(cell(0, 1));
    ASSERT_EQ(buttons.size(), 3u);
    // Two separators of one point leave 373, a third of which is about 124.33. The last button
    // starts after two buttons and two separators, at about 250.67, and so ends at the right edge
    // of 375.
    const double third = (375.0 - 2) / 3;
    EXPECT_DOUBLE_EQ(buttons[0]->frame().width(), third);
    EXPECT_DOUBLE_EQ(buttons[2]->frame().minX(), 2 * third + 2);
    EXPECT_FALSE(buttons[2]->isHidden());
    EXPECT_EQ(buttons[1]->titleEdgeInsets().left, 10);
    // The title sits 10 points off its picture and keeps its whole width.
    buttons[1]->layoutIfNeeded();
    // The frames are read after the layout pass, since the inset takes effect on the title's
    // position only there. The width is compared with the measured text: an inset that took its 10
    // points from the title would cut the text short.
    const auto title = buttons[1]->titleLabel()->frame();
    const auto picture = buttons[1]->imageView()->frame();
    EXPECT_EQ(title.minX(), picture.maxX() + 10);
    EXPECT_EQ(title.width(), platform::ui::TextMetrics::sizeWithFont("主页", buttons[1]->titleLabel()->font()).width);
    EXPECT_EQ(buttons[1]->backgroundImageForState(platform::ui::UIControlStateHighlighted)->name(),
              "contactButtonBgView.png");
}

// The system version is set before the page is opened, so the page is built and laid out under the
// old rules. 375 less 20 of inset and 2 of separators is 353, about 117.67 a button.
TEST_F(ContactProfileTest, BeforeSystem7TheButtonsShareTheInsetWidthAndAre64High) {
    platform::Device::setSystemVersion("6.1");
    page = openProfile(teacher(10005, "周红", true, "13800000005"));
    auto buttons = buttonsOf(cell(0, 1));
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_DOUBLE_EQ(buttons[0]->frame().width(), (375.0 - 20 - 2) / 3);
    EXPECT_EQ(buttons[0]->frame().height(), 64);
}

// The item keeps the height its text needs, and the table applies the least height of 55. The test
// reads both, so it shows where the raising happens.
TEST_F(ContactProfileTest, AShortSignatureOfAFriendTeacherIsRaisedToTheLeastHeight) {
    auto zhao = teacher(10003, "赵敏", false);
    zhao->signature = "读书";
    page = openProfile(zhao);
    // One line of 15-point type plus 10 is less than 55.
    EXPECT_LT(page->sections()[0].items[0].height, 55);
    EXPECT_EQ(rowHeight(0, 0), 55);
    // 200 letters need more than one line at this width. The contact is changed in place, and
    // updateUI has to measure the row afresh for the new height to show.
    zhao->signature = std::string(200, 'a');
    page->updateUI();
    EXPECT_GT(rowHeight(0, 0), 55);
}

// Compares the section heights of a person with those of a public account, the kind that has a
// footer.
TEST_F(ContactProfileTest, HeadersAndFootersTakeTheHeightsOfTheirViews) {
    auto zhao = teacher(10003, "赵敏", false);
    page = openProfile(zhao);
    EXPECT_EQ(page->table()->rectForHeaderInSection(0).height(), 100);
    EXPECT_EQ(page->table()->rectForFooterInSection(0).height(), 0);

    auto news = person<MISContactPublic>(40001, "阳光校园资讯", "yangguang", true);
    page = openProfile(news);
    // The public header is 10 points higher than a person's, and the footer of 50 holds the send
    // button.
    EXPECT_EQ(page->table()->rectForHeaderInSection(0).height(), 110);
    EXPECT_EQ(page->table()->rectForFooterInSection(0).height(), 50);
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 0); // no introduction, no buttons
    EXPECT_TRUE(driver.query(Driver::byText("发送消息")));
    // The teacher's profile with its 聊天 button still lies under this page, so the query must be
    // finding views of the shown page alone.
    EXPECT_FALSE(driver.query(Driver::byText("聊天")));
}

// ---- Titles and the header -----------------------------------------------------------------------------------------

TEST_F(ContactProfileTest, TheTitleIsTheShownNameAndTheHeaderKeepsTheAlias) {
    // This contact has no alias, while presetMother further down has one, so the test sees both
    // sources of the title.
    auto zhao = teacher(10003, "赵敏", false);
    page = openProfile(zhao);
    // No remark name: the registered name, not an empty title.
    EXPECT_EQ(page->title(), "赵敏");
    EXPECT_TRUE(driver.query(Driver::byText("备注名:")));
    // The search is limited to the header, because the page title reads the same name.
    EXPECT_TRUE(driver.query(Driver::byText("赵敏").within(page->headerViewForTeacher())));

    auto mum = presetMother();
    page = openProfile(mum);
    EXPECT_EQ(page->title(), "张小雨妈妈");
}

// Opens the page by id instead of by contact, once with an id that is in the book and once with
// one that is not.
TEST_F(ContactProfileTest, AUserIdFindsTheHeldContactAndAnUnknownOneShowsNothing) {
    auto mum = presetMother();
    page = push(MISContactDetailViewController::initWithUserId(20001));
    // Compares pointers: the page has to show the very contact that is held, so that later changes
    // to it are seen.
    EXPECT_EQ(page->contact(), mum);
    // Her page's requests are in before the count starts again.
    sent(0x210B, 1);
    sent(0x1259, 1);

    // Clears the record of the mother's requests. Without this the zero count of flower requests
    // at the end would fail on hers.
    server->clearRequests();
    page = push(MISContactDetailViewController::initWithUserId(99999));
    EXPECT_EQ(page->contact(), nullptr);
    EXPECT_EQ(page->title(), "");
    EXPECT_TRUE(page->sections().empty());
    EXPECT_EQ(page->table()->numberOfSections(), 0);
    // The topic request goes out even with no contact, and its body carries 0, not the unknown id
    // 99999.
    EXPECT_EQ(sent(0x1259, 1), std::vector<std::string>{requestHex(0x1259, longBody(0))});
    // Lets outstanding traffic arrive first. Checking for the absence of a request too early would
    // pass even if one were on its way.
    settleIO();
    EXPECT_EQ(server->requestCount(0x210B), 0u);
}

// ---- Requests and replies ------------------------------------------------------------------------------------------

TEST_F(ContactProfileTest, OnLoadAPresetParentAsksForFlowersAndTopicsOthersForTopicsOnly) {
    // The whole request is compared, so the code and the id in the body are both checked.
    page = openProfile(presetMother());
    EXPECT_EQ(sent(0x210B, 1), std::vector<std::string>{requestHex(0x210B, longBody(20001))});
    EXPECT_EQ(sent(0x1259, 1), std::vector<std::string>{requestHex(0x1259, longBody(20001))});

    server->clearRequests();
    // Also a parent, but a friend instead of a preset contact. This shows that being a parent is
    // not enough to ask for flowers.
    page = openProfile(parent(20004, "张伟", false));
    EXPECT_EQ(sent(0x1259, 1), std::vector<std::string>{requestHex(0x1259, longBody(20004))});
    settleIO();
    EXPECT_EQ(server->requestCount(0x210B), 0u);
}

// The profile is open twice (from the contacts, then from the chat's details): each page
// asked for the count, and each takes only the answer to its own request.
TEST_F(ContactProfileTest, EachProfileTakesOnlyTheTopicCountItAskedFor) {
    // Both pages show the same contact, so the id in a reply cannot tell them apart. The order of
    // the requests has to decide.
    auto zhao = teacher(10003, "赵敏", false);
    auto first = openProfile(zhao);
    page = openProfile(zhao);
    ASSERT_EQ(sent(0x1259, 2).size(), 2u);
    // The reply's body is the contact's id followed by the count. The first reply belongs to the
    // page opened first.
    reply(0x1260, 0, longBody(10003) + intBody(4));
    EXPECT_EQ(first->topicCount(), 4);
    EXPECT_EQ(page->topicCount(), 0) << "the second page's count has not come yet";
    reply(0x1260, 0, longBody(10003) + intBody(5));
    // The first page already has its answer, so the second reply must not overwrite its 4 with 5.
    EXPECT_EQ(first->topicCount(), 4);
    EXPECT_EQ(page->topicCount(), 5);
    // A count about the contact that no request of the page asked for is not its own.
    reply(0x1260, 0, longBody(10003) + intBody(9));
    EXPECT_EQ(page->topicCount(), 5);
}

// The flower reply carries a count and no id, so only the order of the requests tells whose it is.
// The test puts a foreign request before the page's, then sends counts after the page has been
// served.
TEST_F(ContactProfileTest, AFlowerCountIsTakenOnlyForThePagesOwnRequestOnce) {
    // Another screen asked first: the first count answers that request.
    auto other = session->safflowerCount(20002);
    ASSERT_NE(other, nullptr);
    page = openProfile(presetMother());
    // The page's count waits for the answer of the other, unsent.
    ASSERT_EQ(sent(0x210B, 1).size(), 1u);
    // The page already holds its request object although nothing has gone out for it yet, as the
    // single request counted above shows.
    ASSERT_NE(page->flowerCountRequest(), nullptr);
    reply(0x210C, 0, intBody(9));
    EXPECT_EQ(other->totalCount, 9);
    EXPECT_EQ(page->flowerCount(), 0);
    EXPECT_FALSE(driver.query(Driver::byText("9朵小红花")));

    // The first answer frees the queue, and the page's request goes out as the second one.
    ASSERT_EQ(sent(0x210B, 2).size(), 2u);
    reply(0x210C, 0, intBody(5));
    EXPECT_EQ(page->flowerCount(), 5);
    // Letting go of the answered request is what keeps the page from taking the counts that
    // follow.
    EXPECT_EQ(page->flowerCountRequest(), nullptr);
    EXPECT_TRUE(driver.query(Driver::byText("5朵小红花")));

    // A count nobody asked for is dropped; one another screen asked for is not the page's.
    reply(0x210C, 0, intBody(7));
    EXPECT_EQ(page->flowerCount(), 5);
    // Opens a request that is not the page's, so the 8 that follows has a rightful taker, unlike
    // the 7 before it.
    session->safflowerCount(20002);
    reply(0x210C, 0, intBody(8));
    EXPECT_EQ(page->flowerCount(), 5);
}

// The row exists only after a count above zero has come, so the request is awaited and answered
// before the tap.
TEST_F(ContactProfileTest, TheFlowerRowOpensTheRecords) {
    page = openProfile(presetMother());
    sent(0x210B, 1);
    reply(0x210C, 0, intBody(5));
    // Section 1 holds the child's name, birthday, declaration and class as rows 0 to 3, which
    // makes the flower row 4.
    driver.tapRow(page->table(), {1, 4});
    auto records = std::dynamic_pointer_cast<MISFlowerInfoViewController>(driver.topController());
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->parentId, 20001);
    EXPECT_TRUE(records->hidesBottomBarWhenPushed());
}

// ---- Buttons -------------------------------------------------------------------------------------------------------

TEST_F(ContactProfileTest, ChatAndSendMessageLeaveTheTabsRootAndTheChat) {
    // Both ways into a chat are tried, the button row of a person and the footer of a public
    // account, each time with another profile lying underneath.
    auto zhao = teacher(10003, "赵敏", false);
    zhao->alias = "数学赵老师";
    // A page under the profile, as the contacts page lies there.
    openProfile(teacher(10002, "李明", true));
    page = openProfile(zhao);
    driver.tap(Driver::byText("聊天"));
    auto chat = std::dynamic_pointer_cast<MISChatViewController>(driver.topController());
    ASSERT_NE(chat, nullptr);
    // Comparing the whole stack shows that both profiles are gone, so going back from the chat
    // leads to the root page.
    EXPECT_EQ(stack->viewControllers(), (std::vector<std::shared_ptr<platform::ui::UIViewController>>{root, chat}));
    EXPECT_EQ(chat->title(), "数学赵老师");
    EXPECT_TRUE(chat->hidesBottomBarWhenPushed());

    auto news = person<MISContactPublic>(40001, "阳光校园资讯", "yangguang", true);
    // The chat opened before is still on the stack here. The final comparison holds only if that
    // chat is removed along with the two profiles.
    openProfile(teacher(10002, "李明", true));
    page = openProfile(news);
    driver.tap(Driver::byText("发送消息"));
    chat = std::dynamic_pointer_cast<MISChatViewController>(driver.topController());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(stack->viewControllers(), (std::vector<std::shared_ptr<platform::ui::UIViewController>>{root, chat}));
}

TEST_F(ContactProfileTest, HomeOpensTheContactsHomepage) {
    page = openProfile(teacher(10003, "赵敏", false));
    driver.tap(Driver::byText("主页"));
    auto home = std::dynamic_pointer_cast<MISUserPageViewController>(driver.topController());
    ASSERT_NE(home, nullptr);
    // The homepage gets the contact's user id, not the relation id that the deletion uses.
    EXPECT_EQ(home->userId(), 10003);
    EXPECT_TRUE(home->hidesBottomBarWhenPushed());
}

// ---- Call ----------------------------------------------------------------------------------------------------------

TEST_F(ContactProfileTest, ADeviceThatCannotCallSaysSoAndShowsNoSheet) {
    // Runs through the page's own list of models without a phone, so a model added there is tested
    // without a change here.
    for (const char* model : MISDeviceCall::kNoPhoneModels) {
        SCOPED_TRACE(model);
        // Set before the profile is opened, so the model is in place both when the page is built
        // and when the button is tapped.
        platform::Device::setModel(model);
        page = openProfile(teacher(10002, "李明", true, "13800000002"));
        driver.tap(Driver::byText("致电"));
        auto alert = driver.topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "您的设备不能拨打电话");
        EXPECT_FALSE(driver.topSheet());
        // The alert has to be dismissed and the profile left, so that the next model starts from
        // the same stack and sees its own alert.
        driver.pickButton("确定");
        driver.back();
    }
    // Checked once after the loop, so it covers the whole list of models.
    EXPECT_TRUE(driver.openedURLs().empty());
}

// Cancels first and dials second. The list of opened addresses at the end must hold one entry, so
// a cancel that dialled would show twice over.
TEST_F(ContactProfileTest, APhoneConfirmsTheNumberAndDialsIt) {
    platform::Device::setModel("iPhone");
    page = openProfile(teacher(10002, "李明", true, "13800000002"));
    driver.tap(Driver::byText("致电"));
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "13800000002");
    // The tag tells the call sheet from the two more sheets, which have tags of their own.
    EXPECT_EQ(sheet->tag(), MISContactDetailViewController::kTagCall);
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"拨打电话", "取消"}));
    driver.pickButton("取消");
    EXPECT_TRUE(driver.openedURLs().empty());

    driver.tap(Driver::byText("致电"));
    driver.pickButton("拨打电话");
    EXPECT_EQ(driver.openedURLs(), std::vector<std::string>{"tel://13800000002"});
}

TEST_F(ContactProfileTest, ALongNumberTitlesTheSheetWithALineOfItAndIsDialledWhole) {
    // A number of 64 KB, as the contact list may carry one.
    const std::string number(65535, '1');
    platform::Device::setModel("iPhone");
    page = openProfile(teacher(10002, "李明", true, number));
    driver.tap(Driver::byText("致电"));
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    // Only the title is shortened. The address dialled must be built from the contact's number,
    // because taking it from the sheet's title would lose digits.
    EXPECT_EQ(sheet->title(), Utils::shownText(number, Utils::kShownLineLength));
    driver.pickButton("拨打电话");
    EXPECT_EQ(driver.openedURLs(), std::vector<std::string>{"tel://" + number});
}

// ---- More: alias and deletion --------------------------------------------------------------------------------------

TEST_F(ContactProfileTest, APresetContactsSheetOnlyRenamesAFriendsCanDeleteFirst) {
    // The preset contact is a parent, whose more button is in the name row. The friend is a
    // teacher, whose button is in the header, so the two are reached in different ways.
    page = openProfile(presetMother());
    driver.tap(cell(0, 0)->contentView()->subviews()[2]); // the name row's alias button
    // A preset contact cannot be deleted, so the rename is the first button here.
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"修改备注名", "取消"}));
    EXPECT_EQ(driver.topSheet()->tag(), MISContactDetailViewController::kTagPresetMore);
    EXPECT_EQ(driver.topSheet()->title(), "");
    EXPECT_EQ(driver.topSheet()->shownFrom(), "view");
    driver.pickButton("取消");
    EXPECT_EQ(driver.topController(), page);

    driver.tap(cell(0, 0)->contentView()->subviews()[2]);
    driver.pickButton("修改备注名");
    auto editor = std::dynamic_pointer_cast<MISContactAliasModifyController>(driver.topController());
    ASSERT_NE(editor, nullptr);
    // The editor has to work on the same contact object that the page shows.
    EXPECT_EQ(editor->user(), page->contact());
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed());

    driver.back();
    auto zhao = teacher(10003, "赵敏", false);
    page = openProfile(zhao);
    driver.tap(Driver::byImage("modifyAlias.png").within(page->headerViewForTeacher()));
    // The deletion comes first and moves the rename from index 0 to index 1. Code that goes by the
    // index alone needs the tag to know which sheet was answered.
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"删除联系人", "修改备注名", "取消"}));
    EXPECT_EQ(driver.topSheet()->tag(), MISContactDetailViewController::kTagFriendMore);
    driver.pickButton("修改备注名");
    editor = std::dynamic_pointer_cast<MISContactAliasModifyController>(driver.topController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->user(), zhao);
}

TEST_F(ContactProfileTest, DeletingAFriendSendsAtOnceAndTheSuccessClosesTheProfile) {
    auto zhao = teacher(10003, "赵敏", false);
    page = openProfile(zhao);
    driver.tap(Driver::byImage("modifyAlias.png").within(page->headerViewForTeacher()));
    driver.pickButton("删除联系人");
    // No question is asked before the deletion; picking the button already sends it.
    EXPECT_FALSE(driver.topAlert());
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"删除中"});
    // The body carries the relation id of the contact, not the user id 10003.
    EXPECT_EQ(sent(0x1239, 1), std::vector<std::string>{requestHex(0x1239, longBody(zhao->contactRelaID))});

    reply(0x1240, 0, longBody(zhao->contactRelaID));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"删除成功"});
    // The page leaves by itself on success, with no tap on a back button.
    EXPECT_EQ(stack->viewControllers(), std::vector<std::shared_ptr<platform::ui::UIViewController>>{root});
}

// The refusal has to end the waiting state completely: the overlay goes, the page stays, and a
// second try must be sent.
TEST_F(ContactProfileTest, ARefusedDeletionSaysSoAndThePageCanDeleteAgain) {
    auto zhao = teacher(10003, "赵敏", false);
    page = openProfile(zhao);
    driver.tap(Driver::byImage("modifyAlias.png").within(page->headerViewForTeacher()));
    driver.pickButton("删除联系人");
    sent(0x1239, 1);
    // A status of 1 marks the failure, and the body is the server's text, which the toast shows as
    // it came.
    reply(0x1240, 1, errorText("联系人不存在"));
    EXPECT_EQ(driver.topController(), page);
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"联系人不存在"});

    driver.advance(3); // the toast goes
    driver.tap(Driver::byImage("modifyAlias.png").within(page->headerViewForTeacher()));
    driver.pickButton("删除联系人");
    // The count includes the refused request, so two in total means that one new request went out.
    EXPECT_EQ(sent(0x1239, 2).size(), 2u);
    reply(0x1240, 0, longBody(zhao->contactRelaID));
    EXPECT_EQ(stack->viewControllers(), std::vector<std::shared_ptr<platform::ui::UIViewController>>{root});
}

// The contact list's swipe deleted another contact just before: its refusal is the
// swipe's, and the profile still waits for its own answer.
TEST_F(ContactProfileTest, AnotherDeletionsRefusalLeavesTheProfileWaitingForItsOwn) {
    auto wei = teacher(10002, "李明", false);
    auto zhao = teacher(10003, "赵敏", false);
    page = openProfile(zhao);
    // Goes through the session directly, so this deletion is first in line and the page has no
    // part in it.
    session->deleteContact(wei);
    driver.tap(Driver::byImage("modifyAlias.png").within(page->headerViewForTeacher()));
    driver.pickButton("删除联系人");
    // One request is out, the foreign one. The page's own waits behind it, so the refusal below
    // can only belong to the other contact.
    sent(0x1239, 1);
    reply(0x1240, 1, errorText("联系人不存在"));
    EXPECT_EQ(driver.topController(), page);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"删除中"}) << "the page still waits";
    // The waiting overlay's text is listed among the toasts too, so a list with that text alone
    // means that no error was added.
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"删除中"}) << "nothing of the refusal";

    // The refusal has freed the queue, and now the page's own deletion is sent and can be
    // answered.
    sent(0x1239, 2);
    reply(0x1240, 0, longBody(zhao->contactRelaID));
    EXPECT_EQ(stack->viewControllers(), std::vector<std::shared_ptr<platform::ui::UIViewController>>{root});
}

// Covers a deletion that comes as a notification instead of a reply to the page, with one page
// below the profile and one above it.
TEST_F(ContactProfileTest, AnotherDeletionLeavesTheProfileAndItsOwnClosesOnlyItAndWhatIsAbove) {
    auto li = teacher(10002, "李明", true);
    auto zhao = teacher(10003, "赵敏", false);
    auto below = openProfile(li);
    page = openProfile(zhao);
    auto home = push(MISUserPageViewController::initWithUserId(10003));

    // Another contact deleted, and a group: everything stays.
    auto wei = parent(20004, "张伟", false);
    // The contact leaves the book before the notification is posted. The notification names no
    // contact, so the page can tell whether it is affected only by whether its own contact is
    // still held.
    book->removeContact(wei);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyDeleteContact);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyDeleteGroup);
    // Lets a pop that may have started finish, so the stack compared next is the final one.
    driver.settle();
    EXPECT_EQ(stack->viewControllers(),
              (std::vector<std::shared_ptr<platform::ui::UIViewController>>{root, below, page, home}));

    // Its own contact deleted: the profile and the homepage above it go, the one below stays.
    book->removeContact(zhao);
    // The same notification as before; the only difference is that zhao has now left the book.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyDeleteContact);
    driver.settle();
    EXPECT_EQ(stack->viewControllers(), (std::vector<std::shared_ptr<platform::ui::UIViewController>>{root, below}));
}

TEST_F(ContactProfileTest, TheAliasReplyRetitlesThePageAndRebuildsItsHeader) {
    auto zhao = teacher(10003, "赵敏", false);
    page = openProfile(zhao);
    // Keeps the old header for a comparison by pointer, which shows that a new view is built and
    // the old one is not relabelled.
    auto before = page->headerViewForTeacher();
    // Saved by the alias editor.
    MISRequestWait editor;
    // The request is made with a wait object that does not belong to the page, so the page has to
    // pick up the new alias without having asked for the change.
    session->modifyContactWithRelaId(zhao->contactRelaID, "数学赵老师", editor, {});
    reply(0x1246, 0, field("") + longBody(zhao->contactRelaID) + field("数学赵老师"));
    EXPECT_EQ(page->title(), "数学赵老师");
    EXPECT_NE(page->headerViewForTeacher(), before);
    EXPECT_TRUE(driver.query(Driver::byText("备注名:数学赵老师")));
}

// ---- Avatar --------------------------------------------------------------------------------------------------------

TEST_F(ContactProfileTest, TheAvatarOpensBigOrItsPlaceholder) {
    auto zhao = teacher(10003, "赵敏", false);
    // One string holds two addresses parted by "#", the big picture before it and the small one
    // after it. The viewer must get the first part alone.
    zhao->avatarAdress = "http://pics.example/zhao-big.jpg#http://pics.example/zhao-small.jpg";
    page = openProfile(zhao);
    auto header = page->headerViewForTeacher();
    auto avatar = std::dynamic_pointer_cast<platform::ui::UIImageView>(header->subviews()[0]);
    ASSERT_NE(avatar, nullptr);
    // Subview 0 is the picture and subview 1 the button that takes the tap, in the same order as
    // in the header snapshots above.
    driver.tap(header->subviews()[1]);
    auto shown = browser();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->photos().size(), 1u);
    EXPECT_EQ(shown->photos()[0]->imageURL, "http://pics.example/zhao-big.jpg");
    // The viewer is handed the header's own image view, not a copy of it.
    EXPECT_EQ(shown->photos()[0]->fromImageView, avatar);
    EXPECT_EQ(shown->currentIndex(), 0);
}

// One way to have no avatar: the kind of contact and the name of the picture that stands in for
// it.
struct AvatarCase {
    const char* name;
    bool publicAccount;
    const char* placeholder;
};

class ContactProfileAvatarTest : public ContactProfileTest, public ::testing::WithParamInterface<AvatarCase> {};

// The contact has no avatar address, so the viewer has to open with a ready image and an empty
// address instead of not opening at all.
TEST_P(ContactProfileAvatarTest, NoAvatarShowsThePlaceholderBig) {
    std::shared_ptr<MISContactUser> contact;
    if (GetParam().publicAccount)
        contact = person<MISContactPublic>(40001, "阳光校园资讯", "yangguang", true);
    else
        contact = teacher(10003, "赵敏", false);
    page = openProfile(contact);
    // Public accounts have a header view of their own, but its first two subviews are again the
    // picture and its button, so the tap below works for both.
    auto header = GetParam().publicAccount ? page->headerViewForPublic() : page->headerViewForTeacher();
    driver.tap(header->subviews()[1]);
    auto shown = browser();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->photos().size(), 1u);
    EXPECT_EQ(shown->photos()[0]->imageURL, "");
    ASSERT_NE(shown->photos()[0]->image, nullptr);
    EXPECT_EQ(shown->photos()[0]->image->name(), GetParam().placeholder);
}

// The placeholder names are the ones the header snapshots show for these kinds, so the big view
// and the header agree.
INSTANTIATE_TEST_SUITE_P(Kinds, ContactProfileAvatarTest,
                         ::testing::Values(AvatarCase{"Person", false, "Avatar_default_medium"},
                                           AvatarCase{"PublicAccount", true, "Public"}),
                         [](const ::testing::TestParamInfo<AvatarCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace contactscreens
