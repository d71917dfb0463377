// The page sheet on its own and as the browser opens it: its rows by style, its
// closing, and what the browser does with each item, WeChat shares included.
#include "support/UIFixture.h"

#include "Campus/MISWebActionSheet.h"
#include "Campus/MISWebViewController.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/sdk/WXApi.h"
#include "Platform/sdk/WXApiObject.h"
#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WebPages.h"
#include "Shell/MISNavigationViewController.h"

#include <algorithm>

using namespace platform::ui;
using platform::sdk::SendMessageToWXReq;
using platform::sdk::WXApi;
using platform::sdk::WXMediaMessage;
using platform::sdk::WXWebpageObject;

namespace {

constexpr const char* kSharePage = "http://pages.test/share";
// desp is a JSON number here, so the tests that expect the text "5" also check that a number is
// turned into text on its way to the share.
constexpr const char* kShareAnswer = R"({"title":"T","url":"http://u","desp":5})";

// One sheet style with the height of its panel and the texts of its rows, in the order the labels
// are found. The cancel button's title is not among the texts, because shownTexts() skips labels
// that sit in a button.
struct StyleCase {
    const char* name;
    int64_t style;
    double height;
    std::vector<std::string> texts;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in a
// failure message instead of the raw bytes of the struct.
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

} // namespace

class MISWebActionSheetTest : public testsupport::UIFixture {
protected:
    // Puts the sheet over a fresh empty screen and waits until its animation is over, so the
    // frames a test reads are final. A second call in one test replaces `sheet` but keeps what
    // `actions` has recorded so far.
    std::shared_ptr<MISWebActionSheet> showSheet(int64_t style) {
        show(UIViewController::create());
        sheet = MISWebActionSheet::initWithStyle(style);
        // The block writes into the fixture through `this`, so it may run only while the test is
        // alive. It records the type and, in the same moment, how visible the sheet still is.
        sheet->setActionBlock([this](int64_t type) {
            actions.push_back(type);
            sheetAlphaAtAction = sheet->alpha();
        });
        sheet->show();
        driver.settle();
        return sheet;
    }
    std::vector<std::string> shownTexts() {
        std::vector<std::string> texts;
        for (const auto& v : driver.all(Driver::byKind<UILabel>().within(sheet))) {
            auto label = std::static_pointer_cast<UILabel>(v);
            // A button's title is a label whose superview is the button, so the superview check
            // drops "取消" and keeps the captions that stand beside or under the pictures. Empty
            // labels are dropped too, which keeps the expected lists to what a person can read.
            if (!label->text().empty() && !std::dynamic_pointer_cast<UIButton>(label->superview())) texts.push_back(label->text());
        }
        return texts;
    }

    std::shared_ptr<MISWebActionSheet> sheet;
    std::vector<int64_t> actions;
    // -1 lies outside the range of an alpha value, so a test that expects 0 cannot pass by
    // accident when the action block has not run.
    double sheetAlphaAtAction = -1;
};

class MISWebActionSheetStyleTest : public MISWebActionSheetTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(MISWebActionSheetStyleTest, EachStyleShowsItsRowsAndHasItsHeight) {
    // The frames below are for a screen of 375 by 667 points, which the first check pins down. On
    // another screen size every number in this test would have to change with it.
    const StyleCase& c = GetParam();
    showSheet(c.style);
    EXPECT_EQ(sheet->frame(), (CGRect{{0, 0}, {375, 667}}));
    EXPECT_EQ(sheet->superview(), driver.window());
    // The order of the list matters: the cover comes first and the panel after it, so the panel is
    // drawn over the cover and gets the touches in its own area.
    EXPECT_EQ(sheet->subviews(), (std::vector<std::shared_ptr<UIView>>{sheet->bgView(), sheet->contentView()}));
    // The panel rests on the bottom edge: with the plain style's 140 points it starts at 667 - 140
    // = 527, with the 270 points of the other two styles at 397.
    EXPECT_EQ(sheet->contentView()->frame(), (CGRect{{0, 667 - c.height}, {375, c.height}}));
    EXPECT_EQ(shownTexts(), c.texts);
    auto cancel = driver.get<UIButton>(Driver::byText("取消"));
    // This frame is in the panel's coordinates. The button fills the lowest 40 points, so it
    // starts at 100 in a panel of 140 points and at 230 in one of 270.
    EXPECT_EQ(cancel->frame(), (CGRect{{0, c.height - 40}, {375, 40}}));
}

// The share row adds 130 points, whether it holds two items or one: both styles with "分享到:" are
// 270 high against 140. The lambda uses the case name as the end of the test name, so names must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Styles, MISWebActionSheetStyleTest,
    ::testing::Values(StyleCase{"Plain", MISWebActionSheetStylePlain, 140, {"刷新", "返回主页"}},
                      StyleCase{"Share", MISWebActionSheetStyleShare, 270, {"分享到:", "微信好友", "朋友圈", "刷新", "返回主页"}},
                      StyleCase{"ClassCircle", MISWebActionSheetStyleClassCircle, 270, {"分享到:", "班级圈", "刷新", "返回主页"}}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// The tag is how a tapped picture is told apart. The item with tag 1001 reports type 1 in
// AnItemClosesTheSheetFirstThenRunsItsAction, so a changed tag also changes what the browser is
// asked to do.
TEST_F(MISWebActionSheetTest, ItemsCarryTheirTypesInTheirTagsAndPictures) {
    showSheet(MISWebActionSheetStyleShare);
    const std::pair<int64_t, const char*> items[] = {{1000, "Web.bundle/MISShare2WXSession"},
                                                     {1001, "Web.bundle/MISShare2WXTimeLine"},
                                                     {1003, "Web.bundle/MISActionRefresh"},
                                                     {1004, "Web.bundle/MISActionBack"}};
    for (const auto& [tag, image] : items) {
        // The cast gives null both when no view has the tag and when the view is not a button. The
        // ASSERT stops the test in either case before the pointer is used.
        auto button = std::dynamic_pointer_cast<UIButton>(sheet->viewWithTag(tag));
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_EQ(button->imageForState(UIControlStateNormal)->name(), image);
        EXPECT_EQ(button->frame(), (CGRect{{5, 5}, {50, 50}}));
        // Each picture sits in a cell of its own. With the picture ending at 5 + 50 = 55, the cell
        // of 80 points keeps 25 points beneath it.
        EXPECT_EQ(button->superview()->frame().size, (CGSize{60, 80}));
    }
    // viewWithTag searches the whole sheet, so null here means that the share style has no view
    // with this tag at any depth, hidden ones included.
    EXPECT_EQ(sheet->viewWithTag(1002), nullptr);
}

TEST_F(MISWebActionSheetTest, ShowingFadesInAndSlidesThePanelUp) {
    show(UIViewController::create());
    // create() takes no style, and the next line shows that such a sheet is a plain one. The 527
    // at the end of the test rests on that style's height of 140.
    sheet = MISWebActionSheet::create();
    EXPECT_EQ(sheet->style(), MISWebActionSheetStylePlain);
    // Before show() the panel lies just below the visible area, its top edge on the screen's
    // bottom edge. That is the starting point of the slide.
    EXPECT_EQ(sheet->contentView()->frame().minY(), 667);
    // Cleared after the screen and the sheet have been set up, so the log holds only what show()
    // itself animates.
    AnimationLog::clear();
    sheet->show();
    const auto entries = AnimationLog::entries();
    // Exactly one entry means that the fade and the slide run in the same animation. It is an
    // ASSERT because entries[0] is read next.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].duration, 0.25);
    // There is no settle() between show() and these checks. As in UIKit, a view's properties hold
    // their end values as soon as the animation has been started: alpha 1 and a top edge of 667 -
    // 140 = 527.
    EXPECT_EQ(sheet->alpha(), 1);
    EXPECT_EQ(sheet->contentView()->frame().minY(), 527);
}

TEST_F(MISWebActionSheetTest, TheDimmedCoverAndCancelCloseWithoutAnAction) {
    // The second round gets a new screen and a new sheet from showSheet(). `actions` is not
    // emptied in between, so the check in the second round covers both ways of closing.
    for (bool byCover : {true, false}) {
        showSheet(MISWebActionSheetStyleShare);
        // The share panel starts at 667 - 270 = 397, so the point (100, 100) is well above it and
        // the touch lands on the cover.
        if (byCover)
            driver.tapAt(sheet->bgView(), CGPoint{100, 100});
        else
            driver.tap(Driver::byText("取消"));
        // The sheet has to be gone as soon as the tap returns, with its panel back at 667, where a
        // new sheet's panel starts.
        EXPECT_EQ(sheet->superview(), nullptr) << byCover;
        EXPECT_EQ(sheet->contentView()->frame().minY(), 667);
        EXPECT_TRUE(actions.empty());
    }
}

TEST_F(MISWebActionSheetTest, AnItemClosesTheSheetFirstThenRunsItsAction) {
    showSheet(MISWebActionSheetStyleShare);
    auto button = std::dynamic_pointer_cast<UIButton>(sheet->viewWithTag(1001));
    // The handler is called directly instead of through driver.tap(), which leaves the closing
    // animation pending. Only so can the next line look at the moment between the tap and the end
    // of the animation.
    sheet->tapIcon(*button);
    EXPECT_TRUE(actions.empty()); // not before the sheet is hidden
    driver.settle();
    EXPECT_EQ(actions, std::vector<int64_t>{1});
    // The alpha was stored inside the action block. 0 proves that the fade had ended before the
    // action ran; reading the sheet's alpha now would not tell the order.
    EXPECT_EQ(sheetAlphaAtAction, 0);
    EXPECT_EQ(sheet->superview(), nullptr);
}

// ---- The browser's sheet ---------------------------------------------------------------------------------------

class MISWebBrowserSheetTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        WebPageScript page;
        page.title = "分享页";
        // The key is the exact text of the script the browser evaluates. The tab pages in
        // MISWebTabsTest ask with "getShareInfo();" instead, so an answer filed under that text
        // would not reach this browser.
        page.answers["getShareToWeChat()"] = kShareAnswer;
        WebPages::script(kSharePage, page);
        WXApi::registerApp("wx-test", "QLTeacherPVL");
    }
    void signIn() {
        auto setting = MISSetting::sharedSetting();
        // An id other than 0 together with a sid makes a signed-in user. Tests may call this
        // before or after openBrowser(), since the style is chosen when the sheet is opened.
        setting->userId = 10001;
        setting->sid = "S1";
    }
    // The browser pushed over a first page, its page loaded.
    void openBrowser(const std::string& url = kSharePage) {
        // The empty first page gives the browser something to be popped back to. The stack holds
        // two controllers after this method, which BackToHomePopsTheBrowser relies on.
        first = UIViewController::create();
        nav = MISNavigationViewController::initWithRootViewController(first);
        show(nav);
        browser = MISWebViewController::initWithURLString(url);
        nav->pushViewController(browser, false);
        // Lets the page load and its share function be read, so a sheet opened right after this
        // already knows the link.
        driver.settle();
    }
    void tapMore() {
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDetail"));
        auto sheets = driver.all(Driver::byKind<MISWebActionSheet>());
        // A failed ASSERT in a helper leaves only the helper, not the test. `sheet` would then
        // still be what it was before: null or the sheet of an earlier call.
        ASSERT_EQ(sheets.size(), 1u);
        sheet = std::static_pointer_cast<MISWebActionSheet>(sheets.front());
    }

    std::shared_ptr<UIViewController> first;
    std::shared_ptr<MISNavigationViewController> nav;
    std::shared_ptr<MISWebViewController> browser;
    std::shared_ptr<MISWebActionSheet> sheet;
};

TEST_F(MISWebBrowserSheetTest, EveryFinishedLoadReadsThePagesShareFunction) {
    openBrowser();
    EXPECT_EQ(browser->shareTitle(), "T");
    EXPECT_EQ(browser->shareURLString(), "http://u");
    EXPECT_EQ(browser->shareDescription(), "5");
    const auto& scripts = browser->webView()->evaluatedScripts();
    // The answer is looked for by the script's text, so this fails if the browser takes its values
    // from anywhere but a call of this function.
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), "getShareToWeChat()"), scripts.end());
    // A page without the function leaves nothing to share.
    browser->webView()->followLink("http://pages.test/plain");
    driver.settle();
    // The three values are optionals and must be empty here, not empty texts. The values of the
    // page before are dropped rather than kept, or the old link would be shared from the new page.
    EXPECT_FALSE(browser->shareTitle());
    EXPECT_FALSE(browser->shareURLString());
    EXPECT_FALSE(browser->shareDescription());
}

TEST_F(MISWebBrowserSheetTest, SignedInWithALinkTheSheetOffersTheShares) {
    signIn();
    openBrowser();
    tapMore();
    // Both conditions hold here: a signed-in user and a page that gave a link. The next test takes
    // away one of them at a time and gets the plain sheet.
    EXPECT_EQ(sheet->style(), MISWebActionSheetStyleShare);
    EXPECT_EQ(sheet->contentView()->frame().height(), 270);
}

TEST_F(MISWebBrowserSheetTest, SignedOutOrWithoutALinkTheSheetHasTheActionsOnly) {
    openBrowser(); // signed out, with a link
    tapMore();
    EXPECT_EQ(sheet->contentView()->frame().height(), 140);
    // The first sheet has to go before the second tapMore(), which accepts exactly one sheet in
    // the window.
    driver.tap(Driver::byText("取消"));
    signIn();
    // The browser stays open while the user signs in and the page changes. The second sheet
    // therefore shows that both conditions are looked at anew on each opening.
    browser->webView()->followLink("http://pages.test/plain"); // signed in, no link
    driver.settle();
    tapMore();
    EXPECT_EQ(sheet->contentView()->frame().height(), 140);
}

TEST_F(MISWebBrowserSheetTest, RefreshReloadsThePageOnceTheSheetIsHidden) {
    openBrowser();
    // Remembered before the sheet is opened, because the list already contains the reading made by
    // the first load.
    const size_t scriptsBefore = browser->webView()->evaluatedScripts().size();
    tapMore();
    driver.tap(Driver::byImage("Web.bundle/MISActionRefresh"));
    EXPECT_EQ(driver.all(Driver::byKind<MISWebActionSheet>()).size(), 0u);
    // The reload loaded the page again: its share function was read once more.
    const auto& scripts = browser->webView()->evaluatedScripts();
    // Counting starts at the remembered offset, so the first load's call is left out. One call
    // means one finished load: 0 would be no reload, 2 a page loaded twice.
    EXPECT_EQ(std::count(scripts.begin() + static_cast<long>(scriptsBefore), scripts.end(), "getShareToWeChat()"), 1);
    // A reload leaves the history as it was. Loading the address again as a new request could add
    // a second entry and give the back button a step to the same page.
    EXPECT_EQ(browser->webView()->historyURLs(), std::vector<std::string>{kSharePage});
}

TEST_F(MISWebBrowserSheetTest, BackToHomePopsTheBrowser) {
    openBrowser();
    tapMore();
    driver.tap(Driver::byImage("Web.bundle/MISActionBack"));
    // Two controllers were on the stack, so 1 means that the browser is gone and the first page
    // shows again.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(MISWebBrowserSheetTest, TheWeChatItemsShareThePagesLink) {
    signIn();
    openBrowser();
    // The numbers are the WeChat SDK's scenes: 0 is a chat, 1 the timeline. They are also the two
    // items' tags less 1000.
    const std::pair<const char*, int> items[] = {{"Web.bundle/MISShare2WXSession", 0}, {"Web.bundle/MISShare2WXTimeLine", 1}};
    auto icon = Utils::resourceFilePath("TeacherAppIcon60x60@2x", "png");
    ASSERT_TRUE(icon);
    const std::string iconBytes = Utils::contentsOfFile(*icon).value_or("");
    // Without this check an unreadable icon would give an empty text, and the comparison with
    // thumbData below would pass for a share that carries no picture.
    ASSERT_FALSE(iconBytes.empty());
    size_t sent = 0;
    for (const auto& [item, scene] : items) {
        tapMore();
        driver.tap(Driver::byImage(item));
        const auto requests = WXApi::sentRequests();
        // sentRequests() keeps the earlier requests, so the count has to grow to 1 and then 2.
        // That shows each tap sends exactly one request and that back() is the one just sent.
        ASSERT_EQ(requests.size(), ++sent) << item;
        auto request = std::dynamic_pointer_cast<SendMessageToWXReq>(requests.back());
        ASSERT_NE(request, nullptr);
        // bText false marks the request as a media message, so WeChat reads `message` and not a
        // plain text.
        EXPECT_FALSE(request->bText);
        EXPECT_EQ(request->scene, scene);
        ASSERT_NE(request->message, nullptr);
        EXPECT_EQ(request->message->title, "T");
        EXPECT_EQ(request->message->description, "5");
        EXPECT_EQ(request->message->mediaTagName, "");
        EXPECT_EQ(request->message->messageExt, "");
        EXPECT_EQ(request->message->thumbData, iconBytes);
        // The link travels in the media object, not in the message itself. The cast fails for any
        // other kind of media, such as an image.
        auto page = std::dynamic_pointer_cast<WXWebpageObject>(request->message->mediaObject);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->webpageUrl, "http://u");
    }
}

TEST_F(MISWebBrowserSheetTest, WithoutWeChatAShareSaysSoAndSendsNothing) {
    signIn();
    // WeChat is missing from before the browser opens. The share items are still offered, since
    // the sheet depends on the user and the link; the tap is what brings up the alert.
    WXApi::setWXAppInstalled(false);
    openBrowser();
    tapMore();
    driver.tap(Driver::byImage("Web.bundle/MISShare2WXSession"));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您尚未安装微信，不可使用此功能");
    EXPECT_TRUE(WXApi::sentRequests().empty());
    EXPECT_FALSE(browser->canShareToWX());
    WXApi::setWXAppInstalled(true);
    // The same browser answers differently once the flag is turned, so the answer is worked out on
    // each call and not stored when the browser opens.
    EXPECT_TRUE(browser->canShareToWX());
}

TEST_F(MISWebBrowserSheetTest, EveryScreenSharesALinkThroughItsBaseClass) {
    show(UIViewController::create());
    auto screen = MISViewController::create();
    // Called on a bare screen that is not itself shown, with nobody signed in by the test and no
    // web page: the method needs nothing but its three texts.
    screen->shareToWXTimeLineTitle("标题", "http://link.test/x", "说明");
    const auto requests = WXApi::sentRequests();
    // One request must exist before front() is read; on an empty list front() would be undefined
    // behaviour.
    ASSERT_EQ(requests.size(), 1u);
    auto request = std::dynamic_pointer_cast<SendMessageToWXReq>(requests.front());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->scene, 1);
    EXPECT_EQ(request->message->title, "标题");
    EXPECT_EQ(request->message->description, "说明");
    EXPECT_EQ(std::dynamic_pointer_cast<WXWebpageObject>(request->message->mediaObject)->webpageUrl, "http://link.test/x");
}

// ---- The toolbar's link sheet --------------------------------------------------------------------------------

TEST_F(MISWebBrowserSheetTest, TheLinkSheetCopiesTheLinkOrOpensItInSafari) {
    openBrowser();
    // Calls the toolbar button's handler directly. This sheet is a system action sheet, found with
    // driver.topSheet(), and not the MISWebActionSheet that tapMore() looks for.
    browser->actionButtonTapped();
    auto linkSheet = driver.topSheet();
    ASSERT_NE(linkSheet, nullptr);
    EXPECT_EQ(linkSheet->title(), "");
    // The count is an ASSERT because the titles at 0 and 1 are read next. The cancel button is
    // found through its own index, so the test does not fix its place.
    ASSERT_EQ(linkSheet->numberOfButtons(), 3);
    EXPECT_EQ(linkSheet->buttonTitleAtIndex(0), "复制链接");
    EXPECT_EQ(linkSheet->buttonTitleAtIndex(1), "用 Safari 打开");
    EXPECT_EQ(linkSheet->buttonTitleAtIndex(linkSheet->cancelButtonIndex()), "取消");
    driver.pickButton("复制链接");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), kSharePage);
    // A picked button closes the sheet, so each of the three choices needs a sheet of its own.
    browser->actionButtonTapped();
    driver.pickButton("用 Safari 打开");
    EXPECT_EQ(driver.openedURLs(), std::vector<std::string>{kSharePage});
    browser->actionButtonTapped();
    driver.pickButton("取消");
    // Still the one address from the Safari choice: neither copying nor cancelling opens anything.
    EXPECT_EQ(driver.openedURLs().size(), 1u);
}
