// A public account's profile as a teacher uses it: the header, the introduction's row,
// the two button bars, following and unfollowing over the session (answers, refusals,
// offline, answers heard only on screen), the chat and the avatar full screen; and the
// standalone search form.
#include "Contacts/ContactScreensTestSupport.h"

#include "Contacts/MISPubAccountDetailViewController.h"
#include "Contacts/MISSearchPubAccountViewController.h"
#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Shell/Settings/MISSettingTitleContentMultiCell.h"

#include "Platform/ui/Keyboard.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UITextField.h"

namespace contactscreens {
namespace {

using platform::ui::CGRect;
using platform::ui::Driver;

// Each test calls open() first, since the helpers below read `page`. A second open() in one test
// pushes a new pair of pages on top and points `under` and `page` at them, so later checks concern
// the newer profile only.
class PubAccountProfileTest : public ContactScreensFixture {
protected:
    // With no arguments the account has neither introduction nor avatar, which gives a profile
    // without rows and with the stock picture. Tests that need either one pass it in.
    std::shared_ptr<MISContactPublic> news(const std::string& intro = "", const std::string& avatar = "") {
        auto a = MISContactPublic::create();
        a->contactID = 40001;
        // Differs from contactID on purpose of the checks: the expected request bodies are built
        // from 40001, so a page that sent this id instead would fail them.
        a->contactRelaID = 1040001;
        a->contactName = "阳光校园资讯";
        a->pinyinName = "yangguangxiaoyuanzixun";
        a->contactType = 4;
        a->signature = intro;
        a->avatarAdress = avatar;
        return a;
    }
    // `type` decides the button bar: 1 is a followed account (message and unfollow), 2 one not yet
    // followed (follow alone).
    std::shared_ptr<MISPubAccountDetailViewController> open(const std::shared_ptr<MISContactPublic>& account,
                                                            int64_t type) {
        // A page under the profile, as the subscriptions list lies there.
        under = push(MISViewController::create());
        // Pushed second, so that when the profile closes itself the top controller is `under`; the
        // tests for success compare against exactly that.
        page = push(MISPubAccountDetailViewController::initContactPublic(account, type));
        return page;
    }
    // Compares the whole normal-state title of the bar's direct subviews and gives nullptr when
    // none matches, so tests use it to prove a button's absence as well as its presence.
    std::shared_ptr<platform::ui::UIButton> buttonTitled(const std::string& title) {
        for (const auto& view : page->buttonBar()->subviews())
            if (auto b = std::dynamic_pointer_cast<platform::ui::UIButton>(view);
                b && b->titleForState(platform::ui::UIControlStateNormal) == title)
                return b;
        return nullptr;
    }
    // The toasts on the page's own view (it shows them there, also as it leaves).
    std::vector<std::string> pageToasts() const { return testsupport::toastTexts(*page->view()); }
    // Searches the direct children of `main`, not the navigation stack, and gives nullptr while no
    // browser is open.
    std::shared_ptr<MISPhotoBrowserController> browser() const {
        for (const auto& child : main->childViewControllers())
            if (auto b = std::dynamic_pointer_cast<MISPhotoBrowserController>(child)) return b;
        return nullptr;
    }

    std::shared_ptr<MISViewController> under;
    // Holding the page here keeps it and its view alive after it has left the stack, so
    // pageToasts() can still read the toast of a successful follow or unfollow.
    std::shared_ptr<MISPubAccountDetailViewController> page;
};

// ---- Layout -------------------------------------------------------------------------------------

TEST_F(PubAccountProfileTest, NoIntroductionMeansNoRowsOnlyHeaderAndButtons) {
    open(news(), 1);
    // The section stays even without rows, because the account header and the button bar are that
    // section's header and footer.
    ASSERT_EQ(page->sections().size(), 1u);
    EXPECT_TRUE(page->sections()[0].items.empty());
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page->table()->rectForHeaderInSection(0).height(), 100);
    EXPECT_EQ(page->table()->rectForFooterInSection(0).height(), 95);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), nullptr);
    // 603 is 667 less the 64 points of the bars at the top; nothing is taken off for a tab bar.
    EXPECT_EQ(page->table()->frame(), (CGRect{{0, 0}, {375, 603}}));
}

TEST_F(PubAccountProfileTest, AOneLineIntroductionGetsTheLeastRowALongOneItsHeightAndTen) {
    open(news("校园新闻"), 1);
    ASSERT_EQ(page->sections()[0].items.size(), 1u);
    const auto& row = page->sections()[0].items[0];
    EXPECT_EQ(row.title, "简介");
    EXPECT_EQ(row.content, "校园新闻");
    EXPECT_EQ(row.type, MISContactDetailRowType::Text);
    // The row item keeps its measured height, below 55; the least height is applied only when the
    // table asks for the row's height, as the next check shows. Code that reads row.height
    // directly doesn't get the 55.
    EXPECT_LT(row.height, 55);
    EXPECT_EQ(page->table()->rectForRowAtIndexPath({0, 0}).height(), 55);
    auto cell = std::dynamic_pointer_cast<MISSettingTitleContentMultiCell>(page->table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), "简介");
    EXPECT_EQ(cell->titleLabel()->textColor(), platform::ui::UIColor::grayColor());
    EXPECT_EQ(cell->contentLabel()->text(), "校园新闻");

    // Long enough to wrap over several lines at 150 points, so that the measured height and not
    // the least one decides.
    const std::string longIntro = "每周的校园活动、比赛喜报、食堂菜单和安全提醒，都在这里第一时间发布，欢迎家长和老师关注。";
    open(news(longIntro), 1);
    // Measured in the 15-point system font within 150 points.
    const double h =
        MISCommen::mis_sizeWithFont(longIntro, platform::ui::UIFont::systemFontOfSize(15), {150, 20000}).height;
    // Guards the checks below: were h + 10 not above 55, the table's answer would be the least
    // height and would say nothing about the added ten.
    EXPECT_GT(h + 10, 55);
    EXPECT_EQ(page->sections()[0].items[0].height, h + 10);
    EXPECT_EQ(page->table()->rectForRowAtIndexPath({0, 0}).height(), h + 10);
}

TEST_F(PubAccountProfileTest, TheHeaderHoldsTheAvatarOverItsButtonAndTheNameBesideIt) {
    open(news(), 1);
    auto header = page->accountHeaderView();
    EXPECT_EQ(header->frame(), (CGRect{{0, 0}, {375, 100}}));
    driver.settle();
    // The order of the subviews matters: the button lies at the back and the avatar, with the same
    // frame, in front of it. The avatar tests also rely on these indexes, tapping subview 0 and
    // expecting subview 1 as the picture's source.
    ASSERT_EQ(header->subviews().size(), 3u);
    auto button = std::dynamic_pointer_cast<platform::ui::UIButton>(header->subviews()[0]);
    auto avatar = std::dynamic_pointer_cast<platform::ui::UIImageView>(header->subviews()[1]);
    auto name = std::dynamic_pointer_cast<platform::ui::UILabel>(header->subviews()[2]);
    ASSERT_TRUE(button && avatar && name);
    EXPECT_EQ(avatar->frame(), (CGRect{{10, 10}, {80, 80}}));
    EXPECT_EQ(button->frame(), avatar->frame());
    // The account has no avatar address here, so the stock picture shows.
    EXPECT_EQ(avatar->image()->name(), "Public");
    EXPECT_EQ(avatar->layer().cornerRadius, 10);
    EXPECT_EQ(name->text(), "阳光校园资讯");
    EXPECT_EQ(button->accessibilityLabel(), "阳光校园资讯"); // the avatar is spoken as the account's name
    // The avatar ends at 10 + 80 = 90 and a gap of 10 follows; on the right the name stops 10
    // short of 375.
    EXPECT_EQ(name->frame().minX(), 100);
    EXPECT_EQ(name->frame().maxX(), 365);
    EXPECT_EQ(name->frame().midY(), avatar->frame().midY());
}

TEST_F(PubAccountProfileTest, TheHeaderShowsOneLineOfALongName) {
    // A name of 64 KB, as the server may send one: the header lays out its start.
    std::string name = "A";
    // 65536 / 3 gives 21845 characters of three bytes in UTF-8, 65535 bytes, and the leading \"A\"
    // makes it 65536. That one byte also puts the characters at offsets 1, 4, 7 and so on, so a
    // cut at a byte count divisible by three would split one.
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "张";
    auto account = news();
    account->contactName = name;
    open(account, 1);
    auto header = page->accountHeaderView();
    driver.settle();
    ASSERT_EQ(header->subviews().size(), 3u);
    auto label = std::dynamic_pointer_cast<platform::ui::UILabel>(header->subviews()[2]);
    ASSERT_TRUE(label);
    // The expected text comes from the same helper and limit as the shared code offers, so a
    // change of kShownLineLength needs no change here.
    EXPECT_EQ(label->text(), Utils::shownText(name, Utils::kShownLineLength));
}

TEST_F(PubAccountProfileTest, AFollowedAccountHasMessageOverUnfollowOthersOneFollowButton) {
    open(news(), 1);
    driver.settle();
    auto message = buttonTitled("发送消息");
    auto unfollow = buttonTitled("取消关注");
    ASSERT_TRUE(message && unfollow);
    // Two buttons of 40 with 5 above, between and below: 5 + 40 + 5 + 40 + 5 = 95. The second
    // therefore starts at 50, and both are 375 − 2 × 10 = 355 wide.
    EXPECT_EQ(page->buttonBar()->frame().height(), 95);
    EXPECT_EQ(message->frame(), (CGRect{{10, 5}, {355, 40}}));
    EXPECT_EQ(unfollow->frame(), (CGRect{{10, 50}, {355, 40}}));
    EXPECT_EQ(message->imageForState(platform::ui::UIControlStateNormal)->name(), "Profile_msg.png");
    // The unfollow title ends in these same two characters; it doesn't count as a match because
    // buttonTitled() compares whole titles.
    EXPECT_EQ(buttonTitled("关注"), nullptr);

    open(news(), 2);
    driver.settle();
    auto follow = buttonTitled("关注");
    ASSERT_NE(follow, nullptr);
    // One button needs 5 + 40 + 5 = 50, and the table's footer has to shrink with the bar.
    EXPECT_EQ(page->buttonBar()->frame().height(), 50);
    EXPECT_EQ(page->table()->rectForFooterInSection(0).height(), 50);
    EXPECT_EQ(follow->frame(), (CGRect{{10, 5}, {355, 40}}));
    EXPECT_EQ(buttonTitled("发送消息"), nullptr);
}

// ---- Following and unfollowing ----------------------------------------------------------------

TEST_F(PubAccountProfileTest, FollowingWaitsSendsTheIdAndClosesThePageOnSuccess) {
    open(news(), 2);
    driver.tap(Driver::byText("关注"));
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
    // The body carries the account's contactID, and exactly one request goes out for one tap.
    EXPECT_EQ(sent(0x1279, 1), std::vector<std::string>{requestHex(0x1279, longBody(40001))});
    reply(0x127A, 0, {});
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_EQ(pageToasts(), std::vector<std::string>{"关注成功"});
    // The page has popped itself without a further tap; only status 0 does this, as the refusal
    // test below shows.
    EXPECT_EQ(driver.topController(), under);
    // The whole contact list is asked for, which brings the account in.
    EXPECT_EQ(sent(0x1203, 1), std::vector<std::string>{requestHex(0x1203, testsupport::hex("02 00"))});
}

TEST_F(PubAccountProfileTest, ARefusalShowsTheServersTextAndThePageStays) {
    open(news(), 2);
    driver.tap(Driver::byText("关注"));
    // The result is dropped; the call stands here so that the request has gone out before the
    // server answers it.
    sent(0x1279, 1);
    reply(0x127A, 1, errorText("公众号不存在"));
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_EQ(pageToasts(), std::vector<std::string>{"公众号不存在"});
    EXPECT_EQ(driver.topController(), page);
    // The follow button is still in the bar, so the user can try again.
    EXPECT_NE(buttonTitled("关注"), nullptr);
}

TEST_F(PubAccountProfileTest, UnfollowingSendsTheIdAndClosesThePageOnSuccess) {
    open(news(), 1);
    driver.tap(Driver::byText("取消关注"));
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
    EXPECT_EQ(sent(0x121A, 1), std::vector<std::string>{requestHex(0x121A, longBody(40001))});
    reply(0x121B, 0, {});
    // Unlike the overlay, which goes with the answer, the toast stays on the view of the page that
    // has just closed.
    EXPECT_EQ(pageToasts(), std::vector<std::string>{"取消关注成功"});
    EXPECT_EQ(driver.topController(), under);
}

TEST_F(PubAccountProfileTest, ARefusedUnfollowShowsTheServersText) {
    open(news(), 1);
    driver.tap(Driver::byText("取消关注"));
    sent(0x121A, 1);
    reply(0x121B, 1, errorText("操作失败"));
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_EQ(pageToasts(), std::vector<std::string>{"操作失败"});
    EXPECT_EQ(driver.topController(), page);
}

// One button of the profile: the account type that shows it, its title, and the code of the
// request that must not go out when it is tapped offline.
struct PubAccountOfflineCase {
    const char* name;
    int64_t type;
    const char* button;
    int16_t code;
};

class PubAccountOfflineTest : public PubAccountProfileTest,
                              public ::testing::WithParamInterface<PubAccountOfflineCase> {};

TEST_P(PubAccountOfflineTest, OfflineTheButtonSaysSoSendsNothingAndLeavesNoOverlay) {
    open(news(), GetParam().type);
    // Cut off only after the page has opened, so the tap itself is what meets the missing
    // connection.
    offline();
    driver.tap(Driver::byText(GetParam().button));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"没有连接网络"});
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_EQ(driver.topController(), page);
    // Gives a request sent by mistake time to reach the server; without it a count of zero would
    // prove little.
    settleIO();
    EXPECT_EQ(server->requestCount(GetParam().code), 0u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PubAccountOfflineTest,
                         ::testing::Values(PubAccountOfflineCase{"Follow", 2, "关注", 0x1279},
                                           PubAccountOfflineCase{"Unfollow", 1, "取消关注", 0x121A}),
                         [](const ::testing::TestParamInfo<PubAccountOfflineCase>& info) {
                             // Becomes the test name's suffix, so each case's name must be unique
                             // and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// The answers are heard only while the page is on screen.
TEST_F(PubAccountProfileTest, AnAnswerWhileAnotherPageCoversItIsNotTaken) {
    open(news(), 2);
    driver.tap(Driver::byText("关注"));
    sent(0x1279, 1);
    // Pushed after the request is out and before its answer, so the profile is off screen when the
    // success arrives. Had the page taken that answer, it would have shown its toast and closed.
    auto cover = push(MISViewController::create());
    reply(0x127A, 0, {});
    EXPECT_EQ(driver.topController(), cover);
    // No toast came; the wait ended with its answer, and its overlay with it.
    driver.settle();
    EXPECT_TRUE(pageToasts().empty());
    EXPECT_FALSE(page->isWaitingForAttention());
}

// ---- Chat and avatar ----------------------------------------------------------------------------

TEST_F(PubAccountProfileTest, SendMessageOpensTheChatOnTheTabsRoot) {
    open(news(), 1);
    driver.tap(Driver::byText("发送消息"));
    auto chat = std::dynamic_pointer_cast<MISChatViewController>(driver.topController());
    ASSERT_NE(chat, nullptr);
    // Both the profile and the page under it are gone from the stack, so going back from the chat
    // leads to the tab's root and not to the profile.
    EXPECT_EQ(stack->viewControllers(), (std::vector<std::shared_ptr<platform::ui::UIViewController>>{root, chat}));
    // Compares pointers: the chat works on the very account object the profile shows.
    EXPECT_EQ(chat->contactUser, page->contactPublic());
    EXPECT_TRUE(chat->hidesBottomBarWhenPushed());
}

// `avatar` is the account's address as stored, `url` what the browser must be given, and `image`
// the name of the picture passed along, where an empty string means that no picture may be passed.
struct PubAccountAvatarCase {
    const char* name;
    const char* avatar;
    const char* url;
    const char* image;
};

class PubAccountAvatarTest : public PubAccountProfileTest, public ::testing::WithParamInterface<PubAccountAvatarCase> {};

TEST_P(PubAccountAvatarTest, TheAvatarOpensFullScreenFromItsView) {
    open(news("", GetParam().avatar), 1);
    driver.settle();
    auto header = page->accountHeaderView();
    // Taps the button behind the avatar, while the browser must name the image view at index 1 as
    // the picture's origin.
    driver.tap(header->subviews()[0]);
    auto shown = browser();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->photos().size(), 1u);
    const auto& photo = shown->photos()[0];
    EXPECT_EQ(photo->fromImageView, header->subviews()[1]);
    EXPECT_EQ(photo->imageURL, GetParam().url);
    // Tests the first character, which is the terminating zero when the case names no picture.
    if (*GetParam().image) {
        ASSERT_NE(photo->image, nullptr);
        EXPECT_EQ(photo->image->name(), GetParam().image);
    } else {
        EXPECT_EQ(photo->image, nullptr);
    }
}

// In \"Given\" the address holds two parts divided by '#'; the browser gets the part before it,
// the big picture, and no image. In \"None\" there is no URL, so the stock picture itself is
// handed over.
INSTANTIATE_TEST_SUITE_P(Avatars, PubAccountAvatarTest,
                         ::testing::Values(PubAccountAvatarCase{"None", "", "", "Public"},
                                           PubAccountAvatarCase{"Given", "http://a/big.jpg#http://a/small.jpg",
                                                                "http://a/big.jpg", ""}),
                         [](const ::testing::TestParamInfo<PubAccountAvatarCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The standalone search form -----------------------------------------------------------------

class PubAccountSearchFormTest : public ContactScreensFixture {
protected:
    void SetUp() override {
        // Has to come first, since push() works on what the base fixture sets up.
        ContactScreensFixture::SetUp();
        form = push(MISSearchPubAccountViewController::create());
    }
    std::shared_ptr<MISSearchPubAccountViewController> form;
};

TEST_F(PubAccountSearchFormTest, TheFormTakesTheKeyboardWithItsNumberPad) {
    EXPECT_EQ(form->title(), "查找公众号");
    // No tap came before this: opening the form alone gives the field the focus.
    EXPECT_TRUE(form->textField()->isFirstResponder());
    EXPECT_EQ(form->textField()->placeholder(), "请输入公众号");
    EXPECT_EQ(form->textField()->keyboardType(), platform::ui::UIKeyboardType::NumberPad);
    EXPECT_EQ(form->searchButton()->titleForState(platform::ui::UIControlStateNormal), "查找");
    driver.settle();
    EXPECT_EQ(form->searchButton()->frame().width(), 60);
}

TEST_F(PubAccountSearchFormTest, AnEmptyTextIsRefused) {
    driver.tap(form->searchButton());
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "输入内容不能为空");
    // Lets a request sent despite the alert arrive before the count is read.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1277), 0u);
}

TEST_F(PubAccountSearchFormTest, ATextIsSentUnderAnOverlayInThePageThatTheAnswerTakesAway) {
    driver.type(form->textField(), "40001");
    driver.tap(form->searchButton());
    // Searching puts the keyboard away before the answer is there.
    EXPECT_FALSE(form->textField()->isFirstResponder());
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
    EXPECT_EQ(driver.overlays().front()->superview(), form->view());
    // The number goes out as the text typed, in field(), not as a long like the id in the follow
    // request.
    EXPECT_EQ(sent(0x1277, 1), std::vector<std::string>{requestHex(0x1277, field("40001"))});
    reply(0x1278, 0, intBody(0));
    EXPECT_TRUE(overlayTexts().empty());
}

} // namespace
} // namespace contactscreens
