#pragma once
// The speaker icon inside a voice bubble: 21 × 21, not touchable (the bubble takes the
// taps and calls togglePlayOrStop). Given its sound address it fetches the voice file
// through the voice file coordinator, turning a spinner meanwhile; then it plays the
// file through the shared voice player and animates its frames while the voice plays.
//
// A fetch that fails shows the icon again (nothing would ever turn the spinner off
// otherwise), and a tap on an icon whose file is still missing fetches it again. A
// freed icon stops the player only while the voice playing is its own: another
// bubble's voice, or the chat's preview, plays on.
#include "Media/Audio/QXAudioManager.h"
#include "Media/Audio/QXAudioPlayer.h"

#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIActivityIndicatorView;
class UIImage;
class UIImageView;
} // namespace platform::ui

// States of the icon (`VoicePlayState`); a new icon is in none of them (0).
enum VoicePlayState : int64_t {
    VoicePlayStateReady = 1,
    VoicePlayStateDownloading = 2,
    VoicePlayStatePlaying = 3,
};

class MISVoiceView : public platform::ui::UIView, public QXAudioManagerDelegate, public QXAudioPlayerDelegate {
public:
    // Frame (0, 0, 21, 21): the image view below, the spinner (hidden, stopped) on top.
    static std::shared_ptr<MISVoiceView> create();
    void initialize() override;
    ~MISVoiceView() override;

    int64_t state() const { return state_; }
    // Shows a state (nothing when it is the current one); other values are only stored.
    void setState(int64_t state);

    const std::string& soundURL() const { return soundURL_; }
    // A new address: the pending fetch of the old one is dropped and this one is fetched
    // (state 2). The same address again does nothing.
    void setSoundURL(const std::string& url);

    const std::vector<std::shared_ptr<platform::ui::UIImage>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<platform::ui::UIImage>> images);
    const std::shared_ptr<platform::ui::UIImage>& normalImage() const { return normalImage_; }
    void setNormalImage(const std::shared_ptr<platform::ui::UIImage>& image);

    const std::shared_ptr<platform::ui::UIImageView>& contentImageView() const { return contentImageView_; }
    const std::shared_ptr<platform::ui::UIActivityIndicatorView>& spinView() const { return spinView_; }

    // Playing: stops. Ready: plays, or fetches again when the file is not in the media
    // cache. Fetching: nothing.
    void togglePlayOrStop();
    // Only when ready: the shared player plays the file for this icon.
    void startPlay();
    // Only while playing: the shared player stops.
    void stopPlay();
    // The file the icon plays: the media cache's file named by the address's last part.
    std::string filePath() const;

    // QXAudioManagerDelegate
    void didFinishWithAudio(QXAudioManager& manager, const std::string& audio) override;
    void didFailWithError(QXAudioManager& manager, const std::optional<platform::NSError>& error) override;
    // QXAudioPlayerDelegate
    void didStartPlay() override;
    void didStopPlay() override;

private:
    // The coordinator keeps its delegates until they are answered; it keeps this stand-in,
    // which passes the answers on while the icon lives, so that a bubble let go is freed
    // at once and its fetch cancelled.
    class Fetch;
    void fetch();

    int64_t state_ = 0;
    std::string soundURL_;
    std::shared_ptr<Fetch> fetch_;
    std::vector<std::shared_ptr<platform::ui::UIImage>> animationImages_;
    std::shared_ptr<platform::ui::UIImage> normalImage_;
    std::shared_ptr<platform::ui::UIImageView> contentImageView_;
    std::shared_ptr<platform::ui::UIActivityIndicatorView> spinView_;
};
