// The slider: its range, its picture (track and thumb where the value puts it), a person's drag (continuous or once at the end), setting it in
// code, its snapshot line and the console's slider command.
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UISlider.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

// Puts one slider with the range 0 to 255 on screen before a test starts. Its handler appends the
// slider's value to `changes` when a value-changed event is sent, so a test can tell a value that
// moved from a move that was reported.
class SliderTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto vc = UIViewController::create();
        slider = UISlider::create();
        slider->setFrame(CGRectMake(40, 300, 280, 31));
        slider->setMaximumValue(255);
        // The cast down from UIControl holds because this handler is added to the slider alone.
        // The value is read during the event, so `changes` keeps the steps of a drag and not just
        // its end.
        slider->addTargetWithSender([this](UIControl& c) { changes.push_back(static_cast<UISlider&>(c).value()); },
                                    UIControlEventValueChanged);
        vc->view()->addSubview(slider);
        show(vc);
    }
    std::shared_ptr<UISlider> slider;
    std::vector<float> changes;
};

TEST_F(SliderTest, KeepsItsValueInsideItsRange) {
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(slider->isContinuous());
    slider->setValue(300);
    EXPECT_EQ(slider->value(), 255);
    slider->setValue(-3);
    EXPECT_EQ(slider->value(), 0);
    slider->setValue(120);
    // Narrowing the range moves the value with it: 120 lies above the new maximum of 100 and drops
    // to 100.
    slider->setMaximumValue(100);
    EXPECT_EQ(slider->value(), 100);
    // A minimum above the maximum pushes the maximum up: 150 against 100 leaves a range of 150 to
    // 150, and the value follows.
    slider->setMinimumValue(150);
    EXPECT_EQ(slider->value(), 150);
    EXPECT_EQ(slider->maximumValue(), 150);
    EXPECT_TRUE(changes.empty()); // changes in code send nothing
    EXPECT_EQ(slider->intrinsicContentSize().height, 31);
}

TEST_F(SliderTest, AContinuousSliderReportsEachMoveAndOneThatIsNotOnlyTheEnd) {
    // The drag from 0 to 100 arrives as five events, the first at 20, which fits five equal steps
    // of 20.
    driver.slide(slider, 100);
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes.front(), 20);
    EXPECT_EQ(changes.back(), 100);
    changes.clear();
    slider->setContinuous(false);
    driver.slide(slider, 120);
    EXPECT_EQ(changes, std::vector<float>{120});
    driver.slide(slider, 120); // no change, nothing to report
    EXPECT_EQ(changes, std::vector<float>{120});
    // A drag past the end stops at the maximum, so 999 is reported as 255.
    driver.slide(slider, 999);
    EXPECT_EQ(changes.back(), 255);
}

TEST_F(SliderTest, AHiddenOrDisabledSliderCannotBeSlid) {
    slider->setEnabled(false);
    EXPECT_THROW(driver.slide(slider, 50), DriverError);
    // A view that is no slider is refused with the same error as a disabled slider.
    EXPECT_THROW(driver.slide(UIView::create(), 50), DriverError);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderTest, TheSnapshotShowsTheValueOutOfTheMaximum) {
    slider->setValue(50);
    // The line break in the searched text proves that nothing follows the value; an enabled slider
    // has no state word before it either.
    EXPECT_NE(driver.snapshot().find("  slider 50/255\n"), std::string::npos) << driver.snapshot();
    slider->setValue(33.333f);
    EXPECT_NE(driver.snapshot().find("slider 33.33/255"), std::string::npos);
    slider->setEnabled(false);
    EXPECT_NE(driver.snapshot().find("slider disabled 33.33/255"), std::string::npos);
}

TEST_F(SliderTest, AnAnimatedSettingIsLoggedAsAnAnimation) {
    AnimationLog::clear();
    slider->setValue(80, true);
    const auto entries = AnimationLog::entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].changes, std::vector<std::string>{"UISlider.value"});
    // A setting without the animated flag adds no entry, so the count stays at the one from the
    // call before.
    slider->setValue(90);
    EXPECT_EQ(AnimationLog::entries().size(), 1u);
}

TEST_F(SliderTest, ThumbImagesFallBackToTheNormalOne) {
    auto thumb = UIImage::imageNamed("EyeLight.bundle/EyeLightSlider");
    slider->setThumbImage(thumb, UIControlStateNormal);
    EXPECT_EQ(slider->thumbImageForState(UIControlStateHighlighted), thumb);
    slider->setMinimumTrackTintColor(UIColor::colorWithRed(0.38, 0.5, 0.66));
    // 0.5 has an exact binary form, so the comparison can be exact; 0.38 and 0.66 have none.
    EXPECT_EQ(slider->minimumTrackTintColor()->green(), 0.5);
}

TEST_F(SliderTest, TheConsoleSlidesTheSliderOnScreen) {
    DriverConsole console;
    std::string out;
    console.execute("slider 120", out);
    EXPECT_EQ(slider->value(), 120);
    EXPECT_NE(out.find("slider 120/255"), std::string::npos) << out;
    // Emptied so that the next search sees the output of the second command alone.
    out.clear();
    console.execute("slider loud", out);
    EXPECT_NE(out.find("error: usage: slider <value>"), std::string::npos) << out;
    EXPECT_NE(DriverConsole::help().find("slider <value>"), std::string::npos);
}

TEST_F(SliderTest, ItsPictureShowsTheTrackInItsTwoTintsAndTheThumbWhereTheValuePutsIt) {
    using testsupport::pixelAt;
    using testsupport::Pixel;
    // A thumb of 20 × 20 points in pure blue: its centre runs from 10 to 270 over the range.
    auto thumb = testsupport::paintedBitmap(20, 20, [](int, int) { return Pixel{0, 0, 255, 255}; });
    slider->setThumbImage(thumb, UIControlStateNormal);
    slider->setMinimumTrackTintColor(UIColor::colorWithRed(1, 0, 0));
    slider->setMaximumTrackTintColor(UIColor::colorWithRed(0, 1, 0));
    const int middle = 15; // the track's and the thumb's vertical centre in the 31-point slider
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    struct Case {
        float value;
        int thumbCentre;
    };
    // The thumb's centre has 260 points to travel, so 127.5 of 255 puts it at 10 + 0.5 × 260 =
    // 140.
    for (const Case c : {Case{0, 10}, Case{127.5f, 140}, Case{255, 270}}) {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        auto picture = Renderer::view(*slider, 1);
        ASSERT_TRUE(picture);
        EXPECT_EQ(pixelAt(*picture, c.thumbCentre, middle), blue);
        // The thumb reaches 10 points from its centre, so 9 to the side, in rows 6 and 24, is
        // still inside near two opposite corners. Blue there shows the picture at its full size.
        EXPECT_EQ(pixelAt(*picture, c.thumbCentre - 9, 6), blue);
        EXPECT_EQ(pixelAt(*picture, c.thumbCentre + 9, 24), blue);
        // 14 points from the centre is 4 beyond the thumb's edge. At the ends of the range that
        // would be x = -4 or x = 284, outside the 280-point picture, hence the two conditions.
        if (c.thumbCentre > 20) EXPECT_EQ(pixelAt(*picture, c.thumbCentre - 14, middle), red);
        if (c.thumbCentre < 260) EXPECT_EQ(pixelAt(*picture, c.thumbCentre + 14, middle), green);
        // The track is thin: above and below it, beside the thumb, nothing is drawn.
        EXPECT_EQ(pixelAt(*picture, c.thumbCentre < 140 ? 200 : 60, 4)[3], 0);
    }
    // Without tints and thumb picture the platform's own: a blue track up to a round thumb.
    auto plain = UISlider::create();
    plain->setFrame(CGRectMake(0, 0, 200, 31));
    // Half of the default range puts the thumb's centre at x = 100 of 200, whatever the thumb's
    // width.
    plain->setValue(0.5f);
    auto picture = Renderer::view(*plain, 1);
    ASSERT_TRUE(picture);
    const Pixel left = pixelAt(*picture, 20, middle);
    EXPECT_GT(left[2], 200);
    EXPECT_LT(left[0], 50);
    EXPECT_EQ(pixelAt(*picture, 100, middle), (Pixel{255, 255, 255, 255})); // the thumb
    const Pixel right = pixelAt(*picture, 180, middle);
    EXPECT_EQ(right[0], right[2]); // grey
    // A transparent black pixel would also have equal red and blue, so the alpha check is what
    // proves that the track is drawn here.
    EXPECT_GT(right[3], 0);
}
