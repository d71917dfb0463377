#include "Notices/MISNoticeVoiceContentCell.h"

#include "Core/Utils.h"
#include "Media/Audio/QXAudioRecorder.h"

#include "Platform/Singletons.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr double kVoiceRowHeight = 44;
constexpr double kVoiceBubbleHeight = 27;
constexpr double kVoiceBubbleLeft = 10 + 25 + 10;
constexpr double kVoiceWaveSide = 20;
constexpr double kVoiceDeleteSide = 30;
} // namespace

class MISNoticeVoiceContentCell::Fetch : public QXAudioManagerDelegate {
public:
    explicit Fetch(std::weak_ptr<MISNoticeVoiceContentCell> row) : row_(std::move(row)) {}
    void didFinishWithAudio(QXAudioManager& manager, const std::string& audio) override {
        if (auto r = row_.lock()) r->didFinishWithAudio(manager, audio);
    }
    void didFailWithError(QXAudioManager& manager, const std::optional<platform::NSError>& error) override {
        if (auto r = row_.lock()) r->didFailWithError(manager, error);
    }

private:
    std::weak_ptr<MISNoticeVoiceContentCell> row_;
};

std::shared_ptr<MISNoticeVoiceContentCell> MISNoticeVoiceContentCell::create() {
    return platform::ui::create<MISNoticeVoiceContentCell>();
}

void MISNoticeVoiceContentCell::prepare() {
    setHeight(kVoiceRowHeight);
    const double W = UIScreen::mainScreen()->bounds().width();

    voiceIconImageView_ = UIImageView::initWithFrame(CGRect{{10, (kVoiceRowHeight - 25) / 2}, {25, 25}});
    voiceIconImageView_->setImage(UIImage::imageNamed("MISNotificationVoice.bundle/MISSendNotifactionVoiceIcon"));
    contentView()->addSubview(voiceIconImageView_);

    voiceBubbleImageView_ = UIImageView::initWithFrame(
        CGRect{{kVoiceBubbleLeft, (kVoiceRowHeight - kVoiceBubbleHeight) / 2}, {44, kVoiceBubbleHeight}});
    if (auto bubble = UIImage::imageNamed("MISNotificationVoice.bundle/MISSentNotifactionVoiceBubbleT"))
        voiceBubbleImageView_->setImage(bubble->resizableImageWithCapInsets(UIEdgeInsets{10, 10, 10, 10}));
    voiceBubbleImageView_->setUserInteractionEnabled(true);
    voiceBubbleImageView_->addGestureRecognizer(
        UITapGestureRecognizer::initWithTarget(weakAction(this, &MISNoticeVoiceContentCell::playVoice)));
    contentView()->addSubview(voiceBubbleImageView_);

    voiceImageView_ = UIImageView::initWithFrame(
        CGRect{{10, (kVoiceBubbleHeight - kVoiceWaveSide) / 2}, {kVoiceWaveSide, kVoiceWaveSide}});
    std::vector<std::shared_ptr<UIImage>> frames;
    for (const char* name : {"MISNotificationVoice.bundle/MISSendNotifactionPlay01T",
                             "MISNotificationVoice.bundle/MISSendNotifactionPlay02T",
                             "MISNotificationVoice.bundle/MISSendNotifactionPlay03T"})
        frames.push_back(UIImage::imageNamed(name));
    voiceImageView_->setImage(frames.back());
    voiceImageView_->setAnimationImages(frames);
    voiceImageView_->setAnimationDuration(1.0);
    voiceBubbleImageView_->addSubview(voiceImageView_);

    spinView_ = UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle::Gray);
    spinView_->setCenter(voiceImageView_->center());
    spinView_->stopAnimating();
    spinView_->setHidden(true);
    voiceBubbleImageView_->addSubview(spinView_);

    deleteBtn_ = UIButton::initWithFrame(
        CGRect{{W - 20 - kVoiceDeleteSide, (kVoiceRowHeight - kVoiceDeleteSide) / 2}, {kVoiceDeleteSide, kVoiceDeleteSide}});
    deleteBtn_->setImage(UIImage::imageNamed("MISNotificationVoice.bundle/MISSentNotifactionDelVoiceBtn"),
                         UIControlStateNormal);
    deleteBtn_->setAccessibilityLabel("删除录音");
    std::weak_ptr<MISNoticeVoiceContentCell> weak =
        std::static_pointer_cast<MISNoticeVoiceContentCell>(shared_from_this());
    deleteBtn_->addTarget(
        [weak] {
            auto self = weak.lock();
            if (self && self->deleteBlock) {
                auto block = self->deleteBlock;
                block();
            }
        },
        UIControlEventTouchUpInside);
    contentView()->addSubview(deleteBtn_);

    voiceLengthLabel_ = UILabel::create();
    voiceLengthLabel_->setFont(UIFont::systemFontOfSize(15));
    voiceLengthLabel_->setTextColor(UIColor::grayColor());
    contentView()->addSubview(voiceLengthLabel_);
    layoutLengthLabel();

    addBottomLine();
}

MISNoticeVoiceContentCell::~MISNoticeVoiceContentCell() {
    // Playing means the player's delegate is this row and the voice its own; the services
    // are asked only while they exist (they go first at a reset of the app).
    if (state_ == kStatePlaying)
        if (auto player = platform::Singletons::existing<QXAudioPlayer>()) player->clearDeleateAndCancePlay();
    if (fetch_)
        if (auto manager = platform::Singletons::existing<QXAudioManager>()) manager->cancelForDelegate(fetch_);
}

void MISNoticeVoiceContentCell::layoutLengthLabel() {
    const double left = voiceBubbleImageView_->frame().maxX() + 10;
    const double right = deleteBtn_->frame().minX() - 10;
    voiceLengthLabel_->setFrame(CGRect{{left, 0}, {std::max(0.0, right - left), kVoiceRowHeight}});
}

void MISNoticeVoiceContentCell::setVoiceLength(int64_t seconds) {
    voiceLength_ = seconds;
    voiceLengthLabel_->setText(std::to_string(seconds) + " \"");
    const double W = UIScreen::mainScreen()->bounds().width();
    const double longest = double(std::max<int64_t>(1, QXAudioRecorder::maxVoiceLength()));
    const double shown = std::clamp(double(seconds), 0.0, longest);
    CGRect bubble = voiceBubbleImageView_->frame();
    bubble.size.width = shown / longest * (W - 209) + 44;
    voiceBubbleImageView_->setFrame(bubble);
    layoutLengthLabel();
}

void MISNoticeVoiceContentCell::setFilePath(const std::string& path) {
    if (pathSet_ && path == filePath_ && !fetchFailed_) return;
    filePath_ = path;
    pathSet_ = true;
    fetchFailed_ = false;
    auto manager = QXAudioManager::sharedManager();
    if (fetch_) manager->cancelForDelegate(fetch_);
    fetch_ = std::make_shared<Fetch>(std::static_pointer_cast<MISNoticeVoiceContentCell>(shared_from_this()));
    setState(kStateFetching);
    // Held here: an answer from memory comes inside the call and lets go of fetch_.
    const auto request = fetch_;
    manager->downloadWithURL(filePath_, request);
}

void MISNoticeVoiceContentCell::reset() {
    setFilePath("");
    setVoiceLength(0);
}

void MISNoticeVoiceContentCell::disableEdit() { deleteBtn_->setHidden(true); }

void MISNoticeVoiceContentCell::setState(int64_t state) {
    const bool changed = state != state_;
    state_ = state;
    if (!changed) return;
    switch (state) {
    case kStatePlaying:
        spinView_->stopAnimating();
        spinView_->setHidden(true);
        voiceImageView_->setHidden(false);
        voiceImageView_->startAnimating();
        break;
    case kStateFetching:
        spinView_->setHidden(false);
        spinView_->startAnimating();
        voiceImageView_->setHidden(true);
        break;
    case kStateReady:
        spinView_->stopAnimating();
        voiceImageView_->stopAnimating();
        spinView_->setHidden(true);
        voiceImageView_->setHidden(false);
        break;
    default:
        break;
    }
}

void MISNoticeVoiceContentCell::playVoice() {
    if (state_ == kStateFetching) return;
    auto player = QXAudioPlayer::sharePlayer();
    auto self = sharedAs<QXAudioPlayerDelegate>(this);
    if (player->isPlayWithDelegate(self)) {
        player->stopPlay();
        return;
    }
    const size_t slash = filePath_.rfind('/');
    const std::string name = slash == std::string::npos ? filePath_ : filePath_.substr(slash + 1);
    player->startPlayAudioWithPath(Utils::cachePathForMedia(name), self);
}

void MISNoticeVoiceContentCell::didFinishWithAudio(QXAudioManager&, const std::string&) {
    fetch_.reset();
    setState(kStateReady);
}

void MISNoticeVoiceContentCell::didFailWithError(QXAudioManager&, const std::optional<platform::NSError>&) {
    // The row keeps waiting; the same path given again fetches anew.
    fetch_.reset();
    fetchFailed_ = true;
}

void MISNoticeVoiceContentCell::didStartPlay() { setState(kStatePlaying); }

void MISNoticeVoiceContentCell::didStopPlay() { setState(kStateReady); }
