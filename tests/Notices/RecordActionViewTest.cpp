// The composer's push-to-talk panel on the shared recorder, the stand-in microphone and
// the manual clock: its look, a take too short to keep, a finished take handed back by
// the side button, a release off the button, the 60-second limit, a new press dropping a
// finished take and a close while recording.
#include "support/UIFixture.h"
#include "support/VoiceFinger.h"

#include "Notices/MISSendNotificationRecordActionView.h"

#include "Core/Utils.h"
#include "Media/Audio/QXAudioRecorder.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Paths.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace platform::ui;
using platform::media::AVAudioSession;
using platform::media::AVAudioSessionRecordPermission;

namespace {
// Names the tests compare with the side button's current image. The same button closes the panel
// with nothing kept or hands a finished take back, and its picture tells which of the two a tap
// will do.
const char* const kCancelPicture = "MISNotificationVoice.bundle/MISSendNoticeRecordCancel";
const char* const kFinishPicture = "MISNotificationVoice.bundle/MISSendNoticeRecordFinish";
} // namespace

// Puts the panel over an empty view controller and gives each test three ways to check it: the
// views themselves, the voice files on disk, and the list of takes handed back. A take moves from
// a press on the round button through the shared recorder to a file, and leaves only by a tap on
// the side button. Comparing the files with the list shows who owns a take at each step.
class RecordActionViewTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        AVAudioSession::sharedInstance()->setRecordPermission(AVAudioSessionRecordPermission::Granted);
        show(UIViewController::create());
        // The finger member is built together with the fixture, when no panel exists yet, so its
        // lambda may only be called from here on.
        overlay = MISSendNotificationRecordActionView::create();
        // The block captures the fixture itself and must not run after the fixture is gone. Each
        // call adds one entry, so a take handed back twice would show up in the size.
        overlay->finishBlock = [this](const std::string& path, int64_t length) { handed.emplace_back(path, length); };
        overlay->show();
        // Lets the work started by show() finish, so that test bodies start from a panel at rest.
        driver.settle();
    }
    // A finger on the record button; each step settles the recorder and the main loop.
    testsupport::VoiceFinger finger{driver, [this] { return std::static_pointer_cast<platform::ui::UIView>(overlay->toggleBtn()); }};
    void settleVoice() { finger.settle(); }
    void hold() { finger.hold(); }
    void pass(double seconds) { finger.pass(seconds); }
    // Pass false for a finger that has left the button; the tests expect that to cancel the take.
    void release(bool inside = true) { finger.release(inside); }
    void record(double seconds) { finger.record(seconds); }
    // Gives an empty string when the button has no image, so a missing picture fails the
    // comparison instead of dereferencing null.
    std::string sidePicture() const {
        auto image = overlay->cancelBtn()->currentImage();
        return image ? image->name() : "";
    }
    // The error code makes a folder that does not exist read as empty instead of throwing.
    // Directory order is unspecified, so callers check that there is exactly one file before they
    // use index 0.
    std::vector<std::string> voiceFiles() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(platform::paths::documents() + "/Cache", ec))
            if (e.path().extension() == ".amr") out.push_back(e.path().string());
        return out;
    }
    std::shared_ptr<MISSendNotificationRecordActionView> overlay;
    std::vector<std::pair<std::string, int64_t>> handed;
};

// The expected numbers follow from a 375 by 667 window and a footer 150 high: its top is 667 - 150
// = 517, and the 80-point button is centred at (375 - 80) / 2 = 147.5 and (150 - 80) / 2 = 35.
TEST_F(RecordActionViewTest, ThePanelLiesAtTheFootOfADimmedScreenOverEverything) {
    EXPECT_EQ(overlay->superview(), window);
    // The last subview is drawn above its siblings, which puts the panel over the controller's
    // view.
    EXPECT_EQ(window->subviews().back(), overlay);
    EXPECT_EQ(overlay->frame(), (CGRect{{0, 0}, {375, 667}}));
    EXPECT_EQ(overlay->backgroundColor(), UIColor::blackColor().colorWithAlphaComponent(0.65));
    EXPECT_EQ(Snapshot::frameInWindow(*overlay->footerBgView()), (CGRect{{0, 517}, {375, 150}}));
    EXPECT_EQ(overlay->footerBgView()->backgroundColor(), UIColor::whiteColor());
    auto line = overlay->footerBgView()->subviews().front();
    EXPECT_EQ(line->frame(), (CGRect{{0, 0}, {375, 0.5}}));
    EXPECT_EQ(line->backgroundColor(), UIColor::rgb(237, 237, 237));
    auto toggle = overlay->toggleBtn();
    EXPECT_EQ(toggle->frame(), (CGRect{{147.5, 35}, {80, 80}}));
    EXPECT_EQ(toggle->layer().cornerRadius, 40);
    EXPECT_EQ(toggle->imageForState(UIControlStateNormal)->name(), "MISNotificationVoice.bundle/MISSendNoticeRecordToggle");
    EXPECT_EQ(toggle->imageForState(UIControlStateHighlighted)->name(),
              "MISNotificationVoice.bundle/MISSendNoticeRecordToggleHL");
    // The time and the side button are centred at one and three quarters of the width, 93.75 and
    // 281.25, and at half the footer's height.
    EXPECT_EQ(overlay->timeLabel()->center(), (CGPoint{375.0 / 4, 75}));
    EXPECT_EQ(overlay->timeLabel()->frame().size, (CGSize{60, 60}));
    EXPECT_EQ(overlay->timeLabel()->layer().borderWidth, 0.5);
    EXPECT_EQ(overlay->cancelBtn()->center(), (CGPoint{375.0 * 3 / 4, 75}));
    EXPECT_EQ(overlay->voiceMarkedL()->text(), "按住录音");
    EXPECT_EQ(overlay->voiceMarkedL()->frame(), (CGRect{{157.5, 120}, {60, 21}}));
    EXPECT_EQ(overlay->action(), MISSendNotificationRecordActionView::kActionCancel);
    EXPECT_EQ(sidePicture(), kCancelPicture);
}

// A take of 0.5 seconds is too short to keep, while other tests show that 2 seconds is enough. The
// short take must leave the panel open, so the tap is what closes it.
TEST_F(RecordActionViewTest, AHalfSecondPressKeepsTheCancelPictureAndClosingHandsNothingBack) {
    record(0.5);
    EXPECT_EQ(overlay->action(), MISSendNotificationRecordActionView::kActionCancel);
    EXPECT_EQ(sidePicture(), kCancelPicture);
    EXPECT_FALSE(overlay->isHidden());
    driver.tap(overlay->cancelBtn());
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_TRUE(overlay->isHidden());
}

TEST_F(RecordActionViewTest, ATwelveSecondTakeIsHandedBackByTheSideButtonThenThePanelCloses) {
    hold();
    pass(12);
    EXPECT_EQ(overlay->timeLabel()->text(), "12.0 s");
    release();
    EXPECT_EQ(overlay->action(), MISSendNotificationRecordActionView::kActionFinish);
    EXPECT_EQ(sidePicture(), kFinishPicture);
    // The file has to exist before the tap, since the tap hands over only its path and length.
    ASSERT_EQ(voiceFiles().size(), 1u);
    driver.tap(overlay->cancelBtn());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, voiceFiles()[0]);
    EXPECT_EQ(handed[0].second, 12);
    // The panel has already left the window here, so the fade is looked up in the driver's log of
    // animations. One entry of 0.25 seconds that names the panel's alpha is enough.
    bool faded = false;
    for (const auto& entry : driver.animations())
        for (const auto& change : entry.changes)
            faded = faded || (entry.duration == 0.25 && change == "MISSendNotificationRecordActionView.alpha");
    EXPECT_TRUE(faded);
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(RecordActionViewTest, DraggingOffTheButtonCancelsTheTakeAndEmptiesTheTime) {
    hold();
    pass(3);
    // Checks that a time was showing, so that the empty text after the release proves it was
    // cleared.
    EXPECT_FALSE(overlay->timeLabel()->text().empty());
    // The finger leaves the button before it lifts, the order in which a real drag arrives.
    driver.dragExit();
    release(false);
    EXPECT_EQ(overlay->timeLabel()->text(), "");
    EXPECT_EQ(overlay->action(), MISSendNotificationRecordActionView::kActionCancel);
    EXPECT_TRUE(voiceFiles().empty());
}

TEST_F(RecordActionViewTest, HoldingPastTheLimitShowsSixtySecondsAtMost) {
    hold();
    pass(61);
    EXPECT_EQ(overlay->timeLabel()->text(), "60.0 s");
    release();
    EXPECT_EQ(overlay->timeLabel()->text(), "60.0 s");
    // A report past the limit shows the limit.
    overlay->didRecordingWithLength(75.3);
    EXPECT_EQ(overlay->timeLabel()->text(), "60.0 s");
    // A lower report after the limit shows its own value, so the limit is applied to each report
    // and does not stick. 7.25 lies exactly between 7.2 and 7.3, and the lower one is expected.
    overlay->didRecordingWithLength(7.25);
    EXPECT_EQ(overlay->timeLabel()->text(), "7.2 s");
}

TEST_F(RecordActionViewTest, ANewPressDropsTheFinishedTakeAndItsFile) {
    record(2);
    ASSERT_EQ(sidePicture(), kFinishPicture);
    // Copied now because the next press deletes the file, and its path is still needed to tell the
    // two takes apart.
    const auto dropped = voiceFiles();
    ASSERT_EQ(dropped.size(), 1u);
    hold();
    EXPECT_EQ(sidePicture(), kCancelPicture);
    EXPECT_EQ(overlay->filePath(), "");
    EXPECT_EQ(overlay->voiceLength(), 0);
    EXPECT_EQ(overlay->timeLabel()->text(), "");
    // The new take is already running here, so this also shows that a recording in progress has no
    // .amr file in the folder yet.
    EXPECT_TRUE(voiceFiles().empty());
    release(false);

    // The take kept instead is the one handed back, and its file stays.
    driver.advance(1);
    record(3);
    ASSERT_EQ(voiceFiles().size(), 1u);
    driver.tap(overlay->cancelBtn());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_NE(handed[0].first, dropped[0]);
    EXPECT_EQ(voiceFiles(), std::vector<std::string>{handed[0].first});
}

// With no block set nobody would own the file, so the panel has to delete it while closing. The
// count before the tap proves there was a file to delete.
TEST_F(RecordActionViewTest, AFinishedTakeClosedWithNobodyToTakeItLeavesNoFile) {
    overlay->finishBlock = nullptr;
    record(2);
    ASSERT_EQ(voiceFiles().size(), 1u);
    driver.tap(overlay->cancelBtn());
    EXPECT_TRUE(voiceFiles().empty());
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(RecordActionViewTest, ClosingWhileRecordingCancelsTheTake) {
    hold();
    pass(5);
    overlay->hide();
    settleVoice();
    // The recorder is shared and outlives the panel, so a closed panel must no longer be its
    // delegate.
    EXPECT_EQ(QXAudioRecorder::shareRecorder()->delegate(), nullptr);
    // Time goes on after the close, to catch a late report that would still save or hand back the
    // take.
    pass(2);
    EXPECT_TRUE(voiceFiles().empty());
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(RecordActionViewTest, ShowingAHiddenPanelAgainResetsItAndFadesItIn) {
    record(2);
    // Hides the view directly instead of through hide(), so the finished take is still set when
    // show() has to reset it.
    overlay->setHidden(true);
    overlay->show();
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->action(), MISSendNotificationRecordActionView::kActionCancel);
    EXPECT_EQ(overlay->filePath(), "");
    // Read without settling the driver first, so alpha must hold its end value as soon as show()
    // returns.
    EXPECT_EQ(overlay->alpha(), 1);
    // Values other than 1 and 2 keep the picture.
    overlay->setAction(7);
    EXPECT_EQ(overlay->action(), 7u);
    EXPECT_EQ(sidePicture(), kCancelPicture);
}
