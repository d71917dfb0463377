#pragma once
// The voice row of the notice pages: a voice icon, a bubble whose length follows the
// voice's (a voice of the recorder's longest length gets the widest), the length beside
// it and, in the composer, a delete button. Given its file path or URL the row fetches
// the voice through the voice coordinator (spinner in the bubble), then a tap on the
// bubble plays the media cache's file of the same name through the shared player, the
// wave animating while it plays; another tap stops it.
//
// A path equal to the one held fetches again only when its last fetch failed (a detail
// reply that comes again retries). A row let go of stops the player only while the
// voice playing is its own, and always drops its pending fetch.
#include "Notices/MISNoticeBaseCell.h"

#include "Media/Audio/QXAudioManager.h"
#include "Media/Audio/QXAudioPlayer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform::ui {
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISNoticeVoiceContentCell : public MISNoticeBaseCell, public QXAudioPlayerDelegate, public QXAudioManagerDelegate {
public:
    // States of the row; a new row is in none of them (0).
    static constexpr int64_t kStateReady = 1;
    static constexpr int64_t kStateFetching = 2;
    static constexpr int64_t kStatePlaying = 3;

    static std::shared_ptr<MISNoticeVoiceContentCell> create();
    void prepare() override;
    ~MISNoticeVoiceContentCell() override;

    int64_t voiceLength() const { return voiceLength_; }
    // Shows `seconds"` and sizes the bubble: 44 points at 0, W − 165 at the recorder's
    // longest length and beyond.
    void setVoiceLength(int64_t seconds);
    const std::string& filePath() const { return filePath_; }
    // Another path (or the same after a failed fetch): the row's pending fetch is dropped
    // and this one is asked for (state 2).
    void setFilePath(const std::string& path);
    // An empty path and a length of 0 (the row then waits in state 2).
    void reset();
    // Hides the delete button.
    void disableEdit();
    std::function<void()> deleteBlock;

    int64_t state() const { return state_; }
    // True once the last fetch has failed; giving the same path again then fetches anew.
    bool fetchFailed() const { return fetchFailed_; }
    // Shows a state when it changes; the value is kept in any case.
    void setState(int64_t state);
    // A tap on the bubble: nothing while fetching; stops the row's own voice; otherwise
    // plays the media cache's file named by the path's last part.
    void playVoice();

    const std::shared_ptr<platform::ui::UIButton>& deleteBtn() const { return deleteBtn_; }
    const std::shared_ptr<platform::ui::UIImageView>& voiceIconImageView() const { return voiceIconImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& voiceLengthLabel() const { return voiceLengthLabel_; }
    const std::shared_ptr<platform::ui::UIImageView>& voiceBubbleImageView() const { return voiceBubbleImageView_; }
    const std::shared_ptr<platform::ui::UIImageView>& voiceImageView() const { return voiceImageView_; }
    const std::shared_ptr<platform::ui::UIActivityIndicatorView>& spinView() const { return spinView_; }

    // QXAudioManagerDelegate
    void didFinishWithAudio(QXAudioManager& manager, const std::string& audio) override;
    void didFailWithError(QXAudioManager& manager, const std::optional<platform::NSError>& error) override;
    // QXAudioPlayerDelegate
    void didStartPlay() override;
    void didStopPlay() override;

private:
    // The coordinator keeps its delegates until they are answered; it keeps this stand-in,
    // which passes the answers on while the row lives.
    class Fetch;
    void layoutLengthLabel();

    int64_t voiceLength_ = 0;
    std::string filePath_;
    bool pathSet_ = false;
    bool fetchFailed_ = false;
    int64_t state_ = 0;
    std::shared_ptr<Fetch> fetch_;
    std::shared_ptr<platform::ui::UIButton> deleteBtn_;
    std::shared_ptr<platform::ui::UIImageView> voiceIconImageView_;
    std::shared_ptr<platform::ui::UILabel> voiceLengthLabel_;
    std::shared_ptr<platform::ui::UIImageView> voiceBubbleImageView_;
    std::shared_ptr<platform::ui::UIImageView> voiceImageView_;
    std::shared_ptr<platform::ui::UIActivityIndicatorView> spinView_;
};
