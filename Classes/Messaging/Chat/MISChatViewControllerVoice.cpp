// The chat screen's voice flow: the hold-to-record button, the recorder's reports, the
// preview through the voice player and the overlay's buttons.
#include "Messaging/Chat/MISChatViewController.h"

#include "Core/Utils.h"
#include "Messaging/Chat/MISInputBarView.h"

#include "Platform/Bundle.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Singletons.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <cmath>
#include <limits>

using namespace platform::ui;

namespace {

constexpr const char* kChatVoiceHoldTitle = "按住 录音";
constexpr const char* kChatVoiceReleaseTitle = "松开 试听";
// The recorder's failure code of a take shorter than its minimum.
constexpr int64_t kChatVoiceTooShort = 4;

// Whole seconds toward zero; a value that is no number or out of range counts none.
int64_t chatVoiceWholeSeconds(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) return 0;
    return static_cast<int64_t>(std::trunc(seconds));
}

} // namespace

void MISChatViewController::setUpVoiceFlow() {
    QXAudioRecorder::shareRecorder()->setDelegate(sharedAs<QXAudioRecorderDelegate>(this));
}

void MISChatViewController::endVoiceFlow() {
    // The services hold this screen weakly, so by now they find no delegate where it
    // was: only then is the work theirs to end (another chat may have taken them over).
    if (auto recorder = platform::Singletons::existing<QXAudioRecorder>(); recorder && !recorder->delegate())
        recorder->clearDeleateAndCanceRecorder();
    if (auto player = platform::Singletons::existing<QXAudioPlayer>(); player && !player->delegate())
        player->clearDeleateAndCancePlay();
}

std::shared_ptr<MISVoiceStatusView> MISChatViewController::voiceStatusView() {
    if (!voiceStatusView_) {
        const CGRect screen = UIScreen::mainScreen()->bounds();
        voiceStatusView_ = MISVoiceStatusView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.height() - 64}});
        voiceStatusView_->setDelegate(sharedAs<MISVoiceStatusViewDelegate>(this));
    }
    return voiceStatusView_;
}

void MISChatViewController::wireVoiceButton(const std::shared_ptr<UIButton>& button) {
    button->addTarget(weakAction(this, &MISChatViewController::buttonEventDown), UIControlEventTouchDown);
    button->addTarget(weakAction(this, &MISChatViewController::buttonEventUp), UIControlEventTouchUpInside);
    button->addTarget(weakAction(this, &MISChatViewController::buttonEventLeave), UIControlEventTouchDragExit);
    button->addTarget(weakAction(this, &MISChatViewController::buttonEventDragInside), UIControlEventTouchDragInside);
    button->addTarget(weakAction(this, &MISChatViewController::buttonEventLeaveUp), UIControlEventTouchUpOutside);
}

// ---- The hold-to-record button ------------------------------------------------------------------

void MISChatViewController::startVoiceRecord() {
    voiceStatusView()->setState(VoiceRecordPanelStateHidden);
    QXAudioRecorder::shareRecorder()->startRecord();
    inputBarView()->voiceInputButton()->setTitle(std::string(kChatVoiceReleaseTitle), UIControlStateNormal);
}

void MISChatViewController::showMicrophoneDeniedAlert() {
    const std::string app = platform::Bundle::infoValue("CFBundleDisplayName");
    Utils::alertWithTitle("无法录音", "请在“设置-隐私-麦克风”选项中允许" + app + "访问你的麦克风", nullptr, "确定")
        ->show();
}

void MISChatViewController::buttonEventDown() {
    if (voiceStatusView()->state() == VoiceRecordPanelStateRecordedToMax) return;
    auto recorder = QXAudioRecorder::shareRecorder();
    const int64_t permission = recorder->recordPermission();
    if (permission == QXAudioRecorder::kPermissionGranted) {
        startVoiceRecord();
        return;
    }
    if (permission == QXAudioRecorder::kPermissionDenied) {
        showMicrophoneDeniedAlert();
        return;
    }
    // The answer may come on a thread of the system's. A question the user has just
    // answered still reads "not asked" there (the recorder keeps the answer only after
    // telling it), so the touch that raised it records nothing; the decision is taken
    // there and carried out on the main thread.
    auto self = std::static_pointer_cast<MISChatViewController>(shared_from_this());
    std::weak_ptr<QXAudioRecorder> weakRecorder = recorder;
    recorder->checkRecordAvailableBlock([self, weakRecorder](bool granted) {
        auto r = weakRecorder.lock();
        if (!r || r->recordPermission() == QXAudioRecorder::kPermissionUndetermined) return;
        platform::DispatchQueue::main()->async([self, granted] {
            if (granted) self->startVoiceRecord();
            else self->showMicrophoneDeniedAlert();
        });
    });
}

void MISChatViewController::buttonEventUp() {
    if (QXAudioRecorder::shareRecorder()->recordPermission() != QXAudioRecorder::kPermissionGranted) return;
    inputBarView()->voiceInputButton()->setTitle(std::string(kChatVoiceHoldTitle), UIControlStateNormal);
    shrinkInputPad();
    QXAudioRecorder::shareRecorder()->stopRecord();
}

// Leaving and re-entering the button change the overlay only during a take (states 2
// and 6): after a failure it stays hidden, so no overlay without a take covers the chat.
void MISChatViewController::buttonEventLeave() {
    if (QXAudioRecorder::shareRecorder()->recordPermission() != QXAudioRecorder::kPermissionGranted) return;
    const int64_t state = voiceStatusView()->state();
    if (state == VoiceRecordPanelStateRecording) voiceStatusView()->setState(VoiceRecordPanelStateReleaseToCancel);
}

void MISChatViewController::buttonEventDragInside() {
    if (QXAudioRecorder::shareRecorder()->recordPermission() != QXAudioRecorder::kPermissionGranted) return;
    const int64_t state = voiceStatusView()->state();
    if (state == VoiceRecordPanelStateReleaseToCancel) voiceStatusView()->setState(VoiceRecordPanelStateRecording);
}

void MISChatViewController::buttonEventLeaveUp() {
    if (voiceStatusView()->state() == VoiceRecordPanelStateRecordedToMax) return;
    voiceStatusView()->setState(VoiceRecordPanelStateHidden);
    inputBarView()->voiceInputButton()->setTitle(std::string(kChatVoiceHoldTitle), UIControlStateNormal);
    shrinkInputPad();
    QXAudioRecorder::shareRecorder()->cancelRecord();
}

// ---- The recorder's reports -------------------------------------------------------------------

void MISChatViewController::didStartRecord() { voiceStatusView()->setState(VoiceRecordPanelStateRecording); }

void MISChatViewController::didRecordFailedWithError(int64_t code) {
    // Whatever failed, the take is over: the overlay goes and the button is ready again.
    if (code == kChatVoiceTooShort) Utils::showFailedWithMessage("录音时间太短");
    voiceStatusView()->setState(VoiceRecordPanelStateHidden);
    inputBarView()->voiceInputButton()->setTitle(std::string(kChatVoiceHoldTitle), UIControlStateNormal);
}

void MISChatViewController::didRecordingWithMeters(float meters) { voiceStatusView()->setMeters(meters); }

void MISChatViewController::didRecordingWithLength(double length) {
    voiceStatusView()->setLength(chatVoiceWholeSeconds(length));
}

void MISChatViewController::didRecordFinishedWithFilePath(const std::string& path, int64_t length) {
    auto overlay = voiceStatusView();
    overlay->setVoiceLength(length);
    overlay->setState(length == QXAudioRecorder::maxVoiceLength() ? VoiceRecordPanelStateRecordedToMax
                                                                  : VoiceRecordPanelStateRecorded);
    voiceFileName = Utils::fileNameByPath(path);
    voiceLength = static_cast<int32_t>(std::clamp<int64_t>(length, 0, std::numeric_limits<int32_t>::max()));
}

void MISChatViewController::didCancelRecord() { voiceStatusView()->setState(VoiceRecordPanelStateHidden); }

// ---- The preview ------------------------------------------------------------------------------

// The player keeps the screen as its delegate after the preview is gone; the next voice
// played (a bubble's) stops "it" again. Only a preview on screen follows the player, so
// the overlay never comes back over the chat for a voice that is not the preview.
bool MISChatViewController::isPreviewShown() {
    switch (voiceStatusView()->state()) {
    case VoiceRecordPanelStateRecorded:
    case VoiceRecordPanelStatePlaying:
    case VoiceRecordPanelStatePlayStopped:
    case VoiceRecordPanelStateRecordedToMax:
        return true;
    default:
        return false;
    }
}

void MISChatViewController::didPlayingWithLength(int64_t seconds) {
    if (voiceStatusView()->state() == VoiceRecordPanelStatePlaying) voiceStatusView()->setLength(seconds);
}

void MISChatViewController::didStartPlay() {
    if (isPreviewShown()) voiceStatusView()->setState(VoiceRecordPanelStatePlaying);
}

void MISChatViewController::didStopPlay() {
    if (voiceStatusView()->state() == VoiceRecordPanelStatePlaying)
        voiceStatusView()->setState(VoiceRecordPanelStatePlayStopped);
}

void MISChatViewController::doPlay() {
    QXAudioPlayer::sharePlayer()->startPlayAudioWithPath(Utils::cachePathForMedia(voiceFileName),
                                                         sharedAs<QXAudioPlayerDelegate>(this));
}

void MISChatViewController::doStopPlay() { QXAudioPlayer::sharePlayer()->stopPlay(); }

void MISChatViewController::doCancel() {
    QXAudioRecorder::shareRecorder()->stopRecord();
    QXAudioPlayer::sharePlayer()->stopPlay();
    voiceStatusView()->setState(VoiceRecordPanelStateHidden);
}

void MISChatViewController::doSend() {
    QXAudioRecorder::shareRecorder()->stopRecord();
    QXAudioPlayer::sharePlayer()->stopPlay();
    voiceStatusView()->setState(VoiceRecordPanelStateHidden);
    sendVoiceWithVoiceFileName(voiceFileName, voiceLength);
}
