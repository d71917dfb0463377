/*
 * Builds the dimmed recording panel and carries a take from the shared recorder to the owner.
 * Pressing the round button makes the panel the recorder's delegate and starts recording; the
 * recorder then reports the running length and, at the end, the file. The shared state is action_
 * with filePath_ and voiceLength_: kActionFinish means a finished take is held, and it decides
 * both what the side button does and whether there is a file to delete. Code that drops a held
 * take must call discardTake before reset, because reset forgets the path.
 */
#include "Notices/MISSendNotificationRecordActionView.h"

#include "Notices/MISNoticeBaseCell.h"

#include "Platform/OwnFile.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace platform::ui;

namespace {
constexpr double kRecordPanelHeight = 150;
constexpr double kRecordFade = 0.25;
const char* const kRecordCancelPicture = "MISNotificationVoice.bundle/MISSendNoticeRecordCancel";
const char* const kRecordFinishPicture = "MISNotificationVoice.bundle/MISSendNoticeRecordFinish";
} // namespace

std::shared_ptr<MISSendNotificationRecordActionView> MISSendNotificationRecordActionView::create() {
    return platform::ui::create<MISSendNotificationRecordActionView>();
}

void MISSendNotificationRecordActionView::initialize() {
    UIView::initialize();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double W = screen.width(), H = screen.height();
    // One device pixel in points, for example 0.5 at a scale of 2; used for the panel's top line
    // and the time label's border.
    const double pixel = 1 / UIScreen::mainScreen()->scale();
    setFrame(screen);
    setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.65));

    footerBgView_ = UIView::initWithFrame(CGRect{{0, H - kRecordPanelHeight}, {W, kRecordPanelHeight}});
    footerBgView_->setBackgroundColor(UIColor::whiteColor());
    addSubview(footerBgView_);
    auto line = UIView::initWithFrame(CGRect{{0, 0}, {W, pixel}});
    line->setBackgroundColor(MISNoticeBaseCell::lineColor());
    footerBgView_->addSubview(line);

    // The three controls share this centre line and sit at a quarter, half and three quarters of
    // the width. On a 320-point screen the time label covers 50 to 110, the record button 120 to
    // 200 and the side button 210 to 270, which leaves gaps of 10 points.
    const double midY = kRecordPanelHeight / 2;
    toggleBtn_ = UIButton::initWithFrame(CGRect{{W / 2 - 40, midY - 40}, {80, 80}});
    // Half the side of 80, which makes the button a circle; the two 60-point controls use 30 in
    // the same way.
    toggleBtn_->layer().cornerRadius = 40;
    toggleBtn_->setImage(UIImage::imageNamed("MISNotificationVoice.bundle/MISSendNoticeRecordToggle"), UIControlStateNormal);
    toggleBtn_->setImage(UIImage::imageNamed("MISNotificationVoice.bundle/MISSendNoticeRecordToggleHL"),
                         UIControlStateHighlighted);
    toggleBtn_->setAccessibilityLabel("按住录音");
    toggleBtn_->addTarget(weakAction(this, &MISSendNotificationRecordActionView::toggleStartRecord), UIControlEventTouchDown);
    toggleBtn_->addTarget(weakAction(this, &MISSendNotificationRecordActionView::toggleStopRecord),
                          UIControlEventTouchUpInside);
    toggleBtn_->addTarget(weakAction(this, &MISSendNotificationRecordActionView::toggleCancelRecord),
                          UIControlEventTouchUpOutside);
    footerBgView_->addSubview(toggleBtn_);

    timeLabel_ = UILabel::initWithFrame(CGRect{{W / 4 - 30, midY - 30}, {60, 60}});
    timeLabel_->layer().cornerRadius = 30;
    timeLabel_->layer().borderWidth = pixel;
    timeLabel_->layer().borderColor = UIColor::grayColor();
    timeLabel_->setFont(UIFont::systemFontOfSize(15));
    timeLabel_->setTextColor(UIColor::grayColor());
    timeLabel_->setTextAlignment(NSTextAlignment::Center);
    footerBgView_->addSubview(timeLabel_);

    cancelBtn_ = UIButton::initWithFrame(CGRect{{W * 3 / 4 - 30, midY - 30}, {60, 60}});
    cancelBtn_->layer().cornerRadius = 30;
    cancelBtn_->addTarget(weakAction(this, &MISSendNotificationRecordActionView::finishAndHide),
                          UIControlEventTouchUpInside);
    footerBgView_->addSubview(cancelBtn_);

    // The hint starts 5 points below the record button, at 120, and ends at 141, inside the
    // panel's 150 points.
    voiceMarkedL_ = UILabel::initWithFrame(CGRect{{W / 2 - 30, toggleBtn_->frame().maxY() + 5}, {60, 21}});
    voiceMarkedL_->setText("按住录音");
    voiceMarkedL_->setFont(UIFont::systemFontOfSize(14));
    voiceMarkedL_->setTextColor(MISNoticeBaseCell::hintColor());
    voiceMarkedL_->setTextAlignment(NSTextAlignment::Center);
    footerBgView_->addSubview(voiceMarkedL_);

    action_ = 0; // so that the first setAction puts the picture on
    setAction(kActionCancel);
}

// Any other value is stored but leaves the side button's picture and label as they were.
void MISSendNotificationRecordActionView::setAction(uint64_t action) {
    action_ = action;
    if (action == kActionFinish) {
        cancelBtn_->setImage(UIImage::imageNamed(kRecordFinishPicture), UIControlStateNormal);
        cancelBtn_->setAccessibilityLabel("完成");
    } else if (action == kActionCancel) {
        cancelBtn_->setImage(UIImage::imageNamed(kRecordCancelPicture), UIControlStateNormal);
        cancelBtn_->setAccessibilityLabel("取消");
    }
}

// Only clears the fields and the label. It neither deletes a file nor touches the recorder; the
// callers do that themselves.
void MISSendNotificationRecordActionView::reset() {
    filePath_.clear();
    voiceLength_ = 0;
    timeLabel_->setText("");
    setAction(kActionCancel);
}

void MISSendNotificationRecordActionView::show() {
    // A panel that already has a superview is not added again.
    if (!superview()) {
        auto app = UIApplication::sharedApplication();
        // The app's window lies under everything, the navigation bar included; a bare
        // test app without a delegate has only its key window.
        std::shared_ptr<UIWindow> window = app->delegate() ? app->delegate()->window : nullptr;
        if (!window) window = app->keyWindow();
        if (window) window->addSubview(shared_from_this());
    }
    if (isHidden()) {
        // hide leaves the last take's path, length and action in place, so they are cleared here
        // before the panel is seen again.
        reset();
        setHidden(false);
        // The fade needs a start value; hide also ends with an alpha of 0.
        setAlpha(0);
        std::weak_ptr<UIView> weak = shared_from_this();
        UIView::animateWithDuration(kRecordFade, [weak] {
            if (auto self = weak.lock()) self->setAlpha(1);
        });
    }
}

void MISSendNotificationRecordActionView::hide() {
    // This comes before the hidden check, so the recorder's work is dropped even when the panel is
    // already hidden.
    QXAudioRecorder::shareRecorder()->clearDeleateAndCanceRecorder();
    if (isHidden()) return;
    std::weak_ptr<UIView> weak = shared_from_this();
    UIView::animateWithDuration(
        kRecordFade,
        [weak] {
            if (auto self = weak.lock()) self->setAlpha(0);
        },
        [weak](bool) {
            // Hiding and removal wait for the end of the animation, otherwise the fade would not
            // be seen. The weak pointer lets the panel go away before that.
            if (auto self = weak.lock()) {
                self->setHidden(true);
                self->removeFromSuperview();
            }
        });
}

void MISSendNotificationRecordActionView::discardTake() {
    // Both tests matter: outside the finish state there is no file of the panel's to delete, and
    // an empty path names none. The fields stay as they are, so a caller that goes on using the
    // panel has to call reset.
    if (action_ != kActionFinish || filePath_.empty()) return;
    platform::ownfile::removeFile(filePath_); // a file already gone is no error
}

void MISSendNotificationRecordActionView::toggleStartRecord() {
    // A new press drops the take finished before: nobody will ever be handed its file.
    discardTake();
    reset();
    auto recorder = QXAudioRecorder::shareRecorder();
    // The delegate is set on every press and before the start, so that the recorder's reports for
    // this take reach this panel.
    recorder->setDelegate(sharedAs<QXAudioRecorderDelegate>(this));
    recorder->startRecord();
}

// Nothing in the panel changes yet: the side button turns to finish only when the recorder calls
// didRecordFinishedWithFilePath.
void MISSendNotificationRecordActionView::toggleStopRecord() { QXAudioRecorder::shareRecorder()->stopRecord(); }

void MISSendNotificationRecordActionView::toggleCancelRecord() {
    reset();
    QXAudioRecorder::shareRecorder()->cancelRecord();
}

void MISSendNotificationRecordActionView::finishAndHide() {
    // The owner's block may let go of the panel; it is kept for its fade.
    auto self = shared_from_this();
    // Once the block has been called the file is the owner's, and the panel does not delete it. In
    // the cancel state discardTake does nothing, so the other branch simply closes the panel.
    if (action_ == kActionFinish && finishBlock) {
        // The call goes through a copy, so the function stays alive even if the owner replaces or
        // clears finishBlock while it runs.
        auto block = finishBlock;
        block(filePath_, voiceLength_);
    } else {
        discardTake();
    }
    hide();
}

void MISSendNotificationRecordActionView::didRecordingWithLength(double length) {
    char text[32];
    // The shown length stops at the recorder's maximum even if a report runs slightly past it.
    // Below that, 12.34 is shown as "12.3 s".
    std::snprintf(text, sizeof text, "%.1f s", std::min(length, double(QXAudioRecorder::maxVoiceLength())));
    timeLabel_->setText(text);
}

// The one place in this class that enters the finish state. The path and length are stored first,
// so they are already valid when action_ says a take is held.
void MISSendNotificationRecordActionView::didRecordFinishedWithFilePath(const std::string& path, int64_t length) {
    filePath_ = path;
    voiceLength_ = length;
    setAction(kActionFinish);
}
