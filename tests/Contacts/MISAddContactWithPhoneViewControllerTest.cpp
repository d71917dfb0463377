// Search and add by number as a teacher uses it from the contacts tab's menu: the number
// field and its checks, the search reply read by the page itself (a refusal, a contact
// already known, a stranger, a reply cut short), and the found-user page with its
// header, signature row and contact request.
#include "Contacts/ContactScreensTestSupport.h"

#include "Contacts/MISAddContactWithPhoneViewController.h"
#include "Contacts/MISContactSearchedViewController.h"
#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"
#include "Shell/Settings/MISSettingTitleContentCell.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITextField.h"

namespace contactscreens {
namespace {

using platform::ui::CGRect;
using platform::ui::CGSize;
using platform::ui::Driver;

// The body of a search reply 0x1208 after its result code.
struct FoundUser {
    // The same id as the teacher cached in AddByNumberFoundTest and as the id in the contact
    // request bodies checked below, so a change here has to be made there too.
    int64_t guest = 10005;
    std::string avatar = "http://a/zhou.jpg";
    std::string name = "周红";
    int8_t sex = 2;
    int8_t role = 1;
    std::string signature = "";
    // With the local contacts this flag picks the page: the profile opens only when it is true and
    // the user is cached, and the found-user page opens in the other three cases.
    bool exists = false;
    // True makes the add button ask for a greeting first; false makes it send the contact request
    // at once with an empty greeting.
    bool check = true;

    // The order of the appends is the order on the wire, and the cut points of AddByNumberCutTest
    // count on it. With the default values the body is 35 bytes up to the name, then sex 1, role
    // 1, an empty signature 2 and two flags of 1 each: 41 bytes.
    std::vector<uint8_t> body() const {
        return bytesOf([&](MISMessagePacket& p) {
            p.appendLong(guest);
            p.appendUTF8String(avatar);
            p.appendUTF8String(name);
            p.appendByte(sex);
            p.appendByte(role);
            p.appendUTF8String(signature);
            p.appendByte(exists ? 1 : 0);
            p.appendByte(check ? 1 : 0);
        });
    }
};

class AddByNumberTest : public ContactScreensFixture {
protected:
    // The stack and the driver come from the base fixture, so its SetUp has to run before the page
    // is pushed.
    void SetUp() override {
        ContactScreensFixture::SetUp();
        // Pushed as the contacts page's menu does: animated, so that it appears laid out.
        search = MISAddContactWithPhoneViewController::create();
        search->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(search, true);
        // Lets the animated push finish, so that tests find the page laid out and the field
        // focused.
        driver.settle();
    }

    // The text is set whole and not typed, so values a number pad could not produce, such as
    // "138a", still reach the check behind the button.
    void searchFor(const std::string& text) {
        search->textField()->setText(text);
        driver.tap(search->searchButton());
    }
    // Searches the number and answers with `answer` (0) or the error `refusal`.
    void answer(int16_t result, const std::vector<uint8_t>& body) {
        // The number is the same whatever user the reply describes; what the page opens depends on
        // the reply and on the cached contacts.
        searchFor("13900000009");
        // Called for its wait and not its result: the reply goes out only after the one search
        // request is there. The count includes earlier searches, so a test that searches again
        // must clear the requests first.
        sent(0x1207, 1);
        reply(0x1208, result, body);
    }
    // Null when another kind of page is on top, so callers check the result before they use it.
    std::shared_ptr<MISContactSearchedViewController> foundPage() {
        return std::dynamic_pointer_cast<MISContactSearchedViewController>(driver.topController());
    }

    // Kept for the whole test, so that the top controller can be compared with this very page
    // after a push, a refusal or a way back.
    std::shared_ptr<MISAddContactWithPhoneViewController> search;
};

TEST_F(AddByNumberTest, ThePageIsOneRowWithTheFieldAndTheButton) {
    EXPECT_EQ(search->title(), "查找号码");
    EXPECT_EQ(search->table()->numberOfSections(), 1);
    EXPECT_EQ(search->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(search->table()->rectForRowAtIndexPath({0, 0}).height(), 44);
    auto field = search->textField();
    EXPECT_EQ(field->placeholder(), "请输入手机号或栖枫园号");
    EXPECT_EQ(field->keyboardType(), platform::ui::UIKeyboardType::NumberPad);
    const double W = search->table()->bounds().width();
    // The frames follow the table's width and leave margins of 10 at the sides and between the two
    // views. At a width of 375 the field runs from 10 to 295 and the button from 305 to 365; in
    // the row of 44, a height of 30 leaves 7 above and below.
    EXPECT_EQ(search->searchButton()->frame(), (CGRect{{W - 70, 7}, {60, 30}}));
    EXPECT_EQ(field->frame(), (CGRect{{10, 7}, {W - 90, 30}}));
    EXPECT_EQ(search->searchButton()->titleForState(platform::ui::UIControlStateNormal), "查找");
    // The field has the keyboard once the page is up; dragging the list puts it away.
    EXPECT_TRUE(field->isFirstResponder());
    driver.scroll(search->table(), platform::ui::CGPoint{0, 10});
    EXPECT_FALSE(field->isFirstResponder());
}

struct TypedCase {
    // Also becomes the suffix of the test's name, where GoogleTest takes only letters, digits and
    // underscores and wants each name once per suite.
    const char* name;
    std::string typed;
    std::string alert; // empty: searched
};

// GoogleTest finds this by argument lookup and prints the case by its name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class AddByNumberTypedTest : public AddByNumberTest, public ::testing::WithParamInterface<TypedCase> {};

// The expected alert selects the branch. The alerts differ for an empty field and for a malformed
// one. The cases sit close to the limits: eleven digits pass and twelve fail, the leading space is
// not trimmed away, and "+8613900000" is eleven characters long, so it fails for its plus and not
// for its length.
TEST_P(AddByNumberTypedTest, OnlyOneToElevenDigitsAreSearchedAsTyped) {
    const auto& c = GetParam();
    searchFor(c.typed);
    if (c.alert.empty()) {
        // The whole request is compared, which shows that the text goes out unchanged and that one
        // tap makes one request.
        EXPECT_EQ(sent(0x1207, 1), std::vector<std::string>{requestHex(0x1207, field(c.typed))});
        EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
        EXPECT_FALSE(search->textField()->isFirstResponder());
        return;
    }
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), c.alert);
    EXPECT_TRUE(overlayTexts().empty());
    // Gives a wrongly sent request time to arrive; without the wait the count could be zero just
    // because it was read too early.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1207), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, AddByNumberTypedTest,
    ::testing::Values(TypedCase{"Empty", "", "输入内容不能为空"}, TypedCase{"ElevenDigits", "13900000009", ""},
                      TypedCase{"AServiceNumber", "10005", ""},
                      TypedCase{"TwelveDigits", "139000000091", "请输入正确手机号或栖枫园号"},
                      TypedCase{"ALeadingSpace", " 13900000009", "请输入正确手机号或栖枫园号"},
                      TypedCase{"APlus", "+8613900000", "请输入正确手机号或栖枫园号"},
                      TypedCase{"ALetter", "138a", "请输入正确手机号或栖枫园号"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddByNumberTest, ARefusalIsShownInAnAlertAndThePageStays) {
    // A result other than 0 makes the body a single text, the reason, which the alert has to show
    // unchanged.
    answer(1, field("该用户不存在"));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "该用户不存在");
    EXPECT_EQ(driver.topController(), search);
    EXPECT_TRUE(overlayTexts().empty());
}

// The four cases are all the combinations of the server's flag and the local cache, so neither one
// alone can open the profile unnoticed.
struct FoundCase {
    const char* name;
    bool exists;
    bool cached;
    bool profile; // else the found-user page
};

void PrintTo(const FoundCase& c, std::ostream* os) { *os << c.name; }

class AddByNumberFoundTest : public AddByNumberTest, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(AddByNumberFoundTest, OnlyAContactKnownHereOpensTheProfile) {
    const auto& c = GetParam();
    std::shared_ptr<MISContactTeacher> zhou;
    // The contact has to be there before the reply, because the page looks it up when the reply
    // comes. Its id is that of FoundUser; without the cache zhou stays null.
    if (c.cached) zhou = teacher(10005, "周红", false, "13900000009");
    FoundUser user;
    user.exists = c.exists;
    answer(0, user.body());
    EXPECT_TRUE(overlayTexts().empty());
    if (c.profile) {
        auto profile = std::dynamic_pointer_cast<MISContactDetailViewController>(driver.topController());
        ASSERT_NE(profile, nullptr);
        // Compares pointers: the profile has to show the cached contact itself, not a new one
        // built from the reply.
        EXPECT_EQ(profile->contact(), zhou);
        EXPECT_TRUE(profile->hidesBottomBarWhenPushed());
        return;
    }
    auto found = foundPage();
    ASSERT_NE(found, nullptr);
    // The found-user page works on the parsed reply that the search hands over, so its fields are
    // checked there. bExist keeps the server's value even where the missing cache entry led to
    // this page.
    ASSERT_NE(found->protocol, nullptr);
    EXPECT_EQ(found->protocol->guest, 10005);
    EXPECT_EQ(found->protocol->userName, "周红");
    EXPECT_EQ(found->protocol->bExist, c.exists);
    EXPECT_TRUE(found->protocol->bAddFriendCheck);
    EXPECT_TRUE(driver.query(Driver::byText("添加联系人")));
}

INSTANTIATE_TEST_SUITE_P(Found, AddByNumberFoundTest,
                         ::testing::Values(FoundCase{"ExistsAndCached", true, true, true},
                                           FoundCase{"ExistsNotCached", true, false, false},
                                           FoundCase{"NotExistsButCached", false, true, false},
                                           FoundCase{"AStranger", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    size_t keep; // bytes of the body kept
};

// Names the case in failure messages, as for TypedCase.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class AddByNumberCutTest : public AddByNumberTest, public ::testing::WithParamInterface<CutCase> {};

// The result code is 0, so only the missing bytes can stop the page. Keeping 5 ends inside the 8
// bytes of the id; keeping 40 of the 41 loses just the confirmation flag, and even then nothing
// may open from the fields already read.
TEST_P(AddByNumberCutTest, AReplyCutShortOpensNothingAndTakesTheOverlayAway) {
    auto body = FoundUser{}.body();
    // The minimum keeps resize from lengthening the body: a larger count would pad it with zero
    // bytes, which read as valid values.
    body.resize(std::min(body.size(), GetParam().keep));
    answer(0, body);
    EXPECT_EQ(driver.topController(), search);
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(overlayTexts().empty());
}

// guest 8, avatar 2 + 17, name 2 + 6: 35 bytes up to the end of the name.
INSTANTIATE_TEST_SUITE_P(Cut, AddByNumberCutTest,
                         ::testing::Values(CutCase{"NoBody", 0}, CutCase{"InTheId", 5},
                                           CutCase{"AfterTheName", 35}, CutCase{"BeforeTheLastFlag", 36 + 1 + 2 + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddByNumberTest, GoingBackTakesTheWaitingOverlayAlong) {
    searchFor("13900000009");
    ASSERT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
    // A second wait is asked for while the search's own is still up and unanswered; going back has
    // to leave neither.
    Utils::showWait();
    search->goBack();
    driver.settle();
    EXPECT_NE(driver.topController(), search);
    EXPECT_TRUE(overlayTexts().empty());
}

// ---- The found-user page ----------------------------------------------------------------------------------

class FoundUserTest : public AddByNumberTest {
protected:
    // Needs the search page on top, since it taps that page's button. A test that opens a second
    // user goes back first.
    std::shared_ptr<MISContactSearchedViewController> open(const FoundUser& user) {
        answer(0, user.body());
        auto found = foundPage();
        // An ASSERT would need a function returning void, so this only records the failure and
        // each caller asserts the pointer again before using it.
        EXPECT_NE(found, nullptr);
        // Starts the counts afresh: later checks see only what the found-user page sends, and
        // another call of open can again wait for one search request.
        server->clearRequests();
        return found;
    }
};

TEST_F(FoundUserTest, TheHeaderShowsAvatarNameAndGenderBehindTheName) {
    // A name of 64 KB, as the server may send one, is measured and shown by its start.
    std::string longName = "A";
    // One byte and 21800 characters of three bytes each make 65401 bytes, just under the 65535
    // that a two-byte length can express.
    for (size_t i = 0; i < 21800; ++i) longName += "张";
    for (const std::string& name : std::vector<std::string>{"周红", "欧阳明月老师的名字很长", longName}) {
        // Keeps the trace readable for the long name. The cut at 40 bytes falls between
        // characters: 1 + 13 × 3 = 40.
        SCOPED_TRACE(name.substr(0, 40));
        const std::string shown = Utils::shownText(name, Utils::kShownLineLength);
        FoundUser user;
        user.name = name;
        // The first name covers the female icon and the other two the male one.
        user.sex = name == "周红" ? 2 : 1;
        auto found = open(user);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->title(), "个人资料");
        EXPECT_EQ(*found->heightForHeaderInSection(*found->table(), 0), 114);
        EXPECT_EQ(*found->heightForFooterInSection(*found->table(), 0), 58);
        EXPECT_EQ(found->avatarView()->frame(), (CGRect{{10, 15}, {80, 80}}));
        EXPECT_EQ(found->avatarView()->image()->name(), "Avatar_default_medium");
        // Measured from the shortened text, not the full name, because the label's width and the
        // icon's place both follow from it. A width of 50 would put the icon at 100 + 50 + 2.5 =
        // 152.5.
        const double nameWidth =
            MISCommen::mis_sizeWithFont(shown, platform::ui::UIFont::boldSystemFontOfSize(20)).width;
        EXPECT_EQ(found->nameLabel()->frame(), (CGRect{{100, 15}, {nameWidth, 24}}));
        EXPECT_EQ(found->nameLabel()->text(), shown);
        EXPECT_EQ(found->genderView()->frame(), (CGRect{{100 + nameWidth + 2.5, 18}, {18, 18}}));
        EXPECT_EQ(found->genderView()->image()->name(), user.sex == 1 ? "Gender_male.png" : "Gender_female.png");
        const double W = found->table()->bounds().width();
        EXPECT_EQ(found->addButton()->frame(), (CGRect{{10, 10}, {W - 20, 40}}));
        // Returns to the search page, from which the next round opens its user.
        driver.back();
        driver.settle();
    }
}

TEST_F(FoundUserTest, TheSignatureRowGrowsWithALongSignature) {
    FoundUser shortOne;
    auto found = open(shortOne);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->table()->rectForRowAtIndexPath({0, 0}).height(), 64);
    EXPECT_EQ(found->signatureCell()->titleLabel()->text(), "个性签名");
    EXPECT_EQ(found->signatureCell()->reuseIdentifier(), "MISContactDetailCellId");
    driver.back();
    driver.settle();

    FoundUser longOne;
    // Forty letters without a space and then a sentence need several lines at the label's width of
    // 150.
    longOne.signature = std::string(40, 'w') + "，每天都是新的开始，认真对待每一个孩子和每一位家长";
    found = open(longOne);
    ASSERT_NE(found, nullptr);
    // The height limit is so large that only the width makes the text wrap, which gives the full
    // height of the signature.
    const double h = MISCommen::mis_heightWithFont(longOne.signature, platform::ui::UIFont::boldSystemFontOfSize(15),
                                                   CGSize{150, 100000});
    // Guards the test itself: the short row of 64 is 44 + 20, so a text no higher than 44 would
    // not show that the row grows.
    ASSERT_GT(h, 44);
    EXPECT_EQ(found->table()->rectForRowAtIndexPath({0, 0}).height(), h + 20);
    auto cell = found->signatureCell();
    // The labels' frames are read next, so any pending layout of the cell has to be done first.
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentLabel()->frame().height(), h);
    // The margin of 10 above the text and an equal one below are the 20 added to the row's height.
    EXPECT_EQ(cell->contentLabel()->frame().minY(), 10);
    EXPECT_EQ(cell->titleLabel()->frame().height(), h);
    // Zero means no limit on lines; a fixed number would cut off the text that the row has made
    // room for.
    EXPECT_EQ(cell->contentLabel()->numberOfLines(), 0);
}

TEST_F(FoundUserTest, AUserWhoConfirmsIsGreetedThroughTheAlert) {
    auto found = open(FoundUser{});
    ASSERT_NE(found, nullptr);
    driver.tap(found->addButton());
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "添加联系人");
    EXPECT_EQ(alert->message(), "打个招呼吧，对方确认后就可以添加为联系人");
    EXPECT_EQ(alert->alertViewStyle(), platform::ui::UIAlertViewStyle::PlainTextInput);
    // Cancelling must not send anything, and the button has to work again afterwards.
    driver.pickButton("取消");
    settleIO();
    EXPECT_EQ(server->requestCount(0x1209), 0u);

    driver.tap(found->addButton());
    // A greeting is optional: an empty one is still sent, as an empty string after the user's id.
    driver.topAlert()->textFieldAtIndex(0)->setText("");
    driver.pickButton("确定");
    EXPECT_EQ(sent(0x1209, 1), std::vector<std::string>{requestHex(0x1209, longBody(10005) + field(""))});
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});

    // Refused: the page stays to be tried again, with a greeting this time.
    reply(0x1210, 1, field("对方已拒绝"));
    driver.advance(3);
    driver.tap(found->addButton());
    driver.topAlert()->textFieldAtIndex(0)->setText("你好");
    driver.pickButton("确定");
    // The count runs on from the first request, so the second one, with the greeting, is at index
    // 1.
    EXPECT_EQ(sent(0x1209, 2).at(1), requestHex(0x1209, longBody(10005) + field("你好")));
}

TEST_F(FoundUserTest, AUserWhoDoesNotConfirmIsAskedAtOnce) {
    FoundUser user;
    user.check = false;
    auto found = open(user);
    ASSERT_NE(found, nullptr);
    driver.tap(found->addButton());
    EXPECT_EQ(driver.topAlert(), nullptr);
    // The body is the same as for an empty greeting in the alert; the server sees no difference
    // between the two ways.
    EXPECT_EQ(sent(0x1209, 1), std::vector<std::string>{requestHex(0x1209, longBody(10005) + field(""))});
}

TEST_F(FoundUserTest, SuccessGoesBackToTheSearchAndARefusalStaysWithItsText) {
    FoundUser user;
    user.check = false;
    auto found = open(user);
    ASSERT_NE(found, nullptr);
    driver.tap(found->addButton());
    sent(0x1209, 1);
    reply(0x1210, 1, field("对方已拒绝"));
    EXPECT_EQ(driver.topController(), found);
    EXPECT_TRUE(overlayTexts().empty());
    // Held in a variable so that begin and end belong to the same vector. The text is searched
    // for, so other toasts may be present as well.
    const auto toasts = toastTexts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "对方已拒绝"), toasts.end());

    driver.advance(3);
    driver.tap(found->addButton());
    sent(0x1209, 2);
    // Success needs no body: the result code alone closes the page, and the search page underneath
    // is on top again.
    reply(0x1210, 0, {});
    EXPECT_EQ(driver.topController(), search);
    EXPECT_TRUE(overlayTexts().empty());
}

} // namespace
} // namespace contactscreens
