// The toolbar's items left to right (flexible spaces sharing the room left, fixed spaces
// at their width, plain items as buttons a person taps by title), and a gradient layer as
// a view's mask: drawn as opaque as its alphas, ignored by the snapshot.
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Platform/ui/CAGradientLayer.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIToolbar.h"
#include "Platform/ui/UIViewController.h"

#include <string>

using namespace platform::ui;
using testsupport::pixelAt;

namespace {

// Each call makes a new item, so one bar can hold several spaces.
std::shared_ptr<UIBarButtonItem> flexibleSpace() {
    return UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr);
}

std::shared_ptr<UIBarButtonItem> fixedSpace(double width) {
    auto item = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace, nullptr);
    item->setWidth(width);
    return item;
}

} // namespace

// Shows one empty bar per test. A test sets the items and settles the driver before it reads
// frames, as frames come from the laid-out buttons.
class ToolbarTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto vc = UIViewController::create();
        // 375 wide from x = 0, so the right edge in the tests below is 375.
        bar = UIToolbar::initWithFrame(CGRect{{0, 400}, {375, 44}});
        vc->view()->addSubview(bar);
        show(vc);
    }
    std::shared_ptr<UIBarButtonItem> titled(const std::string& title) {
        // The title is captured by value because the action runs on a tap, long after the caller's
        // string is gone.
        return UIBarButtonItem::initWithTitle(title, UIBarButtonItemStyle::Plain, [this, title] { taps.push_back(title); });
    }
    // Finds the button inside the bar only, so the same title elsewhere on the screen is not
    // picked. The frame is in window coordinates: x equals the bar's own x, while y includes the
    // bar's 400.
    CGRect frameOf(const std::string& title) {
        return Snapshot::frameInWindow(*driver.get(Driver::byText(title).within(bar)));
    }
    std::shared_ptr<UIToolbar> bar;
    std::vector<std::string> taps;
};

TEST_F(ToolbarTest, AFlexibleSpaceThenAButtonThenAFixedSpacePutsTheButtonByTheRightEdge) {
    bar->setItems({flexibleSpace(), titled("完成"), fixedSpace(20)});
    driver.settle();
    const CGRect done = frameOf("完成");
    // 375 less the fixed 20. The flexible space takes all the room on the left, so the button's
    // width does not matter here.
    EXPECT_EQ(done.maxX(), 355);
    EXPECT_EQ(done.minY(), 400);
    EXPECT_EQ(done.height(), 44);
    // Spaces show nothing: the bar holds the one button.
    EXPECT_EQ(bar->subviews().size(), 1u);
    // The spaces stay in the item list although they have no view.
    EXPECT_EQ(bar->items().size(), 3u);
    // The line breaks and indents are part of the match: the button's line must directly follow
    // the toolbar's, with no line for a space.
    EXPECT_NE(driver.snapshot().find("    toolbar\n      button \"完成\"\n"), std::string::npos) << driver.snapshot();
}

TEST_F(ToolbarTest, FlexibleSpacesShareTheRoomLeftEquallyAndItemsRunLeftToRight) {
    bar->setItems({fixedSpace(10), titled("左"), flexibleSpace(), titled("中"), flexibleSpace(), titled("右")});
    driver.settle();
    // The three titles are one wide character each, so one measured width serves for all.
    const double w = frameOf("左").width();
    EXPECT_EQ(frameOf("左").minX(), 10);
    // With w = 35, for instance, each space gets (375 - 10 - 105) / 2 = 130, which puts 中 at 175
    // and 右 from 340 to 375.
    const double share = (375 - 10 - 3 * w) / 2;
    EXPECT_EQ(frameOf("中").minX(), 10 + w + share);
    EXPECT_EQ(frameOf("右").maxX(), 375);
}

TEST_F(ToolbarTest, ItemsThatOverfillTheBarLeaveFlexibleSpacesEmpty) {
    // The fixed widths alone make 400, more than 375, so the room left is negative. The flexible
    // space must then count as 0: a negative width would pull the button left of 300.
    bar->setItems({fixedSpace(300), flexibleSpace(), titled("完成"), fixedSpace(100)});
    driver.settle();
    EXPECT_EQ(frameOf("完成").minX(), 300);
}

TEST_F(ToolbarTest, NewItemsReplaceTheShownOnesAndButtonsAreTappedByTitle) {
    bar->setItems({titled("取消"), flexibleSpace(), titled("完成")});
    driver.settle();
    bar->setItems({flexibleSpace(), titled("完成")});
    driver.settle();
    EXPECT_FALSE(driver.query(Driver::byText("取消")));
    driver.tap(Driver::byText("完成"));
    // One entry only: the replaced button with the same title did not fire as well.
    EXPECT_EQ(taps, std::vector<std::string>{"完成"});
    DriverConsole console;
    std::string out;
    // The console's tap runs the same action, so it adds a second entry.
    console.execute("tap 完成", out);
    EXPECT_EQ(taps, (std::vector<std::string>{"完成", "完成"})) << out;
}

TEST_F(ToolbarTest, TheBlackStyleDarkensTheBar) {
    // Read before the style changes, to compare with afterwards.
    const auto light = bar->backgroundColor();
    EXPECT_EQ(bar->barStyle(), UIBarStyle::Default);
    bar->setBarStyle(UIBarStyle::Black);
    EXPECT_NE(bar->backgroundColor(), light);
    ASSERT_TRUE(bar->backgroundColor());
    EXPECT_LT(bar->backgroundColor()->red(), 0.5);
    EXPECT_GT(light->red(), 0.9);
}

class GradientMaskTest : public testsupport::UIFixture {};

TEST_F(GradientMaskTest, AVerticalAlphaGradientFadesTheViewAtItsEdgesInThePictureOnly) {
    auto vc = UIViewController::create();
    auto list = UIView::initWithFrame(CGRect{{100, 100}, {100, 100}});
    list->setBackgroundColor(UIColor::whiteColor());
    // The lambda shows the view and takes the snapshot while there is no mask yet.
    const std::string before = [&] {
        vc->view()->addSubview(list);
        show(vc);
        return driver.snapshot({.allViews = true, .frames = true});
    }();
    auto mask = CAGradientLayer::layer();
    // A mask's frame is in the view's own coordinates. The view's frame, at (100, 100), would put
    // the mask wholly outside the view.
    mask->frame = list->bounds();
    mask->colors = {UIColor::clearColor(), UIColor::whiteColor(), UIColor::whiteColor(), UIColor::clearColor()};
    mask->locations = {0, 0.1, 0.9, 1};
    list->layer().mask = mask;
    EXPECT_EQ(driver.snapshot({.allViews = true, .frames = true}), before);

    // At scale 1 a point is a pixel, and index 3 of a pixel is its alpha.
    auto picture = Renderer::view(*list, 1);
    ASSERT_TRUE(picture);
    // Row 0 has its centre at 0.5 of the 10-point fade: 0.05 × 255 is about 13. Row 5 gives 0.55 ×
    // 255, about 140, and row 99 mirrors row 0.
    EXPECT_LE(pixelAt(*picture, 50, 0)[3], 13);
    EXPECT_NEAR(pixelAt(*picture, 50, 5)[3], 140, 15);
    EXPECT_EQ(pixelAt(*picture, 50, 20)[3], 255);
    EXPECT_EQ(pixelAt(*picture, 50, 50)[3], 255);
    EXPECT_LE(pixelAt(*picture, 50, 99)[3], 13);
    // The view's own opacity multiplies in.
    list->setAlpha(0.5);
    // Drawn again, since the first picture was made before the alpha changed; 255 × 0.5 is about
    // 128.
    picture = Renderer::view(*list, 1);
    EXPECT_NEAR(pixelAt(*picture, 50, 50)[3], 128, 1);
}

TEST_F(GradientMaskTest, NothingOutsideTheMasksFrameIsDrawnAndUnplacedStopsSpreadEvenly) {
    auto view = UIView::initWithFrame(CGRect{{0, 0}, {20, 40}});
    view->setBackgroundColor(UIColor::rgb(255, 0, 0));
    auto mask = CAGradientLayer::layer();
    // Covers only the top half of the 40-high view.
    mask->frame = CGRect{{0, 0}, {20, 20}};
    mask->colors = {UIColor::whiteColor(), UIColor::clearColor()};
    EXPECT_EQ(mask->stops().size(), 2u);
    EXPECT_EQ(mask->stops()[1].first, 1);
    view->layer().mask = mask;
    auto picture = Renderer::view(*view, 1);
    ASSERT_TRUE(picture);
    // Red stays full while the alpha falls: the colour read back is not multiplied by the alpha.
    EXPECT_EQ(pixelAt(*picture, 10, 0)[0], 255);
    EXPECT_GE(pixelAt(*picture, 10, 0)[3], 245);
    EXPECT_NEAR(pixelAt(*picture, 10, 10)[3], 128, 15);
    EXPECT_EQ(pixelAt(*picture, 10, 30)[3], 0);
}

TEST_F(GradientMaskTest, AGradientSublayerDrawsItsColoursInItsFrame) {
    auto view = UIView::initWithFrame(CGRect{{0, 0}, {20, 20}});
    auto layer = CAGradientLayer::layer();
    layer->frame = CGRect{{0, 0}, {20, 10}};
    // Two equal colours give the same blue at every point of the gradient, so the test checks only
    // where it is drawn.
    layer->colors = {UIColor::rgb(0, 0, 255), UIColor::rgb(0, 0, 255)};
    view->layer().addSublayer(layer);
    auto picture = Renderer::view(*view, 1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(pixelAt(*picture, 5, 5), (testsupport::Pixel{0, 0, 255, 255}));
    // Row 15 is below the layer's frame, and the view has no background of its own.
    EXPECT_EQ(pixelAt(*picture, 5, 15)[3], 0);
}

TEST(GradientStopsTest, LocationsAreKeptWithinZeroToOneAndNeverFall) {
    CAGradientLayer layer;
    layer.colors = {UIColor::whiteColor(), UIColor::whiteColor(), UIColor::whiteColor()};
    // -1 is raised to 0, and 0.3 is raised to the 0.6 before it.
    layer.locations = {-1, 0.6, 0.3};
    const auto s = layer.stops();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].first, 0);
    EXPECT_EQ(s[1].first, 0.6);
    EXPECT_EQ(s[2].first, 0.6);
    layer.locations = {0, 1}; // not one per colour: spread evenly
    EXPECT_EQ(layer.stops()[1].first, 0.5);
}
