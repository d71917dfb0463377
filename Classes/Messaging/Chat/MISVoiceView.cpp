/*
 * Shows a small voice icon that downloads its sound and then plays or stops it. Setting a new URL
 * starts a download, whose answer, good or bad, brings the icon to Ready. From there
 * togglePlayOrStop asks the shared player to play, and the player's callbacks move the state to
 * Playing and back. fetch_ is set while a download is unanswered, and state_ decides which actions
 * are accepted.
 */
#include "Messaging/Chat/MISVoiceView.h"

#include "Core/Utils.h"

#include "Platform/Singletons.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

#include <filesystem>

using namespace platform::ui;

namespace {
constexpr double kVoiceIconSide = 21;
constexpr double kVoiceIconAnimationDuration = 1.0;
} // namespace

// Stands between the download manager and the icon. It holds the icon weakly, so an answer that
// comes after the icon is gone is dropped. Being an object of its own, it can still identify the
// request in the icon's destructor, where shared_from_this no longer works.
class MISVoiceView::Fetch : public QXAudioManagerDelegate {
public:
    explicit Fetch(std::weak_ptr<MISVoiceView> view) : view_(std::move(view)) {}
    void didFinishWithAudio(QXAudioManager& manager, const std::string& audio) override {
        if (auto v = view_.lock()) v->didFinishWithAudio(manager, audio);
    }
    void didFailWithError(QXAudioManager& manager, const std::optional<platform::NSError>& error) override {
        if (auto v = view_.lock()) v->didFailWithError(manager, error);
    }

private:
    std::weak_ptr<MISVoiceView> view_;
};

std::shared_ptr<MISVoiceView> MISVoiceView::create() { return platform::ui::create<MISVoiceView>(); }

void MISVoiceView::initialize() {
    UIView::initialize();
    setFrame(CGRect{{0, 0}, {kVoiceIconSide, kVoiceIconSide}});
    // Touches go past the icon, so its owner has to call togglePlayOrStop.
    setUserInteractionEnabled(false);
    contentImageView_ = UIImageView::initWithFrame(CGRect{{0, 0}, {kVoiceIconSide, kVoiceIconSide}});
    contentImageView_->setBackgroundColor(UIColor::clearColor());
    // This is the time of one whole cycle: four pictures would show for 0.25 seconds each.
    contentImageView_->setAnimationDuration(kVoiceIconAnimationDuration);
    addSubview(contentImageView_);
    spinView_ = UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle::Gray);
    spinView_->setCenter(CGPoint{kVoiceIconSide / 2, kVoiceIconSide / 2});
    spinView_->stopAnimating();
    spinView_->setHidden(true);
    addSubview(spinView_);
}

MISVoiceView::~MISVoiceView() {
    // Playing means the player's delegate is this icon and the voice is its own. The
    // services are only asked when they still exist (they go first at a reset).
    if (state_ == VoicePlayStatePlaying)
        if (auto player = platform::Singletons::existing<QXAudioPlayer>()) player->clearDeleateAndCancePlay();
    // Still set means the download has not been answered yet.
    if (fetch_)
        if (auto manager = platform::Singletons::existing<QXAudioManager>()) manager->cancelForDelegate(fetch_);
}

void MISVoiceView::setState(int64_t state) {
    // A repeated state is ignored, so a running animation does not start over.
    if (state == state_) return;
    state_ = state;
    switch (state) {
    case VoicePlayStateReady:
        spinView_->stopAnimating();
        spinView_->setHidden(true);
        contentImageView_->setHidden(false);
        contentImageView_->stopAnimating();
        break;
    case VoicePlayStateDownloading:
        spinView_->setHidden(false);
        spinView_->startAnimating();
        // The icon is only hidden here; its animation is stopped on the way back to Ready.
        contentImageView_->setHidden(true);
        break;
    case VoicePlayStatePlaying:
        spinView_->stopAnimating();
        spinView_->setHidden(true);
        contentImageView_->setHidden(false);
        contentImageView_->startAnimating();
        break;
    default:
        break;
    }
}

void MISVoiceView::setSoundURL(const std::string& url) {
    // The same URL does not download again; a new attempt after a failure comes from
    // togglePlayOrStop.
    if (url == soundURL_) return;
    soundURL_ = url;
    fetch();
}

void MISVoiceView::fetch() {
    auto manager = QXAudioManager::sharedManager();
    // One download at a time: the former request is cancelled before its token is replaced.
    if (fetch_) manager->cancelForDelegate(fetch_);
    fetch_ = std::make_shared<Fetch>(std::static_pointer_cast<MISVoiceView>(shared_from_this()));
    // Has to come before the download call: an answer given inside that call sets Ready, which
    // would otherwise be overwritten and leave the spinner turning.
    setState(VoicePlayStateDownloading);
    // Held here: an answer from memory comes inside the call and lets go of fetch_.
    const auto request = fetch_;
    manager->downloadWithURL(soundURL_, request);
}

void MISVoiceView::setAnimationImages(std::vector<std::shared_ptr<UIImage>> images) {
    animationImages_ = std::move(images);
    contentImageView_->setAnimationImages(animationImages_);
}

void MISVoiceView::setNormalImage(const std::shared_ptr<UIImage>& image) {
    normalImage_ = image;
    contentImageView_->setImage(image);
}

std::string MISVoiceView::filePath() const {
    // The cached file is named after the last part of the URL: "voice/a1.amr" gives "a1.amr", and
    // a URL without a slash is used whole.
    const size_t slash = soundURL_.rfind('/');
    return Utils::cachePathForMedia(slash == std::string::npos ? soundURL_ : soundURL_.substr(slash + 1));
}

void MISVoiceView::togglePlayOrStop() {
    if (state_ == VoicePlayStatePlaying) {
        stopPlay();
    } else if (state_ == VoicePlayStateReady) {
        // With an error code the file check does not throw; an error counts as no file. A missing
        // file is downloaded again, and playing it then takes another tap. While a download runs,
        // taps do nothing.
        std::error_code ec;
        const std::string path = filePath();
        if (!path.empty() && std::filesystem::is_regular_file(path, ec)) startPlay();
        else fetch();
    }
}

void MISVoiceView::startPlay() {
    if (state_ != VoicePlayStateReady) return;
    // The state is not set here; it turns to Playing when the player calls didStartPlay.
    QXAudioPlayer::sharePlayer()->startPlayAudioWithPath(filePath(), sharedAs<QXAudioPlayerDelegate>(this));
}

void MISVoiceView::stopPlay() {
    if (state_ != VoicePlayStatePlaying) return;
    // Ready follows through didStopPlay.
    QXAudioPlayer::sharePlayer()->stopPlay();
}

void MISVoiceView::didFinishWithAudio(QXAudioManager&, const std::string&) {
    // The request is answered, so neither the next fetch nor the destructor has anything to
    // cancel.
    fetch_.reset();
    setState(VoicePlayStateReady);
}

void MISVoiceView::didFailWithError(QXAudioManager&, const std::optional<platform::NSError>&) {
    fetch_.reset();
    // A failure also ends in Ready, so the icon can be tapped again; togglePlayOrStop then finds
    // no file and retries.
    setState(VoicePlayStateReady);
}

// The destructor relies on this state to know that the player is working for this icon.
void MISVoiceView::didStartPlay() { setState(VoicePlayStatePlaying); }

void MISVoiceView::didStopPlay() { setState(VoicePlayStateReady); }
