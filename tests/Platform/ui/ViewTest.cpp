/*
 * Checks the view layer through its public calls: geometry and transforms, values that can be set
 * and taken back, autoresizing, animations, the application's URL handling, snapshots, and how
 * buttons lay out title and image. Tests hang views in the fixture's window when they need window
 * coordinates, layout or a snapshot, and use the driver to run pending work or describe the
 * screen. Layout results are read after layoutIfNeeded(), and animation completions after the
 * driver has settled.
 */
#include "support/UIFixture.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <numbers>

using namespace platform::ui;

class ViewTest : public testsupport::UIFixture {};

TEST_F(ViewTest, GeometryReadsBackExactlyAndConvertsBetweenViews) {
    auto outer = UIView::initWithFrame(CGRectMake(10.25, 20.5, 200, 300));
    auto inner = UIView::initWithFrame(CGRectMake(5, 7, 50, 60));
    outer->addSubview(inner);
    window->addSubview(outer);
    EXPECT_EQ(inner->frame(), CGRectMake(5, 7, 50, 60));
    // Half the size added to the origin: 5 + 25 and 7 + 30.
    EXPECT_EQ(inner->center(), CGPointMake(30, 37));
    // A null view stands for the window, so the origins add up: 10.25 + 5 and 20.5 + 7.
    EXPECT_EQ(inner->convertRectToView(inner->bounds(), nullptr), CGRectMake(15.25, 27.5, 50, 60));
    EXPECT_EQ(outer->convertPointFromView(CGPointMake(15.25, 27.5), nullptr), CGPointMake(5, 7));
    // Children are placed relative to the bounds origin, so their window position drops by 100:
    // 27.5 becomes -72.5.
    outer->setBounds(CGRectMake(0, 100, 200, 300)); // a scrolled origin moves what is inside
    EXPECT_EQ(inner->convertPointToView(CGPointZero, nullptr), CGPointMake(15.25, -72.5));
    // Scaling works about the centre, which stays at (30, 37): a size of 100 × 120 around it
    // starts at (-20, -23). The bounds keep the untransformed size.
    inner->setTransform(CGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(inner->frame(), CGRectMake(-20, -23, 100, 120));
    EXPECT_EQ(inner->bounds().size, CGSizeMake(50, 60));
    // The search starts with the view itself, and 0 is the tag of a view that was given none.
    EXPECT_EQ(outer->viewWithTag(0), outer);
    inner->setTag(5);
    EXPECT_EQ(outer->viewWithTag(5), inner);
}

TEST_F(ViewTest, AQuarterTurnedViewTakesTheFramesSidesCrosswise) {
    // A list turned on its side: its rows, laid out downwards, run from left to right.
    auto list = UIView::initWithFrame(CGRectMake(0, 0, 10, 10));
    // The transform is set before the frame, so setFrame has to undo the turn to find the bounds:
    // 295 × 49 outside is 49 × 295 inside.
    list->setTransform(CGAffineTransformMakeRotation(-std::numbers::pi / 2));
    list->setFrame(CGRectMake(0, 0, 295, 49));
    window->addSubview(list);
    EXPECT_NEAR(list->bounds().width(), 49, 1e-9);
    EXPECT_NEAR(list->bounds().height(), 295, 1e-9);
    const CGRect frame = list->frame();
    EXPECT_NEAR(frame.origin.x, 0, 1e-9);
    EXPECT_NEAR(frame.origin.y, 0, 1e-9);
    EXPECT_NEAR(frame.width(), 295, 1e-9);
    EXPECT_NEAR(frame.height(), 49, 1e-9);
    // The point lies (-24.5, -47.5) from the centre of the bounds. The turn makes that (-47.5,
    // 24.5), and from the frame's centre (147.5, 24.5) it leads to (100, 49).
    const CGPoint down = list->convertPointToView(CGPointMake(0, 100), nullptr);
    EXPECT_NEAR(down.x, 100, 1e-9);
    EXPECT_NEAR(down.y, 49, 1e-9);
    // A row turned back: upright again, as long as the rectangle is high.
    auto row = UIView::initWithFrame(CGRectMake(0, 0, 10, 10));
    // Turned the opposite way, so the two turns cancel in the window.
    row->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
    // Given in the list's own coordinates, where the row is 49 wide and 60 high; its bounds are
    // therefore 60 × 49.
    row->setFrame(CGRectMake(0, 100, 49, 60));
    list->addSubview(row);
    EXPECT_NEAR(row->bounds().width(), 60, 1e-9);
    EXPECT_NEAR(row->bounds().height(), 49, 1e-9);
    // The row's own top left corner is (49, 100) in the list, which the list's turn carries to
    // (100, 0) in the window.
    const CGPoint corner = row->convertPointToView(CGPointZero, nullptr);
    EXPECT_NEAR(corner.x, 100, 1e-9);
    EXPECT_NEAR(corner.y, 0, 1e-9);
}

TEST_F(ViewTest, AWholeTurnIsTheIdentityAndAViewTurnedByItTakesItsFrame) {
    // In doubles the sine of 2π is about -2.4e-16 and not 0, so a matrix filled with the raw
    // results would differ slightly from the identity. Quarter turns must come out exact for the
    // same reason.
    EXPECT_TRUE(CGAffineTransformMakeRotation(2 * std::numbers::pi).isIdentity());
    EXPECT_EQ(CGAffineTransformMakeRotation(std::numbers::pi / 2), (CGAffineTransform{0, 1, -1, 0, 0, 0}));
    // An arrow turned back round before its first layout is sized by it as any view.
    auto arrow = UIView::create();
    arrow->setTransform(CGAffineTransformMakeRotation(2 * std::numbers::pi));
    // With an exact identity the frame is taken over without rounding, which the two exact
    // comparisons below rely on.
    arrow->setFrame(CGRectMake(350, 20, 15, 15));
    EXPECT_EQ(arrow->bounds().size, CGSizeMake(15, 15));
    EXPECT_EQ(arrow->frame(), CGRectMake(350, 20, 15, 15));
}

// A transform, a tint, an owning controller and constraints are kept aside, made on the
// first set: what is set reads back, and what is taken back is gone, whether the view had
// other such values before or not.
TEST_F(ViewTest, WhatOnlySomeViewsAreGivenReadsBackAndIsTakenBack) {
    // The test id is another of the rarer values. Setting it first covers a view that already has
    // such values when the others arrive.
    for (const bool withTestId : {false, true}) {
        SCOPED_TRACE(withTestId ? "a view with a test id" : "a plain view");
        auto view = UIView::initWithFrame(CGRectMake(10, 20, 30, 40));
        if (withTestId) view->setAccessibilityIdentifier("plain");
        EXPECT_TRUE(view->transform().isIdentity());
        EXPECT_FALSE(view->tintColor());
        EXPECT_TRUE(view->constraints().empty());
        EXPECT_EQ(view->viewController(), nullptr);

        view->setTransform(CGAffineTransformMakeScale(2, 2));
        // Twice the size around the unchanged centre (25, 40): 60 × 80 starting at (-5, 0).
        EXPECT_EQ(view->frame(), CGRectMake(-5, 0, 60, 80));
        view->setTransform(CGAffineTransformIdentity);
        EXPECT_TRUE(view->transform().isIdentity());
        EXPECT_EQ(view->frame(), CGRectMake(10, 20, 30, 40));

        view->setTintColor(UIColor::redColor());
        EXPECT_EQ(view->tintColor(), UIColor::redColor());
        // An empty optional takes the tint back, so that the view again reports none of its own.
        view->setTintColor(std::nullopt);
        EXPECT_FALSE(view->tintColor());

        auto child = UIView::create();
        // The bar in the format below stands for the superview of c, so the child has to be added
        // before the constraints are made.
        view->addSubview(child);
        auto pinned = NSLayoutConstraint::constraintsWithVisualFormat("H:|-5-[c]", 0, {}, {{"c", child}});
        view->addConstraints(pinned);
        EXPECT_EQ(view->constraints(), pinned);
        view->removeConstraints(pinned);
        EXPECT_TRUE(view->constraints().empty());

        auto screen = std::make_shared<UIViewController>();
        // The local pointer keeps the controller alive while the view is asked for it.
        view->setViewControllerInternal(screen);
        EXPECT_EQ(view->viewController(), screen);
        view->setViewControllerInternal(nullptr);
        EXPECT_EQ(view->viewController(), nullptr);
        // Taking the other values back must not carry the test id away with them.
        EXPECT_EQ(view->accessibilityIdentifier(), withTestId ? "plain" : "");
    }
}

// Buttons, labels and image views keep their rarer values aside too: insets, a shadow and
// highlight colour, animation frames read back and go back to their defaults, whether
// something else of the kind was set before or not.
TEST_F(ViewTest, RarerValuesOfButtonsLabelsAndImageViewsReadBackAndAreTakenBack) {
    // Four different numbers, so that sides mixed up in storing or reading would show.
    const UIEdgeInsets insets = UIEdgeInsetsMake(1, 2, 3, 4);
    for (const bool givenBefore : {false, true}) {
        SCOPED_TRACE(givenBefore ? "with other values set first" : "with nothing set before");
        auto button = UIButton::create();
        // Gives the button a value of its own before the insets are set, for the second round of
        // the loop.
        if (givenBefore) button->setTitle(std::string("好"), UIControlStateNormal);
        button->setContentEdgeInsets(insets);
        button->setTitleEdgeInsets(insets);
        button->setImageEdgeInsets(insets);
        EXPECT_EQ(button->contentEdgeInsets(), insets);
        EXPECT_EQ(button->titleEdgeInsets(), insets);
        EXPECT_EQ(button->imageEdgeInsets(), insets);
        button->setContentEdgeInsets(UIEdgeInsetsZero);
        button->setTitleEdgeInsets(UIEdgeInsetsZero);
        button->setImageEdgeInsets(UIEdgeInsetsZero);
        EXPECT_EQ(button->contentEdgeInsets(), UIEdgeInsetsZero);
        EXPECT_EQ(button->titleEdgeInsets(), UIEdgeInsetsZero);
        EXPECT_EQ(button->imageEdgeInsets(), UIEdgeInsetsZero);

        auto label = UILabel::create();
        // The shadow offset has a default that is not zero, so it must be right even when nothing
        // was ever set.
        EXPECT_EQ(label->shadowOffset(), (CGSize{0, -1}));
        if (givenBefore) label->setShadowOffset(CGSize{2, 2});
        label->setShadowColor(UIColor::whiteColor());
        label->setHighlightedTextColor(UIColor::redColor());
        EXPECT_EQ(label->shadowColor(), UIColor::whiteColor());
        EXPECT_EQ(label->highlightedTextColor(), UIColor::redColor());
        label->setShadowColor(std::nullopt);
        label->setHighlightedTextColor(std::nullopt);
        // An offset has no empty state; taking it back means setting the default again.
        label->setShadowOffset(CGSize{0, -1});
        EXPECT_FALSE(label->shadowColor());
        EXPECT_FALSE(label->highlightedTextColor());
        EXPECT_EQ(label->shadowOffset(), (CGSize{0, -1}));

        auto icon = UIImageView::create();
        if (givenBefore) icon->setAnimationDuration(2);
        icon->setAnimationImages({UIImage::placeholder("frame", CGSize{4, 4})});
        icon->setAnimationRepeatCount(3);
        EXPECT_EQ(icon->animationImages().size(), 1u);
        EXPECT_EQ(icon->animationRepeatCount(), 3);
        // Setting images and a repeat count must leave the duration alone: the 2 set earlier, or
        // the default 0.
        EXPECT_EQ(icon->animationDuration(), givenBefore ? 2 : 0);
        icon->setAnimationImages({});
        icon->setAnimationRepeatCount(0);
        icon->setAnimationDuration(0);
        EXPECT_TRUE(icon->animationImages().empty());
        EXPECT_EQ(icon->animationRepeatCount(), 0);
        EXPECT_EQ(icon->animationDuration(), 0);
    }
}

TEST_F(ViewTest, AutoresizingSplitsASizeChangeAmongTheFlexibleParts) {
    auto parent = UIView::initWithFrame(CGRectMake(0, 0, 100, 100));
    auto stretch = UIView::initWithFrame(CGRectMake(10, 10, 80, 20));
    // The parent grows by 40 in width. Only this view's width is flexible, so it takes all of it:
    // 80 becomes 120.
    stretch->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto pinned = UIView::initWithFrame(CGRectMake(70, 10, 20, 20));
    // Only the space on the left gives way, so the view keeps its size and its distance from the
    // right edge: 70 becomes 110.
    pinned->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    auto both = UIView::initWithFrame(CGRectMake(20, 0, 60, 10));
    // Both margins are 20 wide and share the 40 equally, so the view moves by 20 and keeps its
    // width.
    both->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    for (auto v : {stretch, pinned, both}) parent->addSubview(v);
    // The children have to be in place by now, because it is this change of the parent's size that
    // resizes them.
    parent->setFrame(CGRectMake(0, 0, 140, 100));
    EXPECT_EQ(stretch->frame(), CGRectMake(10, 10, 120, 20));
    EXPECT_EQ(pinned->frame(), CGRectMake(110, 10, 20, 20));
    EXPECT_EQ(both->frame(), CGRectMake(40, 0, 60, 10));
}

TEST_F(ViewTest, AnimationsApplyTheEndStateAtOnceAndCompleteOnTheNextTurn) {
    auto v = UIView::initWithFrame(CGRectMake(0, 0, 10, 10));
    bool finished = false;
    // The log is shared by the whole process, so older entries have to go before they can be
    // counted.
    AnimationLog::clear();
    UIView::animateWithDuration(0.25, 0.1, UIViewAnimationOptionBeginFromCurrentState, [&] {
        v->setAlpha(0);
        v->setFrame(CGRectMake(0, 100, 10, 10));
    }, [&](bool done) { finished = done; });
    // The block has already run and the model values are final, although the animation has a
    // duration and a delay.
    EXPECT_EQ(v->alpha(), 0);
    EXPECT_EQ(v->frame().origin.y, 100);
    EXPECT_FALSE(finished);
    // Runs the pending completion, which writes to the local finished through a reference.
    driver.settle();
    EXPECT_TRUE(finished);
    ASSERT_EQ(AnimationLog::entries().size(), 1u);
    auto e = AnimationLog::entries()[0];
    EXPECT_EQ(e.duration, 0.25);
    EXPECT_EQ(e.delay, 0.1);
    // One entry gathers the changes of the whole block, each as class and property.
    EXPECT_EQ(e.changes, (std::vector<std::string>{"UIView.alpha", "UIView.frame"}));
    UIView::setAnimationsEnabled(false);
    UIView::animateWithDuration(0.3, [&] { v->setAlpha(1); });
    // With animations switched off the call is still logged, but marked as not animated.
    EXPECT_FALSE(AnimationLog::entries().back().animated);
}

TEST_F(ViewTest, TheApplicationRecordsURLsItCanOpenAndTheScreenIsSettable) {
    auto app = UIApplication::sharedApplication();
    EXPECT_TRUE(app->openURL("tel://13800138000"));
    EXPECT_FALSE(app->openURL("tel://138 0013"));      // not a well-formed URL
    EXPECT_FALSE(app->openURL("weixin://app/pay"));    // no app for the scheme
    // Adds the scheme to those that can be opened, as if an app for it were installed.
    app->setCanOpenScheme("weixin", true);
    EXPECT_TRUE(app->canOpenURL("weixin://app/pay"));
    app->setCanOpenScheme("tel", false);
    EXPECT_FALSE(app->openURL("tel://10086"));
    // Only URLs that were really opened are recorded: neither the three refused ones nor the one
    // merely asked about with canOpenURL.
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"tel://13800138000"}));
    app->setApplicationIconBadgeNumber(5);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 5);
    app->registerForRemoteNotifications();
    EXPECT_EQ(app->remoteNotificationRegistrationCount(), 1);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(UIScreen::mainScreen()->scale(), 2);
    // Nothing was added to the window in this test, and the captured image's name says so.
    EXPECT_EQ(window->capture()->name(), "capture:empty");
}

TEST_F(ViewTest, SnapshotOptionsShowFramesAndEveryView) {
    // The fractions show how frames are printed: 100.5 stays as it is, 40.333 is cut to two
    // decimals, and whole numbers get no decimal point.
    auto box = UIView::initWithFrame(CGRectMake(10, 20, 100.5, 40.333));
    auto label = UILabel::initWithFrame(CGRectMake(0, 0, 100, 20));
    // A line break and quotes inside the text have to be escaped, or one label would spread over
    // several lines of the snapshot.
    label->setText("第一行\n\"引号\"");
    box->addSubview(label);
    auto empty = UILabel::initWithFrame(CGRectMake(0, 20, 10, 10));
    box->addSubview(empty);
    window->addSubview(box);
    // By default the plain box and the label without text are left out, and the label is indented
    // as if it stood directly in the window.
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  label \"第一行\\n\\\"引号\\\"\"\n");
    // Frames are printed in window coordinates: the label is at (0, 0) in the box and appears at
    // 10,20.
    EXPECT_EQ(driver.snapshot({.allViews = false, .frames = true}),
              "window 375x667\n  label \"第一行\\n\\\"引号\\\"\" @10,20 100x20\n");
    // With every view shown, the box gets a line of its own and the label moves one level further
    // in.
    std::string all = driver.snapshot({.allViews = true, .frames = true});
    EXPECT_NE(all.find("  view @10,20 100.5x40.33\n    label \"第一行"), std::string::npos) << all;
    // The label without text appears as well, at 20 + 20 = 40 down.
    EXPECT_NE(all.find("    label @10,40 10x10\n"), std::string::npos) << all;
}

TEST_F(ViewTest, AButtonsTitleShadowColourFollowsItsState) {
    auto button = UIButton::initWithFrame(CGRectMake(0, 0, 100, 30));
    button->setTitle(std::string("取消"), UIControlStateNormal);
    // No shadow colour set: the label's own shadow is left as it is.
    button->titleLabel()->setShadowColor(UIColor::redColor());
    // A change of state makes the button update its label. With no shadow colour of its own it
    // must not overwrite the one set on the label.
    button->setHighlighted(true);
    EXPECT_EQ(button->titleLabel()->shadowColor(), UIColor::redColor());
    button->setHighlighted(false);

    // From here on the button's colours win over the red set directly on the label.
    button->setTitleShadowColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleShadowColor(UIColor::grayColor(), UIControlStateHighlighted);
    EXPECT_EQ(button->titleShadowColorForState(UIControlStateNormal), UIColor::whiteColor());
    EXPECT_EQ(button->titleShadowColorForState(UIControlStateDisabled), UIColor::whiteColor()); // falls back to normal
    EXPECT_EQ(button->currentTitleShadowColor(), UIColor::whiteColor());
    EXPECT_EQ(button->titleLabel()->shadowColor(), UIColor::whiteColor());
    // The label has to follow at once, without a layout pass in between.
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitleShadowColor(), UIColor::grayColor());
    EXPECT_EQ(button->titleLabel()->shadowColor(), UIColor::grayColor());
    button->setHighlighted(false);
    EXPECT_EQ(button->titleLabel()->shadowColor(), UIColor::whiteColor());
    // With no colour set for any state, even the normal one reports none.
    EXPECT_FALSE(UIButton::create()->titleShadowColorForState(UIControlStateNormal));
}

TEST_F(ViewTest, AButtonPlacesItsTitleByItsHorizontalAlignment) {
    // An alignment and the left edge expected for the title. The button leaves 100 - 64 = 36
    // points free: all on the right, all on the left, or 18 on each side.
    struct Case {
        UIControlContentHorizontalAlignment alignment;
        double titleX;
    };
    // "找回密码" at 16 points is 64 wide in a 100-point button.
    const Case cases[] = {{UIControlContentHorizontalAlignment::Center, 18},
                          {UIControlContentHorizontalAlignment::Left, 0},
                          {UIControlContentHorizontalAlignment::Right, 36}};
    for (const auto& c : cases) {
        auto button = UIButton::initWithFrame(CGRectMake(0, 0, 100, 30));
        button->setTitle(std::string("找回密码"), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        button->setContentHorizontalAlignment(c.alignment);
        window->addSubview(button);
        // The title is placed during layout, so its frame is read only after this.
        button->layoutIfNeeded();
        EXPECT_EQ(button->titleLabel()->frame().minX(), c.titleX) << static_cast<int>(c.alignment);
        button->removeFromSuperview();
    }
}

TEST_F(ViewTest, AButtonsInsetsMoveItsTitleAndImageAndKeepTheirSizes) {
    struct Case {
        const char* name;
        UIControlContentHorizontalAlignment alignment;
        // The order is top, left, bottom, right. Negative values push the content out over that
        // edge.
        UIEdgeInsets titleInsets, imageInsets;
        CGRect title, image;
    };
    // An 80-point square with a 40-point picture and "相册" in bold 12 (24 × 15): the group
    // is 64 wide, so the picture starts at 8 and the title at 48, both centred at 40 high.
    using enum UIControlContentHorizontalAlignment;
    // When centred, an inset moves its part by half the difference of opposite sides. For the
    // stacked title that is (-40 - 0) / 2 = -20 across, 48 to 28, and (50 - 0) / 2 = 25 down, 32.5
    // to 57.5. Aligned to an edge, the inset on that side counts in full: on the left the title
    // goes from 40 to 50, on the right from 56 to 50.
    const Case cases[] = {
        {"NoInsets", Center, {}, {}, CGRectMake(48, 32.5, 24, 15), CGRectMake(8, 20, 40, 40)},
        // The picture above its title, as the chat's add pad stacks them.
        {"Stacked", Center, {50, -40, 0, 0}, {-10, 0, 0, -24}, CGRectMake(28, 57.5, 24, 15), CGRectMake(20, 15, 40, 40)},
        {"Shifted", Center, {0, 10, 0, -10}, {}, CGRectMake(58, 32.5, 24, 15), CGRectMake(8, 20, 40, 40)},
        {"LeftEdge", Left, {0, 10, 0, 0}, {0, 4, 0, 0}, CGRectMake(50, 32.5, 24, 15), CGRectMake(4, 20, 40, 40)},
        {"RightEdge", Right, {0, 0, 0, 6}, {}, CGRectMake(50, 32.5, 24, 15), CGRectMake(16, 20, 40, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = UIButton::initWithFrame(CGRectMake(0, 0, 80, 80));
        button->setImage(UIImage::placeholder("picture", CGSizeMake(40, 40)), UIControlStateNormal);
        button->setTitle(std::string("相册"), UIControlStateNormal);
        // The font fixes the title's size of 24 × 15, which the expected positions are worked out
        // from, so it is set before the layout.
        button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
        button->setContentHorizontalAlignment(c.alignment);
        button->setTitleEdgeInsets(c.titleInsets);
        button->setImageEdgeInsets(c.imageInsets);
        window->addSubview(button);
        button->layoutIfNeeded();
        // Whole frames are compared, so an inset that stretched or squeezed the title or the
        // picture would show as well.
        EXPECT_EQ(button->titleLabel()->frame(), c.title);
        EXPECT_EQ(button->imageView()->frame(), c.image);
        button->removeFromSuperview();
    }
}
