/*
 * Checks how a label turns typed text into rich text with tappable web and phone links, and how
 * the page that shows a text in full reacts to them. Texts go in through setText, come out as link
 * targets with a four-character kind in front, and taps on them reach a delegate. The label tests
 * put a recording delegate there and compare its list of calls; the page tests let the page be the
 * delegate and look at what it opens, asks or copies. Touches go through the fixture's driver, so
 * a view has to be shown before it can be tapped.
 */
#include "support/UIFixture.h"

#include "Campus/MISWebViewController.h"
#include "Messaging/Widgets/MISContentLabel.h"
#include "Messaging/Widgets/MISShowContentViewController.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

namespace {

// The three callbacks write into one list, so comparing the whole list checks which callback came,
// in what order, and that no other came with it. A link is recorded as the target itself, prefix
// included.
struct RecordingContentDelegate : MISContentLabelDelegate {
    std::vector<std::string> calls;
    void didClickedLabel(MISContentLabel&) override { calls.push_back("clicked"); }
    void didLongPressLabel(MISContentLabel&) override { calls.push_back("long press"); }
    void didSelectLinkWithURL(MISContentLabel&, const std::string& url) override { calls.push_back(url); }
};

} // namespace

class MISContentLabelTest : public testsupport::UIFixture {
protected:
    // Puts a label on screen at the height its text needs. It starts with height 0, is measured at
    // width 300, and gets its frame again with the measured height, so that touches have an area
    // to land on.
    std::shared_ptr<MISContentLabel> shown(const std::string& text) {
        auto label = MISContentLabel::initWithFrame(CGRect{{10, 100}, {300, 0}});
        label->setFont(UIFont::systemFontOfSize(15));
        // The recorder belongs to the fixture, so it lives through the whole test and can be read
        // after the touches.
        label->setDelegate(recorder);
        label->setText(text);
        CGSize size;
        label->getSize(&size, nullptr, CGSize{300, 0});
        label->setFrame(CGRect{{10, 100}, {300, size.height}});
        auto vc = UIViewController::create();
        vc->view()->addSubview(label);
        show(vc);
        return label;
    }
    std::shared_ptr<RecordingContentDelegate> recorder = std::make_shared<RecordingContentDelegate>();
};

// ---- Markup ---------------------------------------------------------------------------------------------

struct ContentLinkCase {
    const char* name;
    std::string text;
    // Each link's target and where its text starts (UTF-16 units), in the text's order.
    std::vector<std::pair<std::string, size_t>> links;
    // Makes a failed case print its name instead of the raw bytes of the struct.
    friend void PrintTo(const ContentLinkCase& c, std::ostream* os) { *os << c.name; }
};

class ContentLabelLinksTest : public MISContentLabelTest, public ::testing::WithParamInterface<ContentLinkCase> {};

// Offsets count the characters before a link: in the repeated address, 11 for the first one, then
// a space, 和 and a space, give 14. A phone number becomes a link at the start of the text but not
// later in it, which is what the two cases with 回电 compare.
INSTANTIATE_TEST_SUITE_P(
    Texts, ContentLabelLinksTest,
    ::testing::Values(ContentLinkCase{"TypedTagsStayText", "a<b>b</b>", {}},
                      ContentLinkCase{"TypedAnchorStaysText", "<a href=URL:x>x</a>", {}},
                      ContentLinkCase{"AnAddressAmongWords", "看 http://a.cn/x 吧", {{"URL:http://a.cn/x", 2}}},
                      ContentLinkCase{"TheSameAddressTwice", "http://a.cn 和 http://a.cn",
                                      {{"URL:http://a.cn", 0}, {"URL:http://a.cn", 14}}},
                      ContentLinkCase{"ANumberFirst", "13812345678 回电", {{"TEL:13812345678", 0}}},
                      ContentLinkCase{"ANumberLater", "回电 13812345678", {}},
                      ContentLinkCase{"ANumberThenAnAddress", "13812345678 看 https://b.cn/p?q=1",
                                      {{"TEL:13812345678", 0}, {"URL:https://b.cn/p?q=1", 14}}}),
    [](const ::testing::TestParamInfo<ContentLinkCase>& info) { return std::string(info.param.name); });

TEST_P(ContentLabelLinksTest, TheTextShowsAsTypedWithItsLinksInPlace) {
    const auto& c = GetParam();
    auto label = MISContentLabel::create();
    label->setText(c.text);
    EXPECT_EQ(label->text(), c.text);
    // The first check reads back what was set, this one what the rich-text label shows once its
    // markup is read. A typed tag taken for markup would be missing here.
    EXPECT_EQ(label->label()->plainText(), c.text);
    const auto& links = label->label()->links();
    // Stops the test on a different count, since the loop below uses one index for both lists.
    ASSERT_EQ(links.size(), c.links.size());
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].target, c.links[i].first) << i;
        EXPECT_EQ(links[i].range.location, c.links[i].second) << i;
    }
}

// The word "changed", put straight into the inner label, acts as a marker: it survives if setText
// returns early for an equal text, and is overwritten if the markup is built again.
TEST_F(MISContentLabelTest, TheSameTextAgainBuildsNoMarkup) {
    auto label = MISContentLabel::create();
    label->setText("看 http://a.cn/x 吧");
    // Whatever the rich-text label holds now stays, since the text did not change.
    label->label()->setText("changed");
    label->setText("看 http://a.cn/x 吧");
    EXPECT_EQ(label->label()->text(), "changed");
    // One differing letter in the address is enough to build the markup again.
    label->setText("看 http://a.cn/y 吧");
    EXPECT_EQ(label->label()->links().at(0).target, "URL:http://a.cn/y");
}

TEST_F(MISContentLabelTest, TheLayersFillTheLabelBackToFrontAndTheLooksPassThrough) {
    auto label = MISContentLabel::initWithFrame(CGRect{{0, 0}, {200, 40}});
    // The size differs from the one given at creation, so layers that kept their first 200 by 40
    // would fail the frame check below.
    label->setFrame(CGRect{{5, 5}, {220, 60}});
    label->layoutIfNeeded();
    ASSERT_EQ(label->subviews().size(), 3u);
    // Subviews are listed back to front, so the mask button, being last, lies over the text and
    // can take touches meant for links.
    EXPECT_EQ(label->subviews()[0], label->bgView());
    EXPECT_EQ(label->subviews()[1], label->label());
    EXPECT_EQ(label->subviews()[2], label->maskButton());
    // Layer frames are in the label's own coordinates, hence the origin 0, 0 although the label
    // itself sits at 5, 5.
    for (const auto& layer : label->subviews()) EXPECT_EQ(layer->frame(), (CGRect{{0, 0}, {220, 60}}));
    EXPECT_FALSE(label->bgView()->isUserInteractionEnabled());
    EXPECT_FALSE(label->enableMaskButton());
    EXPECT_EQ(label->lineSpacing(), 3);
    label->setNumberOfLines(4);
    label->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    label->setTextAlignment(NSTextAlignment::Center);
    EXPECT_EQ(label->label()->numberOfLines(), 4);
    EXPECT_EQ(label->label()->lineBreakMode(), NSLineBreakMode::ByTruncatingTail);
    EXPECT_EQ(label->label()->textAlignment(), NSTextAlignment::Center);
}

// ---- Touches --------------------------------------------------------------------------------------------

TEST_F(MISContentLabelTest, ATappedLinkReportsItsTarget) {
    auto label = shown("看 http://a.cn/x 吧");
    // The driver finds the link by the text shown, while the delegate gets the target with its
    // "URL:" in front.
    driver.tapLink(label->label(), "http://a.cn/x");
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"URL:http://a.cn/x"});
}

TEST_F(MISContentLabelTest, WithTheMaskOnATapOnALinkIsATapOnTheLabel) {
    auto label = shown("看 http://a.cn/x 吧");
    label->setEnableMaskButton(true);
    EXPECT_TRUE(label->enableMaskButton());
    const auto& link = label->label()->links().at(0);
    // The point is asked of the inner label but used on the outer one. That works because the
    // inner label fills the outer from its origin, so both share coordinates.
    const auto at = label->label()->pointOfLink(link);
    ASSERT_TRUE(at);
    // Taps a place rather than a link, so whichever view lies on top there takes the touch: here
    // the mask button.
    driver.tapAt(label, *at);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"clicked"});
    label->setEnableMaskButton(false);
    driver.tapLink(label->label(), "http://a.cn/x");
    // The recorder is not emptied in between, so "clicked" from the masked tap still stands before
    // the link's target.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked", "URL:http://a.cn/x"}));
}

// The grey comes with the long press and stays after the finger is lifted; the next touch on the
// label takes it away.
TEST_F(MISContentLabelTest, ALongPressGreysTheLabelUntilTheNextTouch) {
    auto label = shown("一段很长的帖子");
    driver.longPress(label->label());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"long press"});
    EXPECT_EQ(label->bgView()->backgroundColor(), UIColor::lightGrayColor());
    driver.tap(label->label());
    EXPECT_EQ(label->bgView()->backgroundColor(), UIColor::clearColor());
}

TEST_F(MISContentLabelTest, TheMenuHidingClearsTheGrey) {
    auto label = shown("一段很长的帖子");
    driver.longPress(label->label());
    ASSERT_EQ(label->bgView()->backgroundColor(), UIColor::lightGrayColor());
    // The recording delegate shows no menu, so the notification is posted by hand and is the sole
    // cause of the clearing.
    platform::NotificationCenter::defaultCenter().postNotificationName(UIMenuControllerDidHideMenuNotification);
    EXPECT_EQ(label->bgView()->backgroundColor(), UIColor::clearColor());
}

TEST_F(MISContentLabelTest, AFreedLabelStopsObservingTheMenu) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Counted relative to what is there already, since other objects may observe the same
    // notification.
    const size_t before = center.observerCount(UIMenuControllerDidHideMenuNotification);
    auto label = MISContentLabel::create();
    EXPECT_EQ(center.observerCount(UIMenuControllerDidHideMenuNotification), before + 1);
    // Drops the test's reference. The count falls back only if nothing else keeps the label alive
    // and its destruction removes the observer.
    label.reset();
    EXPECT_EQ(center.observerCount(UIMenuControllerDidHideMenuNotification), before);
}

// ---- The full-text page ------------------------------------------------------------------------------------

class MISShowContentViewControllerTest : public testsupport::UIFixture {
protected:
    // Pushes the page onto a real navigation stack, because following a web link pushes a further
    // page there. The stack is kept in nav for the tests to look at.
    std::shared_ptr<MISShowContentViewController> open(const std::string& text) {
        auto root = UIViewController::create();
        nav = UINavigationController::initWithRootViewController(root);
        show(nav);
        auto page = MISShowContentViewController::initWithText(text);
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, false);
        driver.settle();
        return page;
    }
    std::shared_ptr<UINavigationController> nav;
};

TEST_F(MISShowContentViewControllerTest, TheLabelIsMeasuredOnceAndItsRowIsTwentyHigher) {
    auto page = open("第一行\n第二行");
    EXPECT_EQ(page->title(), "全文");
    const double sw = UIScreen::mainScreen()->bounds().width();
    // Two lines have one gap between them, so the line spacing of 3 is added once.
    const double height = 2 * TextMetrics::lineHeight(15) + 3;
    EXPECT_EQ(page->label()->frame(), (CGRect{{10, 10}, {sw - 20, height}}));
    EXPECT_EQ(page->label()->font().pointSize(), 15);
    EXPECT_EQ(page->label()->textColor(), UIColor::colorWithRed(53 / 255.0, 53 / 255.0, 53 / 255.0, 1));
    auto table = page->table();
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    // The row is the label's height plus the 10 above it, where its frame starts, and 10 below.
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).height(), height + 20);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyle::None);
    EXPECT_TRUE(page->label()->isDescendantOfView(table.get()));
}

TEST_F(MISShowContentViewControllerTest, ALongPressOffersCopyOnTheLabelAndCopyTakesTheTextAsSet) {
    // Holds a leading number, typed tags and an address at once, so a copy taken from the built
    // markup would differ from the text that was set.
    const std::string text = "13812345678 看 <b>http://a.cn/x</b>";
    auto page = open(text);
    driver.longPress(page->label()->label());
    auto menu = UIMenuController::sharedMenuController();
    ASSERT_TRUE(menu->isMenuVisible());
    EXPECT_EQ(menu->visibleItems(), (std::vector<UIMenuItem>{{"复制", "goCopy"}}));
    EXPECT_EQ(menu->targetView(), page->view());
    // The size is the label's and the origin its place in the row, so the menu points at the text
    // and not at the whole page.
    EXPECT_EQ(menu->targetRect(), (CGRect{{10, 10}, page->label()->frame().size}));
    driver.pickMenuItem("复制");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), text);
    EXPECT_FALSE(page->canPerformAction("paste"));
}

TEST_F(MISShowContentViewControllerTest, AWebLinkOpensTheBrowser) {
    auto page = open("看 http://a.cn/x 吧");
    driver.tapLink(page->label()->label(), "http://a.cn/x");
    auto browser = std::dynamic_pointer_cast<MISWebViewController>(nav->topViewController());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(browser->request());
    // The "URL:" of the link's target is gone by the time the browser gets its request.
    EXPECT_EQ(browser->request()->url, "http://a.cn/x");
    EXPECT_TRUE(browser->showActionButton);
    EXPECT_TRUE(browser->hidesBottomBarWhenPushed());
}

TEST_F(MISShowContentViewControllerTest, ANumberAsksBeforeItIsCalled) {
    auto page = open("13812345678 回电");
    driver.tapLink(page->label()->label(), "13812345678");
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "拨打电话？");
    EXPECT_EQ(sheet->tag(), 1011);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "呼叫13812345678");
    // The number is kept on the page between showing the sheet and the choice made on it.
    EXPECT_EQ(page->tempPhone, "13812345678");
    driver.pickButton("取消");
    EXPECT_TRUE(driver.openedURLs().empty());

    // Cancelling closed the sheet, so the link is tapped again to get a new one; button 0 is the
    // call button checked above.
    driver.tapLink(page->label()->label(), "13812345678");
    driver.pickButton(int64_t{0});
    EXPECT_EQ(driver.openedURLs(), std::vector<std::string>{"tel://13812345678"});
}

TEST_F(MISShowContentViewControllerTest, LinksOfAnotherKindOrTooShortAreIgnored) {
    auto page = open("x");
    // Handed to the callback directly. The four are an unknown kind, a prefix with nothing after
    // it, a target shorter than the four-character prefix, and one of exactly four characters that
    // is no prefix.
    for (const char* target : {"MAIL:a@b.cn", "URL:", "TEL", "abcd"}) page->didSelectLinkWithURL(*page->label(), target);
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(driver.topSheet());
}
