// The slider: its range, a person's drag (continuous or once at the end), setting it in
// code, its snapshot line, the console's slider command and its picture.
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UISlider.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

class SliderTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto vc = UIViewController::create();
        slider = UISlider::create();
        slider->setFrame(CGRectMake(40, 300, 280, 31));
        slider->setMaximumValue(255);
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
    slider->setMaximumValue(100);
    EXPECT_EQ(slider->value(), 100);
    slider->setMinimumValue(150);
    EXPECT_EQ(slider->value(), 150);
    EXPECT_EQ(slider->maximumValue(), 150);
    EXPECT_TRUE(changes.empty()); // changes in code send nothing
    EXPECT_EQ(slider->intrinsicContentSize().height, 31);
}

TEST_F(SliderTest, AContinuousSliderReportsEachMoveAndOneThatIsNotOnlyTheEnd) {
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
    driver.slide(slider, 999);
    EXPECT_EQ(changes.back(), 255);
}

TEST_F(SliderTest, AHiddenOrDisabledSliderCannotBeSlid) {
    slider->setEnabled(false);
    EXPECT_THROW(driver.slide(slider, 50), DriverError);
    EXPECT_THROW(driver.slide(UIView::create(), 50), DriverError);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderTest, TheSnapshotShowsTheValueOutOfTheMaximum) {
    slider->setValue(50);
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
    slider->setValue(90);
    EXPECT_EQ(AnimationLog::entries().size(), 1u);
}

TEST_F(SliderTest, ThumbImagesFallBackToTheNormalOne) {
    auto thumb = UIImage::imageNamed("EyeLight.bundle/EyeLightSlider");
    slider->setThumbImage(thumb, UIControlStateNormal);
    EXPECT_EQ(slider->thumbImageForState(UIControlStateHighlighted), thumb);
    slider->setMinimumTrackTintColor(UIColor::colorWithRed(0.38, 0.5, 0.66));
    EXPECT_EQ(slider->minimumTrackTintColor()->green(), 0.5);
}

TEST_F(SliderTest, TheConsoleSlidesTheSliderOnScreen) {
    DriverConsole console;
    std::string out;
    console.execute("slider 120", out);
    EXPECT_EQ(slider->value(), 120);
    EXPECT_NE(out.find("slider 120/255"), std::string::npos) << out;
    out.clear();
    console.execute("slider loud", out);
    EXPECT_NE(out.find("error: usage: slider <value>"), std::string::npos) << out;
    EXPECT_NE(DriverConsole::help().find("slider <value>"), std::string::npos);
}

namespace {
using testsupport::Pixel;
bool sliderRed(const Pixel& p) { return p[3] > 200 && p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool sliderBlue(const Pixel& p) { return p[3] > 200 && p[2] > 200 && p[0] < 60 && p[1] < 60; }
bool sliderGreen(const Pixel& p) { return p[3] > 200 && p[1] > 200 && p[0] < 60 && p[2] < 60; }
} // namespace

// The track runs across the middle: the minimum track's colour from the left end up to
// the thumb, the maximum track's beyond it; the thumb stands where the value puts it,
// its left edge at the left end for the minimum and its right edge at the right end for
// the maximum.
TEST_F(SliderTest, ThePictureShowsTheTrackFilledUpToTheThumbAtTheValue) {
    using testsupport::pixelAt;
    slider->setMinimumTrackTintColor(UIColor::redColor());
    slider->setMaximumTrackTintColor(UIColor::blueColor());
    const int midY = 31; // the track's middle, at scale 2
    struct Case {
        float value;
        double thumbCentre; // points from the left, for the 28-point round thumb
    };
    for (const Case c : {Case{0, 14}, Case{127.5f, 140}, Case{255, 266}}) {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        auto picture = Renderer::view(*slider, 2);
        ASSERT_TRUE(picture);
        const int centre = int(c.thumbCentre * 2);
        // The thumb: white, round, as high as the slider nearly.
        EXPECT_EQ(pixelAt(*picture, centre, midY), (Pixel{255, 255, 255, 255}));
        EXPECT_EQ(pixelAt(*picture, centre, 6), (Pixel{255, 255, 255, 255}));
        // Beside the thumb, above the track: nothing.
        EXPECT_EQ(pixelAt(*picture, c.value < 255 ? centre + 40 : centre - 40, 6)[3], 0);
        // Left of the thumb the filled track, right of it the rest.
        if (c.value > 0) {
            EXPECT_TRUE(sliderRed(pixelAt(*picture, 4, midY))) << ::testing::PrintToString(pixelAt(*picture, 4, midY));
            EXPECT_TRUE(sliderRed(pixelAt(*picture, centre - 32, midY)));
        }
        if (c.value < 255) {
            EXPECT_TRUE(sliderBlue(pixelAt(*picture, centre + 32, midY)))
                << ::testing::PrintToString(pixelAt(*picture, centre + 32, midY));
            EXPECT_TRUE(sliderBlue(pixelAt(*picture, 555, midY)));
        }
        EXPECT_EQ(pixelAt(*picture, 400, midY - 8)[3], 0); // the track is thin
    }
}

TEST_F(SliderTest, ThePictureShowsTheThumbImageInsteadOfTheRoundThumb) {
    using testsupport::pixelAt;
    slider->setMinimumTrackTintColor(UIColor::redColor());
    slider->setMaximumTrackTintColor(UIColor::blueColor());
    slider->setThumbImage(testsupport::paintedBitmap(20, 20, [](int, int) { return Pixel{0, 255, 0, 255}; }),
                          UIControlStateNormal);
    slider->setValue(51); // a fifth: the 20-point thumb's centre at 10 + 260 / 5 = 62
    auto picture = Renderer::view(*slider, 2);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(sliderGreen(pixelAt(*picture, 124, 31)));
    EXPECT_TRUE(sliderGreen(pixelAt(*picture, 124 - 18, 31 - 18)));
    EXPECT_EQ(pixelAt(*picture, 124, 31 - 24)[3], 0); // the picture is 20 high, not the round thumb's 28
    EXPECT_TRUE(sliderRed(pixelAt(*picture, 124 - 30, 31)));
    EXPECT_TRUE(sliderBlue(pixelAt(*picture, 124 + 30, 31)));
}
