/*
 * Checks a search bar's delegate calls and drawing, and how a pan recogniser shares a drag with a
 * scroll view. The bar tests type and tap through the driver, then compare a recorder's list of
 * calls, where order matters and a missing entry shows what is not reported. The pan test repeats
 * one drag with the delegate's answer switched in between. The drawing test renders the bar at
 * scale 2 and finds the magnifier and text by colour, so its coordinates are pixels, twice the
 * points.
 */
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Platform/ui/Renderer.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {
struct SearchBarRecorder : UISearchBarDelegate {
    std::vector<std::string> calls;
    bool allowBegin = true;
    // Logged before answering, so a refused attempt to begin still leaves its entry.
    std::optional<bool> searchBarShouldBeginEditing(UISearchBar&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void searchBarTextDidBeginEditing(UISearchBar&) override { calls.push_back("didBegin"); }
    void textDidChange(UISearchBar&, const std::string& text) override { calls.push_back("change " + text); }
    void searchBarCancelButtonClicked(UISearchBar&) override { calls.push_back("cancel"); }
    void searchBarSearchButtonClicked(UISearchBar&) override { calls.push_back("search"); }
};

// The answer is read when the recogniser asks, so a test can switch it between two drags without
// setting the delegate again.
struct SimultaneousAnswer : UIGestureRecognizerDelegate {
    bool answer = false;
    std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&,
                                                                           UIGestureRecognizer&) override {
        return answer;
    }
};
} // namespace

class SearchBarAndSimultaneousPanTest : public testsupport::UIFixture {};

TEST_F(SearchBarAndSimultaneousPanTest, TheSearchBarReportsUserEditsCancelAndSearchButNotCodeChanges) {
    auto vc = UIViewController::create();
    auto bar = UISearchBar::initWithFrame(CGRectMake(0, 0, 375, 44));
    bar->setPlaceholder("搜索");
    auto recorder = std::make_shared<SearchBarRecorder>();
    bar->setDelegate(recorder);
    vc->view()->addSubview(bar);
    show(vc);

    // The field keeps 8 points of margin: 375 - 16 = 359 wide and 44 - 16 = 28 high.
    EXPECT_EQ(bar->textField()->frame(), CGRectMake(8, 8, 359, 28));
    EXPECT_TRUE(bar->cancelButton()->isHidden());
    driver.type(bar->textField(), "王");
    // Text set from code replaces what was typed but makes no "change 李" entry in the list below.
    bar->setText("李");
    EXPECT_EQ(bar->text(), "李");
    driver.pressReturn();
    bar->setShowsCancelButton(true);
    driver.settle();
    EXPECT_FALSE(bar->cancelButton()->isHidden());
    // Showing the cancel button takes 359 - 307 = 52 points from the field. The driver settles
    // first, so the frame is read at rest.
    EXPECT_EQ(bar->textField()->frame().width(), 307);
    driver.tap(bar->cancelButton());
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"shouldBegin", "didBegin", "change 王", "search", "cancel"}));

    const std::string snap = driver.snapshot();
    EXPECT_NE(snap.find("searchbar"), std::string::npos) << snap;
    // The bar only reports the cancel tap; with no search display attached, its text stays.
    EXPECT_NE(snap.find("李"), std::string::npos) << snap;
}

TEST_F(SearchBarAndSimultaneousPanTest, ARefusedBeginKeepsTheFocusAway) {
    auto vc = UIViewController::create();
    auto bar = UISearchBar::initWithFrame(CGRectMake(0, 0, 375, 44));
    auto recorder = std::make_shared<SearchBarRecorder>();
    recorder->allowBegin = false;
    bar->setDelegate(recorder);
    vc->view()->addSubview(bar);
    show(vc);
    driver.tap(bar->textField());
    EXPECT_FALSE(bar->textField()->isFirstResponder());
    // The refusal stops everything after the question: there is no "didBegin" and the field does
    // not become first responder.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"shouldBegin"}));
}

TEST_F(SearchBarAndSimultaneousPanTest, APanThatRecognisesSimultaneouslyLetsTheScrollViewDragToo) {
    auto vc = UIViewController::create();
    auto list = UIScrollView::initWithFrame(CGRectMake(0, 0, 375, 667));
    list->setContentSize(CGSizeMake(375, 2000));
    list->setContentOffset(CGPointMake(0, 500));
    std::vector<int> translations;
    // Keeps the vertical translation from each call of the handler, cut to a whole number.
    auto pan = UIPanGestureRecognizer::initWithTarget([&](UIGestureRecognizer& g) {
        translations.push_back(int(static_cast<UIPanGestureRecognizer&>(g).translationInView(nullptr).y));
    });
    auto answer = std::make_shared<SimultaneousAnswer>();
    pan->setDelegate(answer);
    list->addGestureRecognizer(pan);
    vc->view()->addSubview(list);
    show(vc);

    driver.drag(CGPointMake(100, 400), CGPointMake(100, 300), 2); // alone: the pan takes the touch
    // The drag goes up 100 points in 2 steps, so the handler sees 0, then -50 and -100, and -100
    // once more.
    EXPECT_EQ(translations, (std::vector<int>{0, -50, -100, -100}));
    EXPECT_EQ(list->contentOffset().y, 500);

    // The same drag again, with only the delegate's answer changed. The pan reports the same
    // translations, and now the list scrolls as well.
    answer->answer = true;
    translations.clear();
    driver.drag(CGPointMake(100, 400), CGPointMake(100, 300), 2);
    EXPECT_EQ(translations, (std::vector<int>{0, -50, -100, -100}));
    // The finger moves up by 100, so the offset grows from 500 to 600.
    EXPECT_EQ(list->contentOffset().y, 600);
}

namespace {
using testsupport::Pixel;

// The smallest rectangle of pixels inside `area` (pixels) for which `match` holds.
std::optional<CGRect> searchBarInk(const UIImage& image, const CGRect& area, const std::function<bool(const Pixel&)>& match) {
    // The minimums start far above any coordinate in these pictures and the maximums at -1, so the
    // first match sets all four. An x1 still at -1 means nothing matched.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y)
        for (int x = int(area.minX()); x < int(area.maxX()); ++x)
            if (match(testsupport::pixelAt(image, x, y))) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    // Both ends are matching pixels, hence the + 1: a single pixel gives a width of 1.
    return CGRect{{double(x0), double(y0)}, {double(x1 - x0 + 1), double(y1 - y0 + 1)}};
}

// The magnifier and the placeholder: mid greys; typed text: near black.
bool searchGrey(const Pixel& p) { return p[3] == 255 && p[0] < 215 && p[0] > 60 && std::abs(p[0] - p[2]) < 20; }
// Red below 60 here and above 60 in searchGrey, so no pixel counts as both.
bool searchDark(const Pixel& p) { return p[3] == 255 && p[0] < 60 && p[1] < 60 && p[2] < 60; }
} // namespace

// The platform's search bar: a rounded white field on the grey bar, a magnifier and the
// placeholder centred in it while it is empty and not being edited, the magnifier at the
// field's left and the text after it once the person types.
TEST_F(SearchBarAndSimultaneousPanTest, TheSearchBarIsDrawnAsARoundedFieldWithAMagnifierAndItsPlaceholder) {
    using testsupport::pixelAt;
    auto vc = UIViewController::create();
    auto bar = UISearchBar::initWithFrame(CGRectMake(0, 0, 320, 44));
    vc->view()->addSubview(bar);
    show(vc);
    // The picture is 640 by 88 pixels. The area stays within the field's edges, so the grey bar
    // and the rounded corners are not taken for ink.
    const CGRect inside{{24, 22}, {592, 44}}; // the field's inside, pixels at scale 2
    for (const std::string placeholder : {"", "搜索"}) {
        SCOPED_TRACE(placeholder);
        bar->setPlaceholder(placeholder);
        auto picture = Renderer::view(*bar, 2);
        ASSERT_TRUE(picture);
        EXPECT_EQ(pixelAt(*picture, 320, 20), (Pixel{255, 255, 255, 255})); // the field
        // The field's outer corner, 8 points in from the bar's edges. It would be white if the
        // field were a plain rectangle.
        EXPECT_NE(pixelAt(*picture, 16, 16), (Pixel{255, 255, 255, 255})); // its rounded corner
        const auto ink = searchBarInk(*picture, inside, searchGrey);
        ASSERT_TRUE(ink);
        // Half of the 640 pixels, with 8 to spare either way. With a placeholder, the magnifier
        // and text are centred together.
        EXPECT_NEAR(ink->midX(), 320, 8); // centred
        EXPECT_GT(ink->height(), 16);    // at least the magnifier's height
        if (placeholder.empty())
            EXPECT_LT(ink->width(), 40); // the magnifier alone
        else
            EXPECT_GT(ink->width(), 80); // the magnifier and "搜索" after it
    }

    driver.type(bar->textField(), "li");
    auto picture = Renderer::view(*bar, 2);
    // The magnifier at the left of the field (its first 23 points), the typed text after it.
    const auto icon = searchBarInk(*picture, CGRect{{16, 22}, {46, 44}}, searchGrey);
    const auto text = searchBarInk(*picture, inside, searchDark);
    ASSERT_TRUE(icon && text);
    EXPECT_GT(icon->width(), 16);
    // The text starts to the right of the magnifier, but by less than 20 pixels, which is 10
    // points.
    EXPECT_GT(text->minX(), icon->maxX());
    EXPECT_LT(text->minX(), icon->maxX() + 20);
}
