/*
 * Draws the voice recording overlay and switches it between its states. build creates all subviews
 * once, and setState turns a state number into a set of flags from which showSubviews shows or
 * hides each part, so nothing is left over from the state before. The button actions do not change
 * the state themselves: they call the weakly held delegate, and the overlay changes when setState
 * is called. Time and meter level arrive separately through setLength and setMeters. The order
 * matters for times: setVoiceLength goes before a preview state, setLength after the recording or
 * playing state is set.
 */
#include "Messaging/Chat/MISVoiceStatusView.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/WeakAction.h"

#include <cmath>
#include <cstdio>

using namespace platform::ui;

namespace {

constexpr double kVoicePanelWidth = 220;
constexpr double kVoicePanelHeight = 150;
constexpr double kVoiceBackdropAlpha = 0.7;
constexpr int kVoiceMeterLevels = 7;

// Black text over a white shadow one point down and right, as every text of the panel.
std::shared_ptr<UILabel> voicePanelLabel(const CGRect& frame, const UIFont& font) {
    auto label = UILabel::initWithFrame(frame);
    label->setFont(font);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setTextColor(UIColor::blackColor());
    label->setShadowColor(UIColor::whiteColor());
    label->setShadowOffset(CGSize{1, 1});
    label->setBackgroundColor(UIColor::clearColor());
    // Starts hidden, like the other panel parts, until showSubviews asks for it.
    label->setHidden(true);
    return label;
}

// Makes one of the two buttons that share the panel's bottom edge. Each is 110 wide, half of the
// panel's 220, and 38.5 high from 111.5 down, which ends at the panel's height of 150.
std::shared_ptr<UIButton> voicePanelHalfButton(const CGRect& frame, const char* image, const char* highlighted,
                                               const char* title) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed(highlighted), UIControlStateHighlighted);
    button->setTitle(std::string(title), UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    button->setTitleShadowColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setShadowOffset(CGSize{1, 1});
    button->setHidden(true);
    return button;
}

std::shared_ptr<UIImageView> voicePanelImage(const CGRect& frame, const char* image) {
    auto view = UIImageView::initWithFrame(frame);
    // The meter passes null here, because its picture depends on the level and comes from
    // setMeters.
    if (image) view->setImage(UIImage::imageNamed(image));
    view->setHidden(true);
    return view;
}

// Fills the "%@" of the format with the number.
std::string voicePanelText(const char* before, int64_t seconds) {
    // For example "录音时长:" with 12 gives "录音时长:12秒".
    return std::string(before) + std::to_string(seconds) + "秒";
}

} // namespace

std::shared_ptr<MISVoiceStatusView> MISVoiceStatusView::initWithFrame(const CGRect& frame) {
    auto v = platform::ui::create<MISVoiceStatusView>();
    v->setFrame(frame);
    v->build();
    return v;
}

// Must run once before any state, length or level is set, since those methods use the subviews
// without a null check. The order of the addSubview calls is the stacking order: backdrop, panel,
// then the controls.
void MISVoiceStatusView::build() {
    const double w = frame().width(), h = frame().height();
    // The panel's top left corner when centred: a 320 × 480 overlay gives px 50 and py 165. The
    // controls are children of the overlay and not of the panel, so their frames add px and py.
    // They are computed once and do not follow a later change of frame.
    const double px = (w - kVoicePanelWidth) / 2, py = (h - kVoicePanelHeight) / 2;
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(true);
    setHidden(true);

    // The backdrop is the hit view of every touch that reaches the overlay, so nothing
    // under it can be touched while it is shown.
    backdropView_ = UIView::initWithFrame(CGRect{{0, 0}, {w, h}});
    backdropView_->setBackgroundColor(UIColor::blackColor());
    // Alpha also fades a view's children, so the panel is added beside the backdrop and not inside
    // it, and stays opaque.
    backdropView_->setAlpha(kVoiceBackdropAlpha);
    backdropView_->setUserInteractionEnabled(true);
    addSubview(backdropView_);

    panelView_ = UIView::initWithFrame(CGRect{{px, py}, {kVoicePanelWidth, kVoicePanelHeight}});
    panelView_->setBackgroundColor(UIColor::lightGrayColor());
    panelView_->layer().cornerRadius = 10;
    panelView_->setOpaque(true);
    addSubview(panelView_);

    timeLabel_ = voicePanelLabel(CGRect{{px, py + 5}, {kVoicePanelWidth, 15}}, UIFont::systemFontOfSize(13));
    addSubview(timeLabel_);

    controlButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    controlButton_->setFrame(CGRect{{px + 90, py + 30}, {40, 40}});
    controlButton_->setHidden(true);
    controlButton_->addTarget(weakAction(this, &MISVoiceStatusView::toggleAction), UIControlEventTouchUpInside);
    addSubview(controlButton_);

    controlLabel_ = voicePanelLabel(CGRect{{px + 90, py + 80}, {40, 20}}, UIFont::boldSystemFontOfSize(14));
    addSubview(controlLabel_);

    cancelButton_ = voicePanelHalfButton(CGRect{{px, py + 111.5}, {110, 38.5}},
                                         "VoiceRecord.bundle/record_view_left_bt.png",
                                         "VoiceRecord.bundle/record_view_left_bt_HL.png", "取消");
    cancelButton_->addTarget(weakAction(this, &MISVoiceStatusView::toggleCancel), UIControlEventTouchUpInside);
    addSubview(cancelButton_);

    sendButton_ = voicePanelHalfButton(CGRect{{px + 110, py + 111.5}, {110, 38.5}},
                                       "VoiceRecord.bundle/record_view_right_bt.png",
                                       "VoiceRecord.bundle/record_view_right_bt_HL.png", "发送");
    sendButton_->addTarget(weakAction(this, &MISVoiceStatusView::toggleSend), UIControlEventTouchUpInside);
    addSubview(sendButton_);

    // Microphone, cancel sign and preview controls overlap in the middle of the panel; this works
    // because no state shows two of them together.
    modelView_ = voicePanelImage(CGRect{{px + 85, py + 25}, {36, 99}}, "VoiceRecord.bundle/RecordingBkg.png");
    addSubview(modelView_);
    cancelView_ = voicePanelImage(CGRect{{px + 60, py + 25}, {100, 100}}, "VoiceRecord.bundle/RecordCancel.png");
    addSubview(cancelView_);
    // Right of the microphone, its bottom on the microphone's.
    metersView_ = voicePanelImage(CGRect{{px + 131, py + 63}, {18, 61}}, nullptr);
    metersView_->setBackgroundColor(UIColor::clearColor());
    addSubview(metersView_);

    // Lies over the area of the two bottom buttons, so a state may show either the status text or
    // the buttons, not both.
    statusLabel_ = voicePanelLabel(CGRect{{px, py + 130}, {kVoicePanelWidth, 15}}, UIFont::systemFontOfSize(13));
    addSubview(statusLabel_);
}

// Sets each part on every call. A flag left out by the caller is false and hides its part, so an
// empty set hides the overlay as well. Backdrop and panel have no flag and follow the overlay.
void MISVoiceStatusView::showSubviews(const VoicePanelShown& shown) {
    timeLabel_->setHidden(!shown.time);
    controlButton_->setHidden(!shown.control);
    controlLabel_->setHidden(!shown.control);
    cancelButton_->setHidden(!shown.halves);
    sendButton_->setHidden(!shown.halves);
    modelView_->setHidden(!shown.microphone);
    metersView_->setHidden(!shown.microphone);
    cancelView_->setHidden(!shown.cancelSign);
    statusLabel_->setHidden(!shown.status);
    setHidden(!shown.overlay);
}

void MISVoiceStatusView::showPreview(bool playing) {
    // The length is read at this moment, and setVoiceLength only stores it, so a length set later
    // does not appear until a preview state is set again. While playing, the old text stays until
    // the first setLength.
    if (!playing) timeLabel_->setText(voicePanelText("录音时长:", voiceLength_));
    const char* image = playing ? "VoiceRecord.bundle/record_view_stop_bt.png" : "VoiceRecord.bundle/record_view_play_bt.png";
    const char* highlighted =
        playing ? "VoiceRecord.bundle/record_view_stop_bt_HL.png" : "VoiceRecord.bundle/record_view_play_bt_HL.png";
    controlButton_->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    controlButton_->setImage(UIImage::imageNamed(highlighted), UIControlStateHighlighted);
    controlLabel_->setText(playing ? "停止" : "试听");
    // The button shows only a picture, so it borrows the visible caption "停止" or "试听" for screen
    // readers.
    controlButton_->setAccessibilityLabel(controlLabel_->text());
    showSubviews({.time = true, .control = true, .halves = true, .overlay = true});
}

// Setting the same state again is not skipped, so it refreshes the preview's time text and
// pictures.
void MISVoiceStatusView::setState(int64_t state) {
    state_ = state;
    switch (state) {
    case VoiceRecordPanelStateHidden:
        statusLabel_->setText("");
        showSubviews({});
        break;
    case VoiceRecordPanelStateRecording:
        statusLabel_->setText("手指上滑，取消发送");
        // The time label and the meter keep their last content here until setLength and setMeters
        // are called.
        showSubviews({.time = true, .microphone = true, .status = true, .overlay = true});
        break;
    // The three stopped states look the same; they differ only in the number that state() reports.
    case VoiceRecordPanelStateRecorded:
    case VoiceRecordPanelStatePlayStopped:
    case VoiceRecordPanelStateRecordedToMax:
        showPreview(false);
        break;
    case VoiceRecordPanelStatePlaying:
        showPreview(true);
        break;
    case VoiceRecordPanelStateReleaseToCancel:
        statusLabel_->setText("松开手指，取消发送");
        showSubviews({.cancelSign = true, .status = true, .overlay = true});
        break;
    default:
        break;
    }
}

void MISVoiceStatusView::setLength(int64_t seconds) {
    length_ = seconds;
    // In other states the number is stored but not drawn, so the preview's total length is not
    // overwritten by a late tick.
    if (state_ == VoiceRecordPanelStateRecording) timeLabel_->setText(voicePanelText("正在录音:", seconds));
    else if (state_ == VoiceRecordPanelStatePlaying) timeLabel_->setText(voicePanelText("正在播放:", seconds));
}

void MISVoiceStatusView::setMeters(float meters) {
    // Truncated, then kept within the seven pictures (a level that is no number shows the first).
    const double scaled = static_cast<double>(meters) * kVoiceMeterLevels;
    int level = 1;
    if (scaled >= kVoiceMeterLevels) level = kVoiceMeterLevels;
    else if (scaled >= 1) level = static_cast<int>(std::trunc(scaled));
    char name[64];
    // The level is a single digit from 1 to 7, so the name has 41 characters and fits the buffer.
    std::snprintf(name, sizeof name, "VoiceRecord.bundle/RecordingSignal00%d.png", level);
    metersView_->setImage(UIImage::imageNamed(name));
}

// One button serves both play and stop, and the state decides which. It stays as it is until
// setState is called, and outside the preview states a tap does nothing.
void MISVoiceStatusView::toggleAction() {
    auto d = delegate();
    if (!d) return;
    switch (state_) {
    case VoiceRecordPanelStateRecorded:
    case VoiceRecordPanelStatePlayStopped:
    case VoiceRecordPanelStateRecordedToMax:
        d->doPlay();
        break;
    case VoiceRecordPanelStatePlaying:
        d->doStopPlay();
        break;
    default:
        break;
    }
}

void MISVoiceStatusView::toggleCancel() {
    // Without a living delegate the tap has no effect; the overlay does not hide itself.
    if (auto d = delegate()) d->doCancel();
}

void MISVoiceStatusView::toggleSend() {
    if (auto d = delegate()) d->doSend();
}
